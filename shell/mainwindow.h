#pragma once

#include <QWidget>

class QPushButton;

namespace document {
class PictureDocument;
}

namespace pictures {
class PictureTransfer;
}

namespace shell {

// The editor's one window: lays out the controls and wires them to the parts that do the work.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize ClientSize { 352, 416 };
    // The picture box, in which the picture shows fitted.
    static constexpr QSize PictureSize { 336, 200 };

    // The document is the caller's, and outlives the window.
    explicit MainWindow(document::PictureDocument *document, QWidget *parent = nullptr);

    // Imports a picture file as the import button does, without asking for it.
    void open(const QString &path);

private:
    QPushButton *addButton(const char *name, const QString &caption, const QRect &rect,
                           QWidget *parent);

    void showExport();

    document::PictureDocument *m_document;
    pictures::PictureTransfer *m_transfer;
    QWidget *m_export = nullptr; // made when first asked for
};

} // namespace shell
