#include "pictures/picturetransfer.h"

#include "codec/animationreader.h"
#include "codec/pictureformat.h"
#include "document/picturedocument.h"
#include "pictures/picturecheck.h"
#include "pictures/pictureoutlet.h"
#include "pictures/picturesource.h"
#include "platform/filedialog.h"
#include "platform/filejobs.h"
#include "platform/messagebox.h"
#include "platform/workerthreads.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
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
    , m_outlet(new PictureOutlet(dialog, { dialog->title(), QStringLiteral("图片") }, window))
    , m_jobs(new platform::FileJobs(this))
    , m_checks(new platform::WorkerThreads("check", this))
{
    // A picture that takes long to decode owns all it uses: closing does not wait for it.
    m_checks->abandonStuckAfter(platform::FileJobs::AbandonAfterMs);
    connect(m_outlet, &PictureOutlet::copied, this, &PictureTransfer::copied);
}

void PictureTransfer::importPicture()
{
    if (const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Open))
        importFile(*path);
}

// Saves write the bytes unchanged, so the name offered says what they are; and it is a new name
// beside the imported file, never the imported file itself.
void PictureTransfer::savePicture()
{
    const QByteArray shown = m_document->shown();
    const std::optional<codec::PictureFormat> format = codec::PictureFormat::sniff(shown);
    const QString suffix = format ? format->suffix : QStringLiteral("jpg");
    const QString file = m_document->pictureFile();
    const QString name = file.isEmpty()
        ? QStringLiteral("表情.") + suffix
        : QFileInfo(file).completeBaseName() + QStringLiteral("-表情.") + suffix;
    m_outlet->save(shown, name, file);
}

// The picture the user sees: the composite after a caption, else the imported picture.
void PictureTransfer::copyPicture()
{
    m_outlet->copy(m_document->shown(), QStringLiteral("表情"));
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
    const int order = m_imports.begin().number;
    m_jobs->read(path, MaxImportBytes, [this, path, order](const auto &result) {
        if (!m_imports.isNewest(order))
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
    const int order = m_imports.begin().number;
    m_checks->startReturning([this, bytes, from, path, order]() -> std::function<void()> {
        const PictureCheck check = PictureCheck::of(bytes);
        return [this, bytes, from, path, order, check] {
            if (!m_imports.isNewest(order))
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
            m_document->importPicture(bytes, path);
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
