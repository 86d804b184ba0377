#pragma once

#include <QtGlobal>

namespace codec {

// The widths of a GIF's LZW codes, which decide whether a frame gains by a table of its own.
struct GifCodes
{
    // The bits a GIF code table needs for this many entries (at least 2).
    static int bits(int entries);
    // The bits fewer that this many codes take, in a stream whose code table starts with 2^to
    // entries in place of 2^from: a code is as wide as the table is large, up to 12 bits, and
    // the table starts again when full.
    static qint64 bitsSaved(qint64 codes, int from, int to);
};

} // namespace codec
