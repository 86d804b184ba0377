#pragma once

#include "balloon/balloonpainter.h"
#include "balloon/caption.h"
#include "codec/framestream.h"
#include "composite/framelayout.h"
#include "sticker/stickertarget.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

// Pictures and a caption that the sticker tests make stickers of.

inline constexpr QSize Box(336, 200);
inline const balloon::Caption aCaption {
    QStringLiteral("你好,贴纸"),
    balloon::TailPlacement(balloon::TailPlacement::Bottom, balloon::TailPlacement::RightOrBottom)
        .value(),
    QPoint(250, 150), Box
};

// A disc that moves over a band, on a clear background: the corners stay clear.
inline codec::HeldFrames movingDisc(int frames, int delayMs)
{
    codec::HeldFrames animation;
    for (int i = 0; i < frames; ++i) {
        QImage image(240, 180, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(20, 70, 200, 40, QColor(240, 140, 30));
        painter.setBrush(QColor(40, 90, 220));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(40 + 160.0 * i / std::max(1, frames - 1), 90), 30, 30);
        painter.end();
        animation.images << image;
        animation.delays << (frames > 1 ? delayMs : 0);
    }
    return animation;
}

// Frame i of two flat shapes on white, a pixel further each frame, on a square of side pixels:
// flat colours, which lossless codecs keep smaller than lossy ones.
inline QImage movingShapes(int side, int i)
{
    QImage image(side, side, QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 40, 40));
    painter.drawEllipse(QPoint(side / 8 + i, side * 3 / 8), side / 10, side / 10);
    painter.setBrush(QColor(40, 60, 200));
    painter.drawRect(side * 5 / 8, side / 16 + i, side / 5, side / 5);
    return image;
}

// Grey noise on every frame: as hard to compress as a picture gets.
inline codec::HeldFrames noise(int frames, int delayMs)
{
    codec::HeldFrames animation;
    QRandomGenerator random(7);
    for (int i = 0; i < frames; ++i) {
        QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int v = int(random.bounded(256));
                line[x] = qRgb(v, v, v);
            }
        }
        animation.images << image;
        animation.delays << delayMs;
    }
    return animation;
}

inline codec::FrameStream streamOf(const codec::HeldFrames &frames)
{
    return codec::FrameStream::of(frames.images, frames.delays);
}

// Where the balloon's fill shows on the sticker: just inside its body's left edge, halfway down.
inline QPoint balloonFillOn(const sticker::Target &target, QSize picture, QSize sticker)
{
    balloon::BalloonPainter balloon;
    balloon.setText(aCaption.text);
    balloon.setPlacement(balloon::TailPlacement::fromValue(aCaption.placement));
    const QRect body = balloon::BalloonShape(balloon.bodySize(),
                                             balloon::TailPlacement::fromValue(aCaption.placement))
                           .bodyRect();
    const QPoint inBox = aCaption.tip - balloon.tip() + QPoint(body.left() + 4, body.center().y());
    const QRect shown = composite::FrameLayout::fittedRect(QSizeF(picture), Box);
    QRect onSticker = target.pictureRectFor(picture);
    if (target.canvas != sticker::Target::Canvas::Square)
        onSticker = QRect(QPoint(0, 0), sticker);
    return onSticker.topLeft()
        + QPoint(int((inBox.x() - shown.left()) * double(onSticker.width()) / shown.width()),
                 int((inBox.y() - shown.top()) * double(onSticker.height()) / shown.height()));
}
