/*
 * Cuts GIF files into a head and one run of bytes per frame, then joins the smallest run of each
 * frame into a single file. Every candidate goes through the same parser, and the first mismatch
 * in head, frame count or control bytes falls back on the smallest file whole. No picture is
 * decoded: blocks are copied byte for byte, so a splice is right only for files that show the same
 * frames.
 */
#include "codec/gifsplice.h"

#include <QList>
#include <algorithm>
#include <optional>

namespace codec {

namespace {

// The offset past the data sub-blocks that start at i, or nothing if they run off the end.
std::optional<qsizetype> pastSubBlocks(const QByteArray &gif, qsizetype i)
{
    // Each sub-block is a length byte and that many bytes; a length of 0 ends the chain. A start
    // already past the end gives nothing.
    while (i < gif.size()) {
        const int length = uchar(gif[i]);
        i += 1 + length;
        if (length == 0)
            return i;
    }
    return std::nullopt;
}

qsizetype tableBytes(uchar packed)
{
    // The low three bits n stand for 2 << n entries of three bytes: 7 gives 256 entries, 768
    // bytes.
    return (packed & 0x80) ? 3 * (qsizetype(2) << (packed & 0x07)) : 0;
}

} // namespace

std::optional<GifBlocks> gifBlocks(const QByteArray &gif)
{
    if (gif.size() < 13 || !gif.startsWith("GIF89a"))
        return std::nullopt;
    GifBlocks blocks;
    qsizetype i = 13 + tableBytes(uchar(gif[10]));
    qsizetype frameStart = -1; // where the frame being read began
    while (i < gif.size()) {
        const uchar introducer = uchar(gif[i]);
        if (introducer == 0x3B)
            return frameStart < 0 && i + 1 == gif.size() ? std::optional(blocks) : std::nullopt;
        if (introducer == 0x21 && i + 1 < gif.size()) {
            const bool control = uchar(gif[i + 1]) == 0xF9;
            // A second control extension before an image, or any other extension once a frame is
            // stored, would belong to no block and be lost in a splice.
            if (frameStart >= 0 || (!control && !blocks.frames.isEmpty()))
                return std::nullopt;
            if (control) {
                frameStart = i;
                if (blocks.frames.isEmpty())
                    blocks.head = gif.left(i);
            }
            const std::optional<qsizetype> next = pastSubBlocks(gif, i + 2);
            if (!next)
                return std::nullopt;
            i = *next;
        } else if (introducer == 0x2C && i + 10 < gif.size() && frameStart >= 0) {
            // The descriptor takes 10 bytes, its packed byte last; a local table may follow, then
            // one byte of LZW code size before the sub-blocks.
            const qsizetype data = i + 10 + tableBytes(uchar(gif[i + 9]));
            const std::optional<qsizetype> next = pastSubBlocks(gif, data + 1);
            if (!next)
                return std::nullopt;
            blocks.frames << gif.mid(frameStart, *next - frameStart);
            frameStart = -1;
            i = *next;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray smallerFrames(const QList<QByteArray> &gifs)
{
    // The list must not be empty, as the result is dereferenced.
    const QByteArray smallest = *std::min_element(
        gifs.cbegin(), gifs.cend(),
        [](const QByteArray &a, const QByteArray &b) { return a.size() < b.size(); });
    QList<GifBlocks> files;
    for (const QByteArray &gif : gifs) {
        const std::optional<GifBlocks> blocks = gifBlocks(gif);
        if (!blocks
            || (!files.isEmpty()
                && (blocks->head != files.first().head
                    || blocks->frames.size() != files.first().frames.size())))
            return smallest;
        files << *blocks;
    }
    QByteArray spliced = files.first().head;
    for (qsizetype i = 0; i < files.first().frames.size(); ++i) {
        const QByteArray *best = nullptr;
        for (const GifBlocks &file : std::as_const(files)) {
            const QByteArray &frame = file.frames[i];
            // The control extensions must agree on disposal and delay (bytes 3 to 5).
            if (frame.size() < 8 || frame.mid(3, 3) != files.first().frames[i].mid(3, 3))
                return smallest;
            if (!best || frame.size() < best->size())
                best = &frame;
        }
        spliced += *best;
    }
    spliced += char(0x3B);
    return spliced.size() < smallest.size() ? spliced : smallest;
}

} // namespace codec
