#include "pictures/picturecheck.h"

#include "codec/animationreader.h"
#include "codec/pictureformat.h"

#include <QBuffer>
#include <QImageReader>

namespace pictures {

namespace {

// The JPEG decoder fills a cut-off picture with grey and reports success, so a JPEG counts as
// whole only when its end-of-image marker follows its last scan.
bool isWholeJpeg(const QByteArray &encoded)
{
    return encoded.lastIndexOf("\xFF\xD9") > encoded.lastIndexOf("\xFF\xDA");
}

} // namespace

PictureCheck PictureCheck::of(const QByteArray &encoded)
{
    PictureCheck check;
    codec::AnimationReader animation(encoded);
    check.canvas = animation.canvasSize();
    if (animation.isAnimation()
        && qint64(check.canvas.width()) * check.canvas.height() > MaxAnimationCanvasPixels) {
        check.outcome = Outcome::TooLarge;
        return check;
    }
    QBuffer buffer;
    buffer.setData(encoded);
    const QByteArray format = codec::PictureFormat::qtNameOf(encoded);
    QImageReader reader(&buffer, format);
    if (reader.read().isNull())
        return check;
    if (reader.format() == "jpeg" && !isWholeJpeg(encoded))
        return check;
    check.outcome = Outcome::Showable;
    return check;
}

} // namespace pictures
