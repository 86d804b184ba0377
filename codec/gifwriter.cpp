/*
 * Encodes a stream of frames as a GIF in memory, going over them twice. The reducer first learns
 * the colours of the whole stream; then each frame is reduced to indices, translated to the first
 * frame's table and handed to cgif. What cgif writes gathers in one byte array, which is returned
 * only if every frame and the closing succeeded and nobody cancelled.
 */
#include "codec/gifwriter.h"

#include "codec/colourreducer.h"

#include <cgif.h>
#include <climits>
#include <vector>

namespace codec {

namespace {

// Called by cgif with the pContext set in its configuration, here the byte array being filled; 0
// reports success.
int append(void *context, const uint8_t *data, const size_t count)
{
    static_cast<QByteArray *>(context)->append(reinterpret_cast<const char *>(data),
                                               qsizetype(count));
    return 0;
}

// For each entry of a frame's table, the nearest entry of the file's: the quantizer refines
// its colours a little with each frame it maps, and the file has one table for all of them.
std::vector<uint8_t> toFileTable(const QList<QRgb> &own, const QList<QRgb> &file)
{
    std::vector<uint8_t> to(std::size_t(own.size()));
    for (qsizetype i = 0; i < own.size(); ++i) {
        int best = 0, bestDistance = INT_MAX;
        for (qsizetype j = 0; j < file.size(); ++j) {
            // Clear entries match only clear ones and opaque only opaque, however near the colours
            // are. Without a partner of its kind an entry goes to index 0.
            if ((qAlpha(own[i]) == 0) != (qAlpha(file[j]) == 0))
                continue;
            const int r = qRed(own[i]) - qRed(file[j]), g = qGreen(own[i]) - qGreen(file[j]),
                      b = qBlue(own[i]) - qBlue(file[j]);
            // The largest sum, 3 × 255², is 195075 and fits an int; on a tie the lower index
            // stays.
            if (r * r + g * g + b * b < bestDistance) {
                bestDistance = r * r + g * g + b * b;
                best = int(j);
            }
        }
        to[std::size_t(i)] = uint8_t(best);
    }
    return to;
}

} // namespace

QByteArray writeGif(const FrameStream &frames, int maxColours, float dithering,
                    const std::atomic<bool> &cancelled)
{
    ColourReducer reducer(maxColours, dithering, true);
    if (frames.isEmpty() || !reducer.learn(frames, cancelled))
        return {};
    const bool animated = frames.isAnimated();
    QByteArray file;
    QList<QRgb> table;
    std::vector<uint8_t> palette;
    int clear = -1;
    CGIF *gif = nullptr;
    std::vector<uint8_t> data(std::size_t(frames.size.width()) * std::size_t(frames.size.height()));
    const bool passed = frames.pass([&](int index, const QImage &frame) {
        const QImage indexed = reducer.reduce(frame);
        // The index buffer is sized once from the stream's size, so a frame of any other size must
        // stop the pass before its rows are copied.
        if (cancelled || indexed.isNull() || indexed.size() != frames.size)
            return false;
        // cgif can start only here, since the global table it needs is known once the first frame
        // is reduced.
        if (!gif) {
            // The first frame's table is the file's.
            table = indexed.colorTable();
            for (const QRgb colour : table)
                palette.insert(
                    palette.end(),
                    { uint8_t(qRed(colour)), uint8_t(qGreen(colour)), uint8_t(qBlue(colour)) });
            clear = ColourReducer::clearIndex(indexed);
            CGIF_Config config {};
            config.pGlobalPalette = palette.data();
            config.numGlobalPaletteEntries = uint16_t(table.size());
            config.width = uint16_t(frames.size.width());
            config.height = uint16_t(frames.size.height());
            config.attrFlags = animated ? CGIF_ATTR_IS_ANIMATED : 0;
            if (animated && frames.loopCount == 0)
                config.attrFlags |= CGIF_ATTR_NO_LOOP;
            // A loop count of 3 is passed on as 3 and a negative one loops forever; for 0 in an
            // animation the attribute above leaves looping out.
            config.numLoops
                = frames.loopCount > 0 ? uint16_t(frames.loopCount) : CGIF_INFINITE_LOOP;
            config.pWriteFn = append;
            config.pContext = &file;
            if (!(gif = cgif_newgif(&config)))
                return false;
        }
        const QList<QRgb> own = indexed.colorTable();
        // An empty map means both tables are equal and the indices can be copied as they are.
        const std::vector<uint8_t> to
            = own == table ? std::vector<uint8_t>() : toFileTable(own, table);
        const int width = indexed.width();
        for (int y = 0; y < indexed.height(); ++y) {
            const uchar *line = indexed.constScanLine(y);
            // Rows are packed without gaps for cgif, whereas QImage may pad its scan lines, so
            // each is copied on its own.
            uint8_t *out = data.data() + std::ptrdiff_t(y) * width;
            if (to.empty())
                std::copy_n(line, width, out);
            else
                for (int x = 0; x < width; ++x)
                    out[x] = line[x] < to.size() ? to[line[x]] : 0;
        }
        CGIF_FrameConfig config {};
        config.pImageData = data.data();
        // A clear colour: each frame replaces the one before instead of drawing over it.
        if (clear >= 0) {
            config.attrFlags = CGIF_FRAME_ATTR_HAS_ALPHA;
            config.transIndex = uint8_t(clear);
        } else if (animated) {
            // With no clear colour, cgif may leave unchanged pixels transparent and store only the
            // rectangle that changed.
            config.genFlags = CGIF_FRAME_GEN_USE_TRANSPARENCY | CGIF_FRAME_GEN_USE_DIFF_WINDOW;
        }
        // Milliseconds become GIF's hundredths of a second, rounded to the nearest: 44 gives 4, 45
        // gives 5.
        config.delay = uint16_t((frames.delays[index] + 5) / 10);
        return cgif_addframe(gif, &config) == CGIF_OK;
    });
    // Closed even after a failed or cancelled pass, because closing also releases cgif's handle.
    const bool closed = gif && cgif_close(gif) == CGIF_OK;
    return passed && closed && !cancelled ? file : QByteArray();
}

} // namespace codec
