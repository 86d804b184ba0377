#include "codec/gifclearframes.h"

#include "codec/gifpalette.h"
#include "codec/gifsplice.h"

#include <QRect>
#include <algorithm>
#include <optional>
#include <utility>

namespace codec {

namespace {

constexpr uint8_t DisposalBits = 0x1C; // of a control extension's packed byte
constexpr uint8_t LeaveInPlace = 1 << 2;
constexpr uint8_t DisposeToBackground = 2 << 2;

// One frame of the given size written by cgif with the configuration's table and loops; nothing
// if it failed.
std::optional<GifBlocks> writtenAlone(CGIF_Config config, QSize size, CGIF_FrameConfig frame)
{
    QByteArray bytes;
    config.width = uint16_t(size.width());
    config.height = uint16_t(size.height());
    config.pWriteFn = appendGifBytes;
    config.pContext = &bytes;
    CGIF *gif = cgif_newgif(&config);
    if (!gif)
        return std::nullopt;
    const bool added = cgif_addframe(gif, &frame) == CGIF_OK;
    if (cgif_close(gif) != CGIF_OK || !added)
        return std::nullopt;
    std::optional<GifBlocks> blocks = gifBlocks(bytes);
    return blocks && blocks->frames.size() == 1 ? blocks : std::nullopt;
}

void putLittleEndian(QByteArray &bytes, qsizetype at, int value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8 & 0xff);
}

} // namespace

int appendGifBytes(void *context, const uint8_t *data, size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(count));
    return CGIF_OK;
}

GifClearFrames::GifClearFrames(const CGIF_Config &config)
    : m_config(config)
{
    const QSize size(config.width, config.height);
    if (!(config.attrFlags & CGIF_ATTR_NO_GLOBAL_TABLE)) {
        m_globalTable.assign(config.pGlobalPalette,
                             config.pGlobalPalette + 3 * config.numGlobalPaletteEntries);
        m_config.pGlobalPalette = m_globalTable.data();
    }
    // The head as cgif writes it, taken from a file of one clear frame.
    std::vector<uint8_t> clear(size_t(size.width()) * size_t(size.height()), 0);
    uint8_t twoColours[6] = {};
    CGIF_FrameConfig frame {};
    frame.pImageData = clear.data();
    frame.attrFlags = CGIF_FRAME_ATTR_HAS_ALPHA;
    if (m_globalTable.empty()) {
        frame.attrFlags |= CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
        frame.pLocalPalette = twoColours;
        frame.numLocalPaletteEntries = 2;
    }
    const std::optional<GifBlocks> blocks = writtenAlone(m_config, size, frame);
    m_failed = !blocks;
    if (blocks)
        m_bytes = blocks->head;
}

bool GifClearFrames::add(std::vector<uint8_t> indices, int transparent, std::vector<uint8_t> table,
                         uint16_t delay)
{
    const size_t pixels = size_t(m_config.width) * size_t(m_config.height);
    if (m_failed || indices.size() != pixels)
        return !(m_failed = true);
    std::vector<uint8_t> clear(pixels);
    for (size_t i = 0; i < pixels; ++i)
        clear[i] = indices[i] == transparent;
    if (m_pending && !write(*m_pending, clear))
        return false;
    if (!m_pending) {
        m_firstClear = clear;
        m_canvas.assign(pixels, 0);
        // The screen's background is the clear colour, for viewers that clear to it.
        if (m_bytes.size() > 11)
            m_bytes[11] = char(transparent);
    }
    m_pending = Frame { std::move(indices), transparent, std::move(table), delay };
    return true;
}

bool GifClearFrames::write(const Frame &frame, const std::vector<uint8_t> &clearNext)
{
    const QSize size(m_config.width, m_config.height);
    const std::vector<uint8_t> &table = frame.table.empty() ? m_globalTable : frame.table;
    const size_t pixels = frame.indices.size();
    // Written: what differs from the canvas (all the first frame shows); to clear: what the
    // next frame does not show.
    std::vector<uint8_t> written(pixels), toClear(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t index = frame.indices[i];
        QRgb colour = 0;
        if (index != frame.transparent) {
            const uint8_t *c = &table[3 * size_t(index)];
            colour = qRgb(c[0], c[1], c[2]);
            toClear[i] = clearNext[i];
        }
        // Clear pixels keep the canvas, which is clear there already.
        written[i] = colour && colour != m_canvas[i];
        m_canvas[i] = colour;
    }
    const QRect cleared = GifPalette::markedRect(toClear, size.width());
    QRect rect
        = m_first ? QRect(QPoint(), size) : GifPalette::markedRect(written, size.width()) | cleared;
    if (rect.isEmpty())
        rect = QRect(0, 0, 1, 1);
    m_first = false;
    if (!cleared.isEmpty()) {
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            std::fill_n(&m_canvas[size_t(y) * size_t(size.width()) + size_t(rect.left())],
                        rect.width(), 0);
    }
    // The pixels that show as before, left transparent (sparse), written again (dense), or
    // either, whichever continues the run to their left: one compresses best on flat
    // pictures, another on noisy or moving ones. The smallest is kept.
    const auto cropped = [&](int way) {
        std::vector<uint8_t> out(size_t(rect.width()) * size_t(rect.height()));
        const uint8_t clearIndex = uint8_t(frame.transparent);
        for (int y = 0; y < rect.height(); ++y) {
            const size_t from = size_t(rect.top() + y) * size_t(size.width()) + size_t(rect.left());
            uint8_t *row = &out[size_t(y) * size_t(rect.width())];
            for (int x = 0; x < rect.width(); ++x) {
                const uint8_t index = frame.indices[from + size_t(x)];
                const bool kept = written[from + size_t(x)] || (way == 1 && index != clearIndex)
                    || (way == 2 && x > 0 && row[x - 1] == index && index != clearIndex);
                row[x] = kept ? index : clearIndex;
            }
        }
        return out;
    };
    std::optional<QByteArray> smallest;
    for (int way = 0; way < 3; ++way) {
        std::vector<uint8_t> data = cropped(way);
        CGIF_FrameConfig config {};
        config.pImageData = data.data();
        config.attrFlags = CGIF_FRAME_ATTR_HAS_ALPHA;
        config.transIndex = uint8_t(frame.transparent);
        config.delay = frame.delay;
        if (!frame.table.empty()) {
            config.attrFlags |= CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
            config.pLocalPalette = const_cast<uint8_t *>(frame.table.data());
            config.numLocalPaletteEntries = uint16_t(frame.table.size() / 3);
        }
        const std::optional<GifBlocks> blocks = writtenAlone(m_config, rect.size(), config);
        if (!blocks || blocks->frames.first().size() < 18
            || uchar(blocks->frames.first()[8]) != 0x2C)
            return !(m_failed = true);
        if (!smallest || blocks->frames.first().size() < smallest->size())
            smallest = blocks->frames.first();
        if (m_first)
            break;
    }
    // The control extension (8 bytes) says whether the frame's rectangle is cleared after it,
    // and the image descriptor that follows places it on the canvas.
    QByteArray block = *smallest;
    block[3] = char((uchar(block[3]) & ~DisposalBits)
                    | (cleared.isEmpty() ? LeaveInPlace : DisposeToBackground));
    putLittleEndian(block, 9, rect.left());
    putLittleEndian(block, 11, rect.top());
    m_bytes += block;
    return true;
}

QByteArray GifClearFrames::finish()
{
    if (m_failed || !m_pending || !write(*std::exchange(m_pending, std::nullopt), m_firstClear))
        return {};
    return m_bytes + char(0x3B);
}

} // namespace codec
