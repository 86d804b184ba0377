#include "sticker/stickertarget.h"

#include <QRect>
#include <algorithm>
#include <cmath>

namespace sticker {

// The chats' own figures where they publish them, else the strictest their users report; a
// kilobyte is 1000 bytes.
const QList<Target> &targets()
{
    using C = Target::Canvas;
    using F = Format;
    static const QList<Target> table {
        // name, file tag, command, animated, still, still only, canvas, side, bytes,
        // still bytes, longest ms, most fps, shortest frame ms[, within, even sides, fewest
        // frames, most frames, most plays, white edge advised]
        { QStringLiteral("微信 / QQ"), QStringLiteral("微信"), QStringLiteral("wechat"), F::Gif,
          F::Png, false, C::Own, 640, 500'000, 500'000, 0, 0, 20 },
        { QStringLiteral("Telegram 贴纸"),
          QStringLiteral("Telegram"),
          QStringLiteral("telegram"),
          F::WebP,
          F::WebP,
          true,
          C::OneSide,
          512,
          512'000,
          512'000,
          0,
          0,
          0,
          {},
          false,
          0,
          0,
          0,
          true },
        { QStringLiteral("Telegram 视频贴纸"),
          QStringLiteral("Telegram视频"),
          QStringLiteral("telegram-video"),
          F::WebM,
          F::WebM,
          false,
          C::OneSide,
          512,
          256'000,
          256'000,
          3000,
          30,
          0,
          {},
          false,
          0,
          0,
          0,
          true },
        { QStringLiteral("WhatsApp"),
          QStringLiteral("WhatsApp"),
          QStringLiteral("whatsapp"),
          F::WebP,
          F::WebP,
          false,
          C::Square,
          512,
          500'000,
          100'000,
          10000,
          0,
          8,
          {},
          false,
          0,
          0,
          0,
          true },
        // An animated PNG's frames last at least 20 ms, as a GIF's: browsers (and the chats built
        // on them) show a frame of 10 ms or less for 100 ms, so a long animation sped up into a
        // few seconds would play many times slower.
        { QStringLiteral("Discord"), QStringLiteral("Discord"), QStringLiteral("discord"), F::Apng,
          F::Png, false, C::Square, 320, 512'000, 512'000, 5000, 0, 20 },
        { QStringLiteral("Signal"), QStringLiteral("Signal"), QStringLiteral("signal"), F::Apng,
          F::Png, false, C::Square, 512, 300'000, 300'000, 3000, 0, 20 },
        { QStringLiteral("Telegram 自定义表情"), QStringLiteral("Telegram表情"),
          QStringLiteral("telegram-emoji"), F::WebM, F::WebP, false, C::Square, 100, 256'000,
          512'000, 3000, 30, 0 },
        { QStringLiteral("Discord 表情"), QStringLiteral("Discord表情"),
          QStringLiteral("discord-emoji"), F::Gif, F::Png, false, C::Square, 128, 256'000, 256'000,
          0, 0, 20 },
        { QStringLiteral("Slack 表情"), QStringLiteral("Slack"), QStringLiteral("slack"), F::Gif,
          F::Png, false, C::Square, 128, 128'000, 128'000, 0, 0, 20 },
        { QStringLiteral("iMessage"), QStringLiteral("iMessage"), QStringLiteral("imessage"),
          F::Apng, F::Png, false, C::Square, 618, 500'000, 500'000, 0, 0, 20 },
        // LINE: all plays together within 4 s, 5 to 20 frames; its stills have even sides.
        { QStringLiteral("LINE 动态贴图"), QStringLiteral("LINE动态"),
          QStringLiteral("line-animated"), F::Apng, F::Png, false, C::Within, 0, 300'000, 300'000,
          4000, 0, 20, QSize(320, 270), false, 5, 20, 4 },
        { QStringLiteral("LINE 贴图"), QStringLiteral("LINE"), QStringLiteral("line"), F::Png,
          F::Png, true, C::Within, 0, 1'000'000, 1'000'000, 0, 0, 0, QSize(370, 320), true },
        { QStringLiteral("原图"), QStringLiteral("原图"), QStringLiteral("original"), F::Gif,
          F::Png, false, C::Own, 0, 0, 0, 0, 0, 20 },
    };
    return table;
}

const Target *targetNamed(const QString &command)
{
    for (const Target &target : targets())
        if (target.command == command)
            return &target;
    return nullptr;
}

QStringList filePatterns()
{
    QList<codec::PictureFormat> formats;
    for (const Target &target : targets())
        formats << codec::PictureFormat::of(target.animated)
                << codec::PictureFormat::of(target.still);
    return codec::PictureFormat::patternsOf(formats);
}

namespace {

// The picture's size on the canvas at full scale.
QSizeF fullSize(const Target &target, QSize picture)
{
    const QSizeF own(picture);
    const double longer = std::max(own.width(), own.height());
    switch (target.canvas) {
    case Target::Canvas::Own:
        return target.side > 0 && longer > target.side ? own * (target.side / longer) : own;
    case Target::Canvas::OneSide:
    case Target::Canvas::Square:
        return own * (target.side / longer);
    case Target::Canvas::Within:
        return own
            * std::min(target.within.width() / own.width(), target.within.height() / own.height());
    }
    return own;
}

QSize sizeOn(const Target &target, QSizeF size)
{
    const auto side = [&target](double length) {
        const int rounded = std::max(1, int(std::lround(length)));
        // Down to even, so that a side never grows past its bound.
        return target.evenSides ? std::max(2, rounded & ~1) : rounded;
    };
    return QSize(side(size.width()), side(size.height()));
}

} // namespace

QSize Target::canvasFor(QSize picture, double scale) const
{
    if (canvas == Canvas::Square)
        return QSize(side, side);
    return sizeOn(*this, fullSize(*this, picture) * scale);
}

QRect Target::pictureRectFor(QSize picture, double scale) const
{
    const QSize size = sizeOn(*this, fullSize(*this, picture) * scale);
    const QRect rect = canvas != Canvas::Square
        ? QRect(QPoint(0, 0), size)
        : QRect(QPoint((side - size.width()) / 2, (side - size.height()) / 2), size);
    if (!whiteEdge)
        return rect;
    const QSize onCanvas = canvasFor(picture, scale);
    const int edge = whiteEdgeWidth(onCanvas);
    const QRect room = QRect(QPoint(), onCanvas).adjusted(edge, edge, -edge, -edge);
    if (room.isEmpty() || room.contains(rect))
        return rect;
    const QSize shrunk
        = rect.size().scaled(room.size().boundedTo(rect.size()), Qt::KeepAspectRatio);
    QRect within(QPoint(), shrunk.expandedTo(QSize(1, 1)));
    within.moveCenter(rect.center());
    return within;
}

Target Target::advisedFor(const QByteArray &picture) const
{
    Target advised = *this;
    advised.whiteEdge = whiteEdgeAdvised && codec::PictureFormat::mayHaveTransparency(picture);
    return advised;
}

int Target::whiteEdgeWidth(QSize canvas)
{
    return std::max(1, int(std::lround(0.03 * std::max(canvas.width(), canvas.height()))));
}

int Target::loopCountFor(int totalMs) const
{
    if (maxPlays <= 0)
        return -1;
    const int plays = maxMs > 0 ? maxMs / std::max(1, totalMs) : maxPlays;
    return std::clamp(plays, 1, maxPlays) - 1;
}

double Target::minScaleFor(QSize picture) const
{
    // A fixed size stays fixed; otherwise never below half the picture's own size.
    if (canvas != Canvas::Own || maxBytes == 0)
        return 1.0;
    const double full = fullSize(*this, picture).width() / std::max(1, picture.width());
    return std::min(1.0, 0.5 / full);
}

} // namespace sticker
