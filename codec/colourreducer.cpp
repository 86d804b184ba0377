#include "codec/colourreducer.h"

#include <vector>

namespace codec {

namespace {

// libimagequant's speed: measured on photographs, 6 takes half the time of its default 4 for
// 0.1 dB less.
constexpr int Speed = 6;
// Frames of more than this many pixels are learnt from a sample of each where there are many
// (a 512 × 512 sticker's, from a quarter): 60 frames of a photograph at 512 × 512 got as
// faithful a palette (0.02 to 0.07 dB less at 32 to 128 colours), learnt and settled in half
// the time all of their pixels took.
constexpr qsizetype SamplePixels = 1 << 17;

} // namespace

ColourReducer::ColourReducer(int maxColours, float dithering, PaletteEffort effort)
    : m_dithering(dithering)
    , m_quantizer(maxColours, Quantizer::speedFor(effort, Speed))
{
}

bool ColourReducer::learn(const FrameStream &frames, const std::atomic<bool> &cancelled)
{
    const bool passed = frames.pass([&](int index, const QImage &frame) {
        return !frame.isNull()
            && m_quantizer.learnSample(frame, index, frames.count(), SamplePixels) && !cancelled;
    });
    return passed && !cancelled && m_quantizer.settle();
}

QImage ColourReducer::reduce(const QImage &frame)
{
    if (!m_quantizer.isSettled() || frame.isNull())
        return {};
    QImage indexed(frame.size(), QImage::Format_Indexed8);
    std::vector<unsigned char *> rows(std::size_t(indexed.height()));
    for (int y = 0; y < indexed.height(); ++y)
        rows[std::size_t(y)] = indexed.scanLine(y);
    if (!m_quantizer.map(frame, rows.data(), m_dithering))
        return {};
    indexed.setColorTable(m_quantizer.palette());
    return indexed;
}

} // namespace codec
