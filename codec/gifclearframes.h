#pragma once

#include <QByteArray>
#include <QSize>
#include <cgif.h>
#include <cstdint>
#include <vector>

namespace codec {

// cgif's writer callback, appending to the QByteArray given as its context.
int appendGifBytes(void *context, const uint8_t *data, size_t count);

// The frames of a GIF whose canvas is cleared after every frame (frames with clear pixels), each
// written as the rectangle of its pixels that are not clear: what lies outside it is clear
// anyway. cgif writes every such frame whole.
class GifClearFrames
{
public:
    // The file starts as cgif starts it with this configuration (size, loops, global table).
    explicit GifClearFrames(const CGIF_Config &config);

    // A frame's indices, the whole canvas row by row; transparent is the clear index. table is
    // the frame's own palette, or empty for the global one. The first frame is written whole.
    bool add(const std::vector<uint8_t> &indices, int transparent,
             const std::vector<uint8_t> &table, uint16_t delay);
    // The file so far, without its trailer.
    const QByteArray &bytes() const { return m_bytes; }
    // The whole file, or empty if a frame failed.
    QByteArray finish() const;

private:
    CGIF_Config m_config;
    std::vector<uint8_t> m_globalTable;
    QByteArray m_bytes;
    bool m_failed = false;
    bool m_first = true;
};

} // namespace codec
