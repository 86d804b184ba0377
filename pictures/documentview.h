#pragma once

#include <QObject>

namespace document {
class PictureDocument;
}

namespace pictures {

class PictureBox;

// Keeps the picture boxes showing the document: the picture in one, and over it the cover with
// what the document shows, hidden while a caption is being made.
class DocumentView : public QObject
{
    Q_OBJECT
public:
    DocumentView(const document::PictureDocument *document, PictureBox *picture, PictureBox *cover);

private:
    void showPicture();
    void showShown();

    const document::PictureDocument *m_document;
    PictureBox *m_picture;
    PictureBox *m_cover;
};

} // namespace pictures
