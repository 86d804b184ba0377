#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>

// Pictures of the kinds GIFs are made of, for the GIF encoder's tests.

inline constexpr QSize FrameSize(336, 200);
inline constexpr int FlatBand = 40; // rows of one light colour at the top
inline const QColor flatColour(240, 236, 228);

// Like a photograph on a light background: smooth shading with grain, thousands of colours, a
// band of one flat colour at the top, and a dark disc that moves while the rest stays.
inline QList<QImage> photographLike(int frames)
{
    QImage background(FrameSize, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < FrameSize.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(background.scanLine(y));
        for (int x = 0; x < FrameSize.width(); ++x) {
            const int g = int(grain.bounded(9)) - 4;
            line[x] = y < FlatBand ? flatColour.rgb()
                                   : qRgb(int(200 + 30 * std::sin(x / 23.0)) + g,
                                          int(190 + 30 * std::cos(y / 17.0)) + g,
                                          int(180 + 25 * std::sin((x + y) / 31.0)) + g);
        }
    }
    QList<QImage> result;
    for (int i = 0; i < frames; ++i) {
        QImage frame = background;
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(40, 50, 90));
        painter.drawEllipse(QPointF(60 + 50 * i, 120), 30, 30);
        result << frame;
    }
    return result;
}

// Few colours, scattered changes: cells of a grid that turn on and off, a fixed caption-like
// block of many colours over them.
inline QList<QImage> cells(int frames)
{
    QList<QImage> result;
    QRandomGenerator random(3);
    QImage frame(FrameSize, QImage::Format_RGB32);
    frame.fill(Qt::black);
    for (int i = 0; i < frames; ++i) {
        QPainter painter(&frame);
        for (int n = 0; n < 300; ++n)
            painter.fillRect(QRect(4 * int(random.bounded(84)), 4 * int(random.bounded(50)), 4, 4),
                             random.bounded(2) ? QColor(0, 255, 0) : QColor(200, 50, 50));
        for (int x = 0; x < 120; ++x)
            painter.fillRect(QRect(100 + x, 80, 1, 30), QColor(255, 255 - x, 225 - x));
        result << frame;
    }
    return result;
}

// A smooth sweep of hues around one hue per frame: over a thousand colours each, few in common.
inline QList<QImage> hueSweeps(const QList<int> &hues)
{
    QList<QImage> result;
    for (const int hue : hues) {
        QImage frame(FrameSize, QImage::Format_RGB32);
        for (int y = 0; y < FrameSize.height(); ++y)
            for (int x = 0; x < FrameSize.width(); ++x)
                frame.setPixel(x, y,
                               QColor::fromHsv((hue + x / 12) % 360, 55 + y, 120 + x / 3).rgb());
        result << frame;
    }
    return result;
}

// A sticker with a few colours too many for one palette: 256 common ones and 40 rare specks.
inline QList<QImage> fewTooMany(int frames)
{
    QList<QImage> result;
    for (int i = 0; i < frames; ++i) {
        QImage frame(FrameSize, QImage::Format_RGB32);
        for (int y = 0; y < FrameSize.height(); ++y)
            for (int x = 0; x < FrameSize.width(); ++x)
                frame.setPixel(x, y, qRgb((x / 21) * 16, (y / 13) * 16, 128 + 40 * (i % 2)));
        for (int n = 0; n < 40; ++n)
            frame.setPixel(3 + 8 * n, 5 + (n % 20) * 9, qRgb(255, 3 * n, 7));
        result << frame;
    }
    return result;
}

// Letter-like strokes with a light edge over a picture of 256 colours, as a caption's text lies
// across a GIF: the edge's soft rim blends with what lies under it, some hundreds of colours
// more.
inline QList<QImage> textOverColours(int frames)
{
    QList<QImage> result = fewTooMany(frames);
    QPainterPath letters;
    for (int n = 0; n < 2; ++n) {
        const qreal x = 100 + 35 * n;
        letters.addEllipse(QPointF(x + 12, 130), 11, 16);
        letters.moveTo(x, 170);
        letters.cubicTo(x + 10, 100, x + 20, 180, x + 30, 110);
    }
    for (QImage &frame : result) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.strokePath(
            letters, QPen(QColor(250, 250, 250), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.strokePath(letters, QPen(Qt::black, 3));
    }
    return result;
}

// A disc on a clear ground.
inline QImage discOnClear(QPointF centre, qreal radius)
{
    QImage frame(FrameSize, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 60, 40));
    painter.drawEllipse(centre, radius, radius);
    return frame;
}
