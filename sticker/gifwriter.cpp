/*
 * Turns the frames into palette indices with ColourReducer and feeds them to cgif, which passes
 * its output to a callback that appends it to the result. One global palette serves all frames, so
 * the table and the clear index are read from the first image alone. A cancel or a failed step
 * gives an empty array.
 */
#include "sticker/gifwriter.h"

#include "sticker/colourreducer.h"

#include <cgif.h>
#include <vector>

namespace sticker {

namespace {

int append(void *context, const uint8_t *data, const size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(count));
    return 0;
}

} // namespace

QByteArray writeGif(const StickerFrames &frames, int maxColours, float dithering,
                    const std::atomic<bool> &cancelled)
{
    const QList<QImage> indexed
        = ColourReducer(maxColours, dithering, true).reduce(frames.images, cancelled);
    if (indexed.isEmpty())
        return {};
    const QList<QRgb> table = indexed.first().colorTable();
    std::vector<uint8_t> palette;
    for (const QRgb colour : table)
        palette.insert(palette.end(),
                       { uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)) });
    const int clear = ColourReducer::clearIndex(indexed.first());
    const bool animated = frames.isAnimated();

    QByteArray file;
    CGIF_Config config {};
    config.pGlobalPalette = palette.data();
    config.numGlobalPaletteEntries = uint16_t(table.size());
    config.width = uint16_t(indexed.first().width());
    config.height = uint16_t(indexed.first().height());
    config.attrFlags = animated ? CGIF_ATTR_IS_ANIMATED : 0;
    // A loop count of 0 plays once, and this flag is what says so, as numLoops below is then set
    // to infinite just as for a negative count.
    if (animated && frames.loopCount == 0)
        config.attrFlags |= CGIF_ATTR_NO_LOOP;
    config.numLoops = frames.loopCount > 0 ? uint16_t(frames.loopCount) : CGIF_INFINITE_LOOP;
    config.pWriteFn = append;
    config.pContext = &file;
    CGIF *gif = cgif_newgif(&config);
    if (!gif)
        return {};
    bool ok = true;
    for (qsizetype i = 0; i < indexed.size() && ok; ++i) {
        if (cancelled) {
            ok = false;
            break;
        }
        QImage pixels = indexed[i];
        // QImage pads its rows to four bytes while cgif reads them packed: a row 5 pixels wide
        // takes 8 bytes there and 5 here.
        std::vector<uint8_t> data(std::size_t(pixels.width()) * std::size_t(pixels.height()));
        for (int y = 0; y < pixels.height(); ++y)
            std::copy_n(pixels.constScanLine(y), pixels.width(),
                        data.begin() + std::ptrdiff_t(y) * pixels.width());
        CGIF_FrameConfig frame {};
        frame.pImageData = data.data();
        // A clear colour: each frame replaces the one before instead of drawing over it.
        if (clear >= 0) {
            frame.attrFlags = CGIF_FRAME_ATTR_HAS_ALPHA;
            frame.transIndex = uint8_t(clear);
        } else if (animated) {
            // With every pixel opaque, unchanged pixels can be left out and only the changed
            // rectangle stored.
            frame.genFlags = CGIF_FRAME_GEN_USE_TRANSPARENCY | CGIF_FRAME_GEN_USE_DIFF_WINDOW;
        }
        // GIF counts in hundredths of a second, so this rounds to the nearest: 33 ms becomes 3, 35
        // ms becomes 4.
        frame.delay = uint16_t((frames.delays[i] + 5) / 10);
        ok = cgif_addframe(gif, &frame) == CGIF_OK;
    }
    // The close stands before ok so that it runs after a failure or cancel too, as it also frees
    // the encoder.
    ok = cgif_close(gif) == CGIF_OK && ok;
    return ok ? file : QByteArray();
}

} // namespace sticker
