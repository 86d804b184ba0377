#pragma once

#include "codec/pictureformat.h"

#include <QList>
#include <optional>

namespace sticker {

// Foretells the bytes of a sticker's file from the encodes tried so far, each at its own size,
// frame count and quality: bytes grow with the pixels encoded, and exponentially with quality
// (as a palette's colours double and VP9's crf halves its bits). What it foretells is a guess
// to start from; the search still encodes what it keeps.
class SizeModel
{
public:
    // A probe encodes the first few frames: its bytes per pixel run high (the first frame is
    // whole, the rest change from it), but two probes tell the slope as well as two full
    // encodes do.
    enum class Kind { Full, Probe };

    explicit SizeModel(codec::Format format);

    // An encode at quality of pixels (width × height × frames) made, or foretold from where it
    // stopped, this many bytes.
    void add(int quality, double bytes, double pixels, Kind kind = Kind::Full);
    bool isEmpty() const { return m_points.isEmpty(); }

    // The quality foretold to make this many bytes of so many pixels (outside 0 to 100 where
    // the nearest end will not do), from the full encodes where there are any; nothing while
    // nothing is known of the qualities below 100 where 100 is lossless.
    std::optional<double> qualityFor(double bytes, double pixels) const;

    // The bytes foretold at a quality for so many pixels; nothing while nothing is known.
    std::optional<double> bytesAt(int quality, double pixels) const;
    // Whether no lossy WebP is smaller than lossless, as far down as the probes went (flat
    // colours): then lossless alone is worth an encode.
    bool lossyNoSmaller() const;
    // Whether the best quality is a mode of its own (lossless, every colour kept): that it does
    // not fit says nothing of the quality below.
    bool bestApart() const { return losslessApart(100) || truecolourApart(100); }
    // Whether two encodes, or two probes, of distinct qualities have told the slope; else it is
    // the typical one of the format.
    bool slopeMeasured() const;

private:
    struct Point
    {
        int quality;
        double perPixel; // the log of bytes per pixel
        Kind kind;
    };
    bool losslessApart(int quality) const;
    bool truecolourApart(int quality) const;
    QList<Point> pointsOf(Kind kind) const;
    std::optional<double> slopeOf(const QList<Point> &points) const;
    // The encodes to foretell from, and the slope through them.
    std::optional<std::pair<QList<Point>, double>> basis() const;

    codec::Format m_format;
    QList<Point> m_points; // the newest last
};

} // namespace sticker
