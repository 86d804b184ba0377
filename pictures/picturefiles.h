#pragma once

#include <QObject>

class QWidget;

namespace platform {
class FileDialog;
}

namespace pictures {

class PictureBox;

// Imports a picture file into both picture boxes and saves the cover's picture to a file, as
// raw bytes: nothing is decoded, converted or re-encoded on the way.
class PictureFiles : public QObject
{
    Q_OBJECT
public:
    // Larger files are refused before they are read.
    static constexpr qint64 MaxImportBytes = 64 * 1024 * 1024;

    PictureFiles(platform::FileDialog *dialog, PictureBox *picture, PictureBox *cover,
                 QWidget *window);

    void importPicture();
    void savePicture();

private:
    void warn(const QString &text);

    platform::FileDialog *m_dialog;
    PictureBox *m_picture;
    PictureBox *m_cover;
    QWidget *m_window;
};

} // namespace pictures
