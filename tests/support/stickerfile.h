#pragma once

#include "sticker/stickertarget.h"

#include <QImage>
#include <QList>

// A sticker file read back as a chat reads it: Qt for GIF, PNG and WebP, FFmpeg's libraries for
// animated PNG and WebM.
struct DecodedSticker
{
    QList<QImage> images; // RGBA8888
    QList<int> durations; // of each frame, in ms
    QString format; // the reader's name for it: "gif", "apng/apng", "matroska,webm/vp9"…

    static DecodedSticker of(const QByteArray &file, sticker::Format format);
};
