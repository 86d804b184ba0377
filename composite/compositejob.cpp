/*
 * Turns a captured screen area into encoded bytes: run() tries a GIF when there is an animation,
 * and an attempt that neither succeeds nor is cancelled falls through to one JPEG path.
 */
#include "composite/compositejob.h"

#include "codec/stillreader.h"

#include <QBuffer>

namespace composite {

namespace {

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may leave part of a file in the buffer; once cleared, empty bytes stay the one
    // sign of failure.
    if (!image.save(&buffer, "JPG", quality))
        bytes.clear();
    return bytes;
}

} // namespace

CompositeJob::CompositeJob(platform::CapturedArea captured,
                           std::optional<AnimatedComposite::Box> animation,
                           std::shared_ptr<const std::atomic<bool>> cancelled)
    : m_captured(std::move(captured))
    , m_animation(std::move(animation))
    , m_cancelled(std::move(cancelled))
{
}

CompositeJob::Result CompositeJob::run() const
{
    Result made;
    if (m_animation) {
        AnimatedComposite composite(*m_animation, [flag = m_cancelled] { return flag->load(); });
        switch (composite.make(m_captured)) {
        case AnimatedComposite::Outcome::Animated:
            // The still stays null here; only the JPEG path decodes one.
            made.bytes = composite.gif();
            return made;
        case AnimatedComposite::Outcome::Cancelled:
            made.cancelled = true;
            return made;
        case AnimatedComposite::Outcome::TooBig:
            made.tooBig = true;
            break;
        case AnimatedComposite::Outcome::NotAnimated:
        case AnimatedComposite::Outcome::Failed:
            break;
        }
    }
    made.bytes = encodeJpeg(m_captured.image, JpegQuality);
    // The pixel count is widened before the multiplication: 50000 by 50000 gives 2500000000, more
    // than a 32-bit int holds.
    made.still = codec::readStill(made.bytes,
                                  qint64(m_captured.image.width()) * m_captured.image.height());
    return made;
}

} // namespace composite
