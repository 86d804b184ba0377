#include "codec/gifclearframes.h"

#include "codec/gifsplice.h"

#include <QRect>
#include <algorithm>
#include <optional>
#include <utility>

namespace codec {

namespace {

constexpr uint8_t DisposalBits = 0x1C; // of a control extension's packed byte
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

// The rectangle of the pixels that are not clear, or a pixel's where all are.
QRect shownRect(const std::vector<uint8_t> &indices, QSize size, int transparent)
{
    QRect shown;
    for (int y = 0; y < size.height(); ++y) {
        const uint8_t *row = &indices[size_t(y) * size_t(size.width())];
        int left = 0, right = size.width() - 1;
        while (left <= right && row[left] == transparent)
            ++left;
        if (left > right)
            continue;
        while (row[right] == transparent)
            --right;
        shown |= QRect(left, y, right - left + 1, 1);
    }
    return shown.isEmpty() ? QRect(0, 0, 1, 1) : shown;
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

bool GifClearFrames::add(const std::vector<uint8_t> &indices, int transparent,
                         const std::vector<uint8_t> &table, uint16_t delay)
{
    const QSize size(m_config.width, m_config.height);
    if (m_failed || indices.size() != size_t(size.width()) * size_t(size.height()))
        return !(m_failed = true);
    // The screen's background is the clear colour, for viewers that clear to it.
    if (m_first && m_bytes.size() > 11)
        m_bytes[11] = char(transparent);
    const QRect rect = std::exchange(m_first, false) ? QRect(QPoint(), size)
                                                     : shownRect(indices, size, transparent);
    std::vector<uint8_t> cropped(size_t(rect.width()) * size_t(rect.height()));
    for (int y = 0; y < rect.height(); ++y)
        std::copy_n(&indices[size_t(rect.top() + y) * size_t(size.width()) + size_t(rect.left())],
                    rect.width(), &cropped[size_t(y) * size_t(rect.width())]);
    CGIF_FrameConfig frame {};
    frame.pImageData = cropped.data();
    frame.attrFlags = CGIF_FRAME_ATTR_HAS_ALPHA;
    frame.transIndex = uint8_t(transparent);
    frame.delay = delay;
    if (!table.empty()) {
        frame.attrFlags |= CGIF_FRAME_ATTR_USE_LOCAL_TABLE;
        frame.pLocalPalette = const_cast<uint8_t *>(table.data());
        frame.numLocalPaletteEntries = uint16_t(table.size() / 3);
    }
    const std::optional<GifBlocks> blocks = writtenAlone(m_config, rect.size(), frame);
    if (!blocks || blocks->frames.first().size() < 18 || uchar(blocks->frames.first()[8]) != 0x2C)
        return !(m_failed = true);
    // The control extension (8 bytes) clears the frame's rectangle after it, and the image
    // descriptor that follows places it on the canvas.
    QByteArray written = blocks->frames.first();
    written[3] = char((uchar(written[3]) & ~DisposalBits) | DisposeToBackground);
    putLittleEndian(written, 9, rect.left());
    putLittleEndian(written, 11, rect.top());
    m_bytes += written;
    return true;
}

QByteArray GifClearFrames::finish() const
{
    return m_failed || m_first ? QByteArray() : m_bytes + char(0x3B);
}

} // namespace codec
