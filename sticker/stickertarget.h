#pragma once

#include "codec/pictureformat.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

namespace sticker {

using codec::Format;

// A chat's rules for the stickers it takes; the table of them is targets().
struct Target
{
    enum class Canvas {
        Own, // the picture's own size, at most side a side when side is set
        OneSide, // the longer side exactly side, the other at most side
        Square, // exactly side × side, the picture centred on a transparent square
        Within, // the picture as large as fits within `within`, larger or smaller
    };

    QString name; // as the window lists it
    QString fileTag; // in the names of its files
    QString command; // as the command line names it, in ASCII
    Format animated;
    Format still;
    bool stillOnly; // an animation gives its first frame
    Canvas canvas;
    int side; // 0: no bound
    qint64 maxBytes; // animated; 0: no limit
    qint64 maxStillBytes;
    int maxMs; // the longest an animation may play; 0: no limit
    int maxFps; // 0: no limit
    int minFrameMs; // the shortest a frame may show
    QSize within {}; // Canvas::Within
    bool evenSides = false;
    int minFrames = 0; // an animation with fewer plays its frames over again until it has these
    int maxFrames = 0; // 0: no limit
    int maxPlays = 0; // 0: plays forever; else as often as fits in maxMs, 1 to this many times
    // The chat advises a white edge around a transparent sticker's shape, so that it reads on
    // dark and light chats alike.
    bool whiteEdgeAdvised = false;
    // The user's choice for this sticker: a white edge around the shape of every frame, the
    // picture shrunk to make room on the canvas.
    bool whiteEdge = false;

    Format formatFor(bool animated) const
    {
        return animated && !stillOnly ? this->animated : still;
    }
    qint64 limitFor(bool animated) const
    {
        return animated && !stillOnly ? maxBytes : maxStillBytes;
    }
    // The canvas for a picture of this size, and where the picture lies on it, at a share of
    // the full size (shrunk within the white edge's width of the canvas's sides when it has one).
    QSize canvasFor(QSize picture, double scale = 1.0) const;
    QRect pictureRectFor(QSize picture, double scale = 1.0) const;
    // This chat's sticker as made by default for a picture of these bytes: with the white edge
    // where the chat advises it and the picture's header says it may have clear pixels.
    Target advisedFor(const QByteArray &picture) const;
    // The white edge's width on a canvas of that size: 3 % of its longer side.
    static int whiteEdgeWidth(QSize canvas);
    // How often an animation of this length plays, as a loop count (-1 forever, else the plays
    // after the first).
    int loopCountFor(int totalMs) const;
    // The smallest share of the full size the search may shrink to.
    double minScaleFor(QSize picture) const;
};

// The chats, in the order the window lists them; the last is the picture's own size.
const QList<Target> &targets();
// The chat the command line names so; null if there is none.
const Target *targetNamed(const QString &command);
// What a file dialog lists for the files of every chat's stickers.
QStringList filePatterns();

} // namespace sticker
