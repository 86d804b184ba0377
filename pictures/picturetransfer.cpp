#include "pictures/picturetransfer.h"

#include "codec/animationreader.h"
#include "codec/pictureformat.h"
#include "document/picturedocument.h"
#include "pictures/picturecheck.h"
#include "pictures/picturesource.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/filejobs.h"
#include "platform/messagebox.h"
#include "platform/workerthreads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QMimeData>
#include <QStandardPaths>
#include <QWidget>

namespace pictures {

namespace {

QString noPictureIn(const QString &from)
{
    return QStringLiteral("%1里没有可以导入的图片。").arg(from);
}

} // namespace

PictureTransfer::PictureTransfer(platform::FileDialog *dialog, document::PictureDocument *document,
                                 QWidget *window)
    : QObject(window)
    , m_dialog(dialog)
    , m_document(document)
    , m_window(window)
    , m_jobs(new platform::FileJobs(this))
    , m_checks(new platform::WorkerThreads("check", this))
{
    // A picture that takes long to decode owns all it uses: closing does not wait for it.
    m_checks->abandonStuckAfter(platform::FileJobs::AbandonAfterMs);
    m_jobs->removeOld(copiesFolder(), QStringLiteral("*"), 24 * 3600);
}

QString PictureTransfer::copiesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/copies");
}

void PictureTransfer::importPicture()
{
    if (const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Open))
        importFile(*path);
}

// Saves write the bytes unchanged, so the name offered says what they are; and it is a new name
// beside the imported file, never the imported file itself.
QString PictureTransfer::proposedName() const
{
    const std::optional<codec::PictureFormat> format
        = codec::PictureFormat::sniff(m_document->shown());
    const QString suffix = format ? format->suffix : QStringLiteral("jpg");
    if (m_importedPath.isEmpty())
        return QStringLiteral("表情.") + suffix;
    const QFileInfo imported(m_importedPath);
    return imported.absoluteDir().filePath(imported.completeBaseName() + QStringLiteral("-表情.")
                                           + suffix);
}

// A failed save leaves an existing file as it was. The name offered is free: a second save
// beside the imported file offers "-2", and so on (looked up on a worker: the folder may be slow).
void PictureTransfer::savePicture()
{
    if (m_importedPath.isEmpty()) {
        saveAs(proposedName());
        return;
    }
    if (m_findingName)
        return;
    m_findingName = true;
    m_jobs->findFreeName(proposedName(), [this](const QString &name) {
        m_findingName = false;
        saveAs(name);
    });
}

void PictureTransfer::saveAs(const QString &proposal)
{
    m_dialog->setProposal(proposal);
    const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Save);
    if (!path)
        return;
    m_jobs->write(*path, m_document->shown(), [this, path = *path](const auto &result) {
        if (!result.ok)
            warn(QStringLiteral("无法保存图片“%1”:%2")
                     .arg(QDir::toNativeSeparators(path), result.error));
    });
}

// The picture the user sees: the composite after a caption, else the imported picture, decoded
// on a worker for the programs that take a bitmap. Chat programs drop a pasted image to one
// frame but keep a file whole, so an animation also goes on the clipboard as a file of its own.
void PictureTransfer::copyPicture()
{
    const QByteArray bytes = m_document->shown();
    const std::optional<codec::PictureFormat> format = codec::PictureFormat::sniff(bytes);
    const QString type = format ? format->mimeType : QString();
    m_checks->startReturning([this, bytes, type]() -> std::function<void()> {
        const QImage image = QImage::fromData(bytes);
        const bool animated
            = type == QStringLiteral("image/gif") && codec::AnimationReader(bytes).isAnimation();
        return [this, bytes, type, image, animated] {
            if (!animated) {
                platform::putPictureOnClipboard(image, bytes, type);
                return;
            }
            const QString name = QStringLiteral("表情-%1.gif")
                                     .arg(QString::fromLatin1(
                                         QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)
                                             .toHex()
                                             .left(12)));
            m_jobs->writeInto(copiesFolder(), name, bytes,
                              [this, bytes, type, image, name](const auto &result) {
                                  platform::putPictureOnClipboard(
                                      image, bytes, type,
                                      result.ok ? QDir(copiesFolder()).filePath(name) : QString());
                                  emit copied();
                              });
        };
    });
}

// The clipboard is read on a worker: its owner may send a large picture slowly.
void PictureTransfer::pastePicture()
{
    m_jobs->readClipboard(QStringList { QStringLiteral("text/uri-list") }
                              + codec::PictureFormat::mimeTypesOf(codec::PictureFormat::opened()),
                          MaxImportBytes, [this](const auto &result) {
                              if (!result.ok) {
                                  warn(result.error);
                                  return;
                              }
                              QMimeData data;
                              if (!result.type.isEmpty())
                                  data.setData(result.type, result.bytes);
                              importFrom(PictureSource::from(&data), QStringLiteral("剪贴板"));
                          });
}

void PictureTransfer::importDropped(const PictureSource &source)
{
    importFrom(source, QStringLiteral("拖放的内容"));
}

void PictureTransfer::importFrom(const PictureSource &source, const QString &from)
{
    switch (source.kind) {
    case PictureSource::File:
        importFile(source.path);
        break;
    case PictureSource::Bytes:
        if (source.bytes.size() > MaxImportBytes)
            warn(QStringLiteral("%1里的图片太大,最多可导入 %2 字节。")
                     .arg(from)
                     .arg(MaxImportBytes));
        else
            importChecked(source.bytes, from);
        break;
    case PictureSource::SeveralFiles:
        warn(QStringLiteral("一次只能导入一张图片。"));
        break;
    case PictureSource::None:
        warn(noPictureIn(from));
        break;
    }
}

// A file that cannot be read or holds no picture changes nothing. Of imports still under way,
// the latest wins.
void PictureTransfer::importFile(const QString &path)
{
    const int order = ++m_imports;
    m_jobs->read(path, MaxImportBytes, [this, path, order](const auto &result) {
        if (order != m_imports)
            return;
        const QString name = QDir::toNativeSeparators(path);
        if (!result.ok)
            warn(QStringLiteral("无法导入图片“%1”:%2").arg(name, result.error));
        else
            importChecked(result.bytes, {}, path);
    });
}

// Checked on a worker: the GUI thread never decodes what a user brings in. The picture comes
// from the file at path, or else from what from names ("剪贴板").
void PictureTransfer::importChecked(const QByteArray &bytes, const QString &from,
                                    const QString &path)
{
    const int order = ++m_imports;
    m_checks->startReturning([this, bytes, from, path, order]() -> std::function<void()> {
        const PictureCheck check = PictureCheck::of(bytes);
        return [this, bytes, from, path, order, check] {
            if (order != m_imports)
                return;
            const QString name = QDir::toNativeSeparators(path);
            const QString size = QStringLiteral("%1 × %2 像素,最多 %3 万像素")
                                     .arg(check.canvas.width())
                                     .arg(check.canvas.height())
                                     .arg(PictureCheck::MaxAnimationCanvasPixels / 10000);
            switch (check.outcome) {
            case PictureCheck::Outcome::NotShowable:
                warn(path.isEmpty()
                         ? QStringLiteral("%1里没有可以导入的图片。").arg(from)
                         : QStringLiteral("无法导入图片“%1”:文件里没有可以显示的图片").arg(name));
                return;
            case PictureCheck::Outcome::TooLarge:
                warn(path.isEmpty()
                         ? QStringLiteral("%1里的动画画面太大(%2),无法播放。").arg(from, size)
                         : QStringLiteral("无法导入图片“%1”:动画的画面太大(%2),无法播放。")
                               .arg(name, size));
                return;
            case PictureCheck::Outcome::Showable:
                break;
            }
            m_importedPath = path;
            m_document->importPicture(bytes);
            if (codec::AnimationReader(bytes).isUnreadAnimation())
                platform::showInformation(
                    m_window, m_dialog->title(),
                    QStringLiteral("这是一个动画 PNG:本程序只显示和使用它的第一帧。"));
        };
    });
}

void PictureTransfer::warn(const QString &text)
{
    platform::showWarning(m_window, m_dialog->title(), text);
}

} // namespace pictures
