#pragma once

#include <QWidget>

class QPushButton;

namespace caption {
class CompositePicture;
}

namespace pictures {
class PictureFiles;
}

namespace shell {

// The editor's one window: lays out the controls and wires them to the parts that do the work.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize ClientSize { 352, 416 };

    // Captions are stored in composite, which the caller owns and keeps beyond the window.
    explicit MainWindow(caption::CompositePicture &composite, QWidget *parent = nullptr);

    // Imports a picture file as the import button does, without asking for it.
    void open(const QString &path);

private:
    QPushButton *addButton(const char *name, const QString &caption, const QRect &rect,
                           QWidget *parent);

    pictures::PictureFiles *m_files;
};

} // namespace shell
