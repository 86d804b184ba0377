#pragma once

#include "codec/framestream.h"
#include "codec/quantizer.h"

#include <QImage>
#include <atomic>

namespace codec {

// Maps the frames of a picture to one palette of at most a number of colours, so that a PNG or
// an animated PNG fed fewer colours makes a smaller file (GIF has palettes of its own: see
// GifPalettes). Learns the palette in one pass over the frames and maps them one at a time
// after it, so that no frame needs to be held. Any thread, one at a time.
class ColourReducer
{
public:
    ColourReducer(int maxColours, float dithering, PaletteEffort effort = PaletteEffort::Careful);

    // The palette of every frame; false if cancelled or if the quantizer failed.
    bool learn(const FrameStream &frames, const std::atomic<bool> &cancelled);
    // A frame (RGBA8888) as an Indexed8 image of the palette learnt; null if it failed. Its
    // colour table is the palette as this frame was mapped with it: the quantizer refines its
    // colours a little with every frame it maps.
    QImage reduce(const QImage &frame);

private:
    float m_dithering;
    Quantizer m_quantizer;
};

} // namespace codec
