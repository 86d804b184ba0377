#include "pictures/pictureoutlet.h"

#include "codec/animationreader.h"
#include "codec/pictureformat.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/filejobs.h"
#include "platform/messagebox.h"
#include "platform/workerthreads.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace pictures {

QString PictureOutlet::copiesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
        + QStringLiteral("/copies");
}

PictureOutlet::PictureOutlet(platform::FileDialog *dialog, Messages messages, QWidget *window)
    : QObject(window)
    , m_dialog(dialog)
    , m_messages(std::move(messages))
    , m_window(window)
    , m_files(new platform::FileJobs(this))
    , m_decoder(new platform::WorkerThreads("decode", this))
{
    // A picture that takes long to decode owns all it uses: closing does not wait for it.
    m_decoder->abandonStuckAfter(platform::FileJobs::AbandonAfterMs);
    m_files->removeOld(copiesFolder(), QStringLiteral("*"), 24 * 3600);
}

// A failed save leaves an existing file as it was.
void PictureOutlet::save(const QByteArray &bytes, const QString &name, const QString &beside)
{
    const auto saveAs = [this, bytes](const QString &proposal) {
        m_dialog->setProposal(proposal);
        const std::optional<QString> path = m_dialog->choose(platform::FileDialog::Save);
        if (!path)
            return;
        m_files->write(*path, bytes, [this, path = *path](const auto &result) {
            if (!result.ok)
                platform::showWarning(
                    m_window, m_messages.title,
                    QStringLiteral("无法保存%1“%2”:%3")
                        .arg(m_messages.noun, QDir::toNativeSeparators(path), result.error));
        });
    };
    // Without a file of its own the dialog's folder is not known yet: nothing to look up.
    if (beside.isEmpty()) {
        saveAs(name);
        return;
    }
    if (m_findingName)
        return;
    m_findingName = true;
    m_files->findFreeName(QFileInfo(beside).absoluteDir().filePath(name),
                          [this, saveAs](const QString &free) {
                              m_findingName = false;
                              saveAs(free);
                          });
}

// A still that an image carries whole goes out as the image and its bytes, with no file: with one
// a text box would take the paste as the file's path. Anything else (an animation, a WebP or WebM
// sticker) goes also as a file, as chats keep it whole only as one. The file's name holds a hash
// of the bytes: a chat that reads it when pasted gets these bytes even after newer copies.
void PictureOutlet::prepare(const QByteArray &bytes, const QString &stem)
{
    clear();
    m_bytes = bytes;
    const int number = m_newest.begin().number;
    m_decoder->startReturning([this, number, bytes, stem]() -> std::function<void()> {
        const QImage image = QImage::fromData(bytes);
        const std::optional<codec::PictureFormat> format = codec::PictureFormat::sniff(bytes);
        codec::AnimationReader reader(bytes);
        const bool stillImage = format && !image.isNull()
            && (format->format == codec::Format::Gif
                    ? !reader.isAnimation()
                    : !format->animated && !reader.isUnreadAnimation());
        return [this, number, bytes, stem, image, format, stillImage] {
            if (!m_newest.isNewest(number))
                return;
            if (stillImage) {
                ready(image, {});
                return;
            }
            const QString name = QStringLiteral("%1-%2.%3")
                                     .arg(stem,
                                          QString::fromLatin1(QCryptographicHash::hash(
                                                                  bytes, QCryptographicHash::Sha1)
                                                                  .toHex()
                                                                  .left(12)),
                                          format ? format->suffix : QStringLiteral("bin"));
            m_files->writeInto(
                copiesFolder(), name, bytes, [this, number, image, name](const auto &result) {
                    if (m_newest.isNewest(number))
                        ready(image, result.ok ? QDir(copiesFolder()).filePath(name) : QString());
                });
        };
    });
}

void PictureOutlet::ready(const QImage &image, const QString &file)
{
    m_image = image;
    m_file = file;
    m_ready = true;
    emit prepared();
    if (m_copyWhenReady)
        putOnClipboard();
}

void PictureOutlet::clear()
{
    m_newest.cancel();
    m_bytes.clear();
    m_image = {};
    m_file.clear();
    m_ready = false;
    m_copyWhenReady = false;
}

QMimeData *PictureOutlet::offers() const
{
    if (!m_ready)
        return nullptr;
    const std::optional<codec::PictureFormat> format = codec::PictureFormat::sniff(m_bytes);
    return platform::pictureMimeData(m_image, m_bytes, format ? format->mimeType : QString(),
                                     m_file);
}

void PictureOutlet::copy(const QByteArray &bytes, const QString &stem)
{
    // The same bytes, not merely equal ones, are ready already.
    if (m_ready && m_bytes.constData() == bytes.constData()) {
        putOnClipboard();
        return;
    }
    prepare(bytes, stem);
    m_copyWhenReady = true;
}

void PictureOutlet::putOnClipboard()
{
    m_copyWhenReady = false;
    platform::putOnClipboard(offers());
    emit copied();
}

} // namespace pictures
