#pragma once

#include <QImage>
#include <QList>
#include <atomic>

namespace sticker {

// Maps the frames of a sticker to one palette of at most a number of colours (libimagequant),
// so that a palette format, or a lossless one fed fewer colours, makes a smaller file.
class ColourReducer
{
public:
    // With binaryAlpha (GIF) a pixel is either clear or opaque: at most half covered is clear.
    ColourReducer(int maxColours, float dithering, bool binaryAlpha);

    // The frames (RGBA8888) as Indexed8 images sharing one colour table; empty if cancelled
    // or if the quantizer failed.
    QList<QImage> reduce(const QList<QImage> &frames, const std::atomic<bool> &cancelled) const;
    // The index of the clear colour in images reduce() made, or -1.
    static int clearIndex(const QImage &indexed);

private:
    int m_maxColours;
    float m_dithering;
    bool m_binaryAlpha;
};

} // namespace sticker
