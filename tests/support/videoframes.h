#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// A video or animated PNG decoded by FFmpeg's libraries, as a player reads it: every frame in
// RGBA with the time it starts and how long it shows; a VP9 stream through libvpx, which decodes
// its alpha.
struct VideoFrames
{
    QString codec; // FFmpeg's name of the stream's codec
    QString container; // the demuxer that read it
    QList<QImage> images;
    QList<qint64> startsMs;
    QList<qint64> durationsMs; // as the container gives them

    static VideoFrames decode(const QByteArray &file);
};
