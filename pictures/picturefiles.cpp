/*
 * Passes encoded pictures between the outside and two picture boxes. A paste or a drop is sorted
 * by the kind of its source; a path goes through a background read first, and an accepted picture
 * ends in importBytes, which fills both boxes. Saving and copying take the cover's bytes. Starting
 * a file read and accepting bytes both raise m_imports, so a read that finishes late can tell that
 * it has been overtaken.
 */
#include "pictures/picturefiles.h"

#include "pictures/picturebox.h"
#include "pictures/picturesource.h"
#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/filejobs.h"

#include <QDir>
#include <QImage>

namespace pictures {

PictureFiles::PictureFiles(platform::FileDialog *dialog, PictureBox *picture, PictureBox *cover,
                           QWidget *window)
    : QObject(window)
    , m_dialog(dialog)
    , m_picture(picture)
    , m_cover(cover)
    , m_window(window)
    , m_jobs(new platform::FileJobs(this))
{
}

void PictureFiles::importPicture()
{
    if (const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Open))
        importFile(*path);
}

// A failed save leaves an existing file as it was.
void PictureFiles::savePicture()
{
    const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Save);
    // Without a path nothing is written and saveFinished is not emitted.
    if (!path)
        return;
    // The callback keeps its own copy of the path, as the local one is gone once this method
    // returns.
    m_jobs->write(*path, m_cover->picture(), [this, path = *path](const auto &result) {
        if (!result.ok)
            warn(QStringLiteral("无法保存图片“%1”:%2")
                     .arg(QDir::toNativeSeparators(path), result.error));
        emit saveFinished(result.ok);
    });
}

// The picture the user sees: the composite after a caption, else the imported picture.
void PictureFiles::copyPicture()
{
    const QByteArray bytes = m_cover->picture();
    platform::putPictureOnClipboard(QImage::fromData(bytes), bytes,
                                    PictureSource::mimeTypeOf(bytes));
}

void PictureFiles::pastePicture()
{
    importFrom(PictureSource::from(platform::clipboardContents()),
               QStringLiteral("剪贴板里没有可以导入的图片。"));
}

void PictureFiles::importDropped(const PictureSource &source)
{
    importFrom(source, QStringLiteral("拖放的内容里没有可以导入的图片。"));
}

void PictureFiles::importFrom(const PictureSource &source, const QString &noPicture)
{
    switch (source.kind) {
    case PictureSource::File:
        importFile(source.path);
        break;
    case PictureSource::Bytes:
        importBytes(source.bytes, noPicture);
        break;
    case PictureSource::SeveralFiles:
        warn(QStringLiteral("一次只能导入一张图片。"));
        break;
    case PictureSource::None:
        warn(noPicture);
        break;
    }
}

// A file that cannot be read or holds no picture changes nothing. Of imports still being read,
// the latest wins.
void PictureFiles::importFile(const QString &path)
{
    // The number is taken before the read starts: if A gets 1 and B gets 2, A's result finds
    // m_imports at 2 and is dropped, its error message included.
    const int order = ++m_imports;
    m_jobs->read(path, MaxImportBytes, [this, path, order](const auto &result) {
        if (order != m_imports)
            return;
        const QString name = QDir::toNativeSeparators(path);
        if (!result.ok)
            warn(QStringLiteral("无法导入图片“%1”:%2").arg(name, result.error));
        else
            importBytes(result.bytes,
                        QStringLiteral("无法导入图片“%1”:文件里没有可以显示的图片").arg(name));
    });
}

void PictureFiles::importBytes(const QByteArray &bytes, const QString &notShowable)
{
    // Pasted and dropped bytes do not go through the size-limited read, so the limit is checked
    // here too, before canShow has to look at them. Exactly 64 MiB still passes.
    if (bytes.size() > MaxImportBytes || !PictureBox::canShow(bytes)) {
        warn(notShowable);
        return;
    }
    ++m_imports; // a file still being read comes too late
    // The cover takes its picture from m_picture, so that box must be filled first.
    m_picture->setPicture(bytes);
    m_cover->showPictureOf(*m_picture);
    emit pictureImported();
}

void PictureFiles::warn(const QString &text)
{
    platform::showWarning(m_window, m_dialog->title(), text);
}

} // namespace pictures
