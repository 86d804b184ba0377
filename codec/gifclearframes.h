#pragma once

#include <QByteArray>
#include <QRgb>
#include <QSize>
#include <cgif.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace codec {

// cgif's writer callback, appending to the QByteArray given as its context.
int appendGifBytes(void *context, const uint8_t *data, size_t count);

// The frames of a GIF with clear pixels, each written as the rectangle of what it changes. A
// frame is left on the canvas where the next one shows wherever it shows (a picture between
// clear bars), so that the next writes only its changed pixels; otherwise it is cleared after
// it, the rectangle written then covering what must be cleared. cgif writes every such frame
// whole and clears it.
class GifClearFrames
{
public:
    // The file starts as cgif starts it with this configuration (size, loops, global table).
    explicit GifClearFrames(const CGIF_Config &config);

    // A frame's indices, the whole canvas row by row; transparent is the clear index. table is
    // the frame's own palette, or empty for the global one. The first frame is written whole.
    // Each frame is written when the next is known.
    bool add(std::vector<uint8_t> indices, int transparent, std::vector<uint8_t> table,
             uint16_t delay);
    // The file so far, without its trailer and the frame not yet written.
    const QByteArray &bytes() const { return m_bytes; }
    // The whole file, or empty if a frame failed; the last frame is judged against the first,
    // which follows it when the animation loops.
    QByteArray finish();

private:
    struct Frame
    {
        std::vector<uint8_t> indices;
        int transparent = -1;
        std::vector<uint8_t> table;
        uint16_t delay = 0;
    };
    bool write(const Frame &frame, const std::vector<uint8_t> &clearNext);

    CGIF_Config m_config;
    std::vector<uint8_t> m_globalTable;
    QByteArray m_bytes;
    std::optional<Frame> m_pending;
    std::vector<uint8_t> m_firstClear; // where the first frame is clear
    std::vector<QRgb> m_canvas; // what a viewer shows before the pending frame, 0 where clear
    bool m_failed = false;
    bool m_first = true;
};

} // namespace codec
