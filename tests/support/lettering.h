#pragma once

#include "balloon/caption.h"
#include "codec/animationreader.h"
#include "codec/gifencoder.h"

#include <QImage>
#include <QList>
#include <QPainter>

// Pictures for testing text captions, and what a composite holds of a caption's text.

// A picture in mid tones only, so that black and white pixels can only be a caption's.
inline QImage midTones(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(70 + (x * 110 / size.width() + seed * 30) % 110,
                                80 + y * 100 / size.height(), 150 - (x + y + seed * 17) % 60));
    QPainter(&image).fillRect(
        QRect(QPoint(seed * 23 % (size.width() - 40), size.height() / 3), QSize(40, 40)),
        QColor(170, 60, 60));
    return image;
}

inline QByteArray gifOf(const QList<QImage> &frames, const QList<int> &delaysMs, int loopCount)
{
    codec::GifEncoder encoder(frames.first().size(), loopCount);
    for (const QImage &frame : frames)
        encoder.addToPalette(frame);
    for (qsizetype i = 0; i < frames.size(); ++i)
        encoder.write(frames[i], delaysMs[i]);
    return encoder.finish();
}

inline QList<QImage> framesOf(const QByteArray &bytes, QList<int> *delaysMs = nullptr,
                              int *loopCount = nullptr)
{
    QList<QImage> frames;
    codec::AnimationReader reader(bytes);
    if (loopCount)
        *loopCount = reader.loopCount();
    int delay = 0;
    for (QImage frame = reader.next(&delay); !frame.isNull(); frame = reader.next(&delay)) {
        frames << frame.convertToFormat(QImage::Format_RGB32);
        if (delaysMs)
            *delaysMs << delay;
    }
    return frames;
}

inline bool isBlack(QRgb c)
{
    return qRed(c) < 50 && qGreen(c) < 50 && qBlue(c) < 50;
}
inline bool isWhite(QRgb c)
{
    return qRed(c) > 205 && qGreen(c) > 205 && qBlue(c) > 205;
}

// Text as the composite holds it in an area: its letters' pixels, and how many of them have no
// pixel of the edge's colour near them.
struct Lettering
{
    int letters = 0;
    int bare = 0;
    QRect bounds;
};

inline Lettering letteringIn(const QImage &image, const QRect &area, balloon::TextEdge edge,
                             int reach)
{
    const auto isLetter = edge == balloon::TextEdge::White ? isBlack : isWhite;
    const auto isEdge = edge == balloon::TextEdge::White ? isWhite : isBlack;
    Lettering found;
    const QRect within = area & image.rect();
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!isLetter(image.pixel(x, y)))
                continue;
            ++found.letters;
            found.bounds |= QRect(x, y, 1, 1);
            bool edged = false;
            for (int dy = -reach; dy <= reach && !edged; ++dy)
                for (int dx = -reach; dx <= reach && !edged; ++dx)
                    edged = image.rect().contains(x + dx, y + dy)
                        && isEdge(image.pixel(x + dx, y + dy));
            found.bare += !edged;
        }
    return found;
}
