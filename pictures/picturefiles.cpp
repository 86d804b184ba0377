#include "pictures/picturefiles.h"

#include "pictures/picturebox.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"

#include <QDir>

namespace pictures {

PictureFiles::PictureFiles(platform::FileDialog *dialog, PictureBox *picture, PictureBox *cover,
                           QWidget *window)
    : QObject(window)
    , m_dialog(dialog)
    , m_picture(picture)
    , m_cover(cover)
    , m_window(window)
{
}

// A file that cannot be read or holds no picture changes nothing.
void PictureFiles::importPicture()
{
    const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Open);
    if (!path)
        return;
    QByteArray bytes;
    QString error;
    const QString name = QDir::toNativeSeparators(*path);
    if (!platform::readFile(*path, MaxImportBytes, &bytes, &error)) {
        warn(QStringLiteral("无法导入图片“%1”:%2").arg(name, error));
        return;
    }
    if (!PictureBox::canShow(bytes)) {
        warn(QStringLiteral("无法导入图片“%1”:文件里没有可以显示的图片").arg(name));
        return;
    }
    m_picture->setPicture(bytes);
    m_cover->setPicture(m_picture->picture());
}

// A failed save leaves an existing file as it was.
void PictureFiles::savePicture()
{
    const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Save);
    if (!path)
        return;
    QString error;
    if (!platform::writeFile(*path, m_cover->picture(), &error))
        warn(QStringLiteral("无法保存图片“%1”:%2").arg(QDir::toNativeSeparators(*path), error));
}

void PictureFiles::warn(const QString &text)
{
    platform::showWarning(m_window, m_dialog->title(), text);
}

} // namespace pictures
