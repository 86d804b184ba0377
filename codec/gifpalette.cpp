/*
 * Builds GIF colour tables out of images and turns images into one palette index a pixel. A
 * palette is gathered directly from an image's colours or picked from a count of them, and the
 * mapping methods then write into a buffer that the caller has already sized to width times
 * height. The colour bytes and the lookup from colour to index grow together in one place, so an
 * index found by lookup also locates the colour's three bytes. Pixels are read as 32-bit values,
 * so frames with alpha go through opaqueOf() first; the mask it gives can then be passed on as the
 * pixels to skip.
 */
#include "codec/gifpalette.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace codec {

// The new index is count() taken before the bytes are appended, which keeps lookup and bytes in
// step. The contains() test is needed because findOrAdd() also succeeds for a colour already
// there, and its bytes would then be appended twice, shifting the index of every later colour.
void GifPalette::add(QRgb colour)
{
    // Each colour once, and at most 256.
    if (contains(colour) || !m_index.findOrAdd(colour, count()))
        return;
    m_rgb.insert(m_rgb.end(), { uchar(qRed(colour)), uchar(qGreen(colour)), uchar(qBlue(colour)) });
}

QList<QRgb> GifPalette::colours() const
{
    QList<QRgb> colours;
    for (int i = 0; i < count(); ++i)
        colours << colourAt(i);
    return colours;
}

bool GifPalette::addAll(const GifPalette &other, int most)
{
    // The missing colours are gathered before any is added, so a refusal leaves the palette as it
    // was. With 250 colours here and 10 in the other, 6 of them shared, 4 are new and the total of
    // 254 is what is held against most.
    QList<QRgb> added;
    for (const QRgb colour : other.colours())
        if (!contains(colour))
            added << colour;
    if (count() + added.size() > most)
        return false;
    for (const QRgb colour : std::as_const(added))
        add(colour);
    return true;
}

std::vector<uint8_t> GifPalette::tableWithSpare() const
{
    std::vector<uint8_t> table = m_rgb;
    // The spare entry's index is count(): 3 colours give 12 bytes, and index 3 is the spare one.
    // That index fits a byte only while the palette has at most 255 colours.
    table.insert(table.end(), { 0, 0, 0 });
    return table;
}

// Adds the colours of pixels from to to (inclusive) of a row, less those skipped (if given);
// false once there would be more than most.
bool GifPalette::addRow(const QRgb *line, int from, int to, const uint8_t *skipped, int most)
{
    // The complement differs from the first pixel in every bit, so that pixel can't be taken for a
    // repeat and is always looked up. After that, a run of one colour costs a single lookup.
    QRgb last = ~line[from];
    for (int x = from; x <= to; ++x) {
        if ((skipped && skipped[x]) || line[x] == last)
            continue;
        last = line[x];
        if (!contains(last)) {
            // Colours added before this point stay in the palette, so a caller that gets false has
            // to discard it, as both coloursOf() do.
            if (count() == most)
                return false;
            add(last);
        }
    }
    return true;
}

std::optional<GifPalette> GifPalette::coloursOf(const QImage &image, int most, const QRegion &where)
{
    GifPalette palette;
    // An empty region stands for the whole image, but one that lies wholly outside the image
    // leaves nothing to visit and gives an empty palette, not a failure.
    const QRegion region = where.isEmpty() ? QRegion(image.rect()) : where & image.rect();
    for (const QRect &rect : region)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            if (!palette.addRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), rect.left(),
                                rect.right(), nullptr, most))
                return std::nullopt;
    return palette;
}

std::optional<GifPalette> GifPalette::coloursOf(const QImage &image, int most,
                                                const std::vector<uint8_t> &skip)
{
    // Only the overload taking a region can be called with two arguments, so this doesn't call
    // itself.
    if (skip.empty())
        return coloursOf(image, most);
    GifPalette palette;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y)
        if (!palette.addRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), 0, width - 1,
                            &skip[size_t(y) * width], most))
            return std::nullopt;
    return palette;
}

std::vector<uint8_t> GifPalette::stillPixels(const QImage &before, const QImage &frame)
{
    std::vector<uint8_t> still(size_t(frame.width()) * frame.height());
    uint8_t *out = still.data();
    for (int y = 0; y < frame.height(); ++y) {
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        const auto *is = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
        // The mask drops the top byte, which carries no colour in RGB32, so a difference there
        // alone still counts as the same colour. Both images must have the same size, as the
        // frame's width and height are used to read both.
        for (int x = 0, width = frame.width(); x < width; ++x)
            *out++ = ((was[x] ^ is[x]) & 0x00ffffffu) == 0;
    }
    return still;
}

QRect GifPalette::markedRect(const std::vector<uint8_t> &mask, int width, bool marked)
{
    int left = width, right = -1, top = -1, bottom = -1;
    const int height = int(mask.size() / size_t(width));
    for (int y = 0; y < height; ++y) {
        const uint8_t *row = &mask[size_t(y) * width];
        int x = 0;
        while (x < width && bool(row[x]) != marked)
            ++x;
        if (x == width)
            continue;
        int last = width - 1;
        // Needs no bounds check: the scan from the left found a matching pixel in this row, so the
        // scan from the right stops there at the latest. In a row 0 1 0 1 0 with marked true, x is
        // 1 and last is 3.
        while (bool(row[last]) != marked)
            --last;
        left = std::min(left, x);
        right = std::max(right, last);
        if (top < 0)
            top = y;
        bottom = y;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// On false the indices are partly written, so the caller must not use them. A skipped pixel whose
// colour the palette holds still gets that colour's index if it lies within the mapped rectangle;
// only the others there get missing.
bool GifPalette::mapExactly(const QImage &image, std::vector<uint8_t> &indices,
                            const std::vector<uint8_t> &skip, uint8_t missing) const
{
    const int width = image.width();
    const QRect mapped = mappedRect(image, skip, indices, missing);
    for (int y = mapped.top(); y <= mapped.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *out = &indices[size_t(y) * width];
        const uint8_t *skipped = skip.empty() ? nullptr : &skip[size_t(y) * width];
        QRgb last = ~line[mapped.left()];
        int index = 0; // -1 while the colour is not in the palette
        for (int x = mapped.left(); x <= mapped.right(); ++x) {
            if (line[x] != last) {
                const int *found = m_index.find(last = line[x]);
                index = found ? *found : -1;
            }
            if (index >= 0)
                out[x] = uint8_t(index);
            else if (skipped && skipped[x])
                out[x] = missing;
            else
                return false;
        }
    }
    return true;
}

// The rectangle of the pixels the mask does not skip, all of the image without a mask; the
// pixels around it are missing, whatever their colour.
QRect GifPalette::mappedRect(const QImage &image, const std::vector<uint8_t> &skip,
                             std::vector<uint8_t> &indices, uint8_t missing)
{
    const int width = image.width();
    if (skip.empty())
        return image.rect();
    // With every pixel skipped this is a null rectangle, whose top is 0 and bottom -1. Each row
    // then counts as below it and is filled whole, and the callers' loops over the rectangle do
    // not run.
    const QRect mapped = markedRect(skip, width, false);
    for (int y = 0; y < image.height(); ++y) {
        uint8_t *out = &indices[size_t(y) * width];
        if (y < mapped.top() || y > mapped.bottom()) {
            std::fill_n(out, width, missing);
        } else {
            // With a width of 10 and a rectangle from column 3 to 6, this fills columns 0 to 2 and
            // the next line fills 7 to 9. The columns between are left for the caller to write.
            std::fill_n(out, mapped.left(), missing);
            std::fill(out + mapped.right() + 1, out + width, missing);
        }
    }
    return mapped;
}

std::optional<GifPalette::Counted> GifPalette::countColours(const QImage &image, int most,
                                                            const std::vector<uint8_t> &skip)
{
    Counted counted;
    ColourTable order(most); // each colour's place in counted
    // Counted a run of one colour at a time: a picture's rows hold long ones.
    QRgb last = 0;
    int run = 0;
    // Books the run in hand under its colour; false when that colour would be one too many. An
    // empty run is no error, which covers the first pixel and an image skipped entirely.
    const auto countRun = [&] {
        if (!run)
            return true;
        int *at = order.findOrAdd(last, int(counted.colours.size()));
        if (!at)
            return false;
        // findOrAdd() was offered the current size as the place of a new colour, so getting that
        // value back means the colour was not there before and needs its entry in both lists.
        if (*at == counted.colours.size()) {
            counted.colours << last;
            counted.pixels.push_back(0);
        }
        counted.pixels[size_t(*at)] += run;
        run = 0;
        return true;
    };
    const uint8_t *skipped = skip.empty() ? nullptr : skip.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0, width = image.width(); x < width; ++x) {
            // A skipped pixel doesn't end the run: A, skipped, A is one run of 2. Runs also carry
            // on from the end of one row into the next.
            if (skipped && *skipped++)
                continue;
            // The top byte is set alike for all, so that pixels differing only there are counted
            // as one colour.
            const QRgb colour = line[x] | 0xff000000u;
            if (run && colour == last) {
                ++run;
                continue;
            }
            if (!countRun())
                return std::nullopt;
            last = colour;
            run = 1;
        }
    }
    // The last run has no following colour to trigger its booking, so it is booked here.
    if (!countRun())
        return std::nullopt;
    return counted;
}

GifPalette GifPalette::of(const QList<QRgb> &colours)
{
    GifPalette palette;
    for (const QRgb colour : colours)
        palette.add(colour);
    return palette;
}

GifPalette GifPalette::mostFrequent(const Counted &counted, int most, const QList<QRgb> &fixed)
{
    QList<std::pair<int, QRgb>> byCount;
    byCount.reserve(counted.colours.size());
    for (qsizetype i = 0; i < counted.colours.size(); ++i)
        byCount.append({ counted.pixels[size_t(i)], counted.colours[i] });
    // Sorts by falling count, and equal counts by falling colour value, so the same counts give
    // the same palette whatever order the colours were met in.
    std::sort(byCount.begin(), byCount.end(), std::greater<>());
    GifPalette palette;
    // Fixed colours come first, so they get the lowest indices and can't be crowded out by
    // frequent ones. With most at 255 and 4 distinct fixed colours, 251 places remain for the
    // counted ones.
    for (const QRgb colour : fixed)
        if (palette.count() < most && !palette.contains(colour))
            palette.add(colour);
    for (const auto &[count, colour] : std::as_const(byCount))
        if (palette.count() < most && !palette.contains(colour))
            palette.add(colour);
    return palette;
}

Fidelity GifPalette::mapNearest(const QImage &image, std::vector<uint8_t> &indices,
                                const std::vector<uint8_t> &skip, uint8_t missing) const
{
    // The palette's own colours, and each other colour met with its nearest, while there is
    // room; beyond it the nearest is sought again.
    ColourTable nearest(MaxNearestKept);
    // Seeding the table with the palette's own colours makes an exact match a plain lookup, and
    // nearestOf() is left for colours the palette lacks.
    for (int i = 0; i < count(); ++i)
        nearest.findOrAdd(colourAt(i), i);
    Fidelity::Sum sum;
    qint64 same = 0;
    const int width = image.width();
    const uint8_t *skipped = skip.empty() ? nullptr : skip.data();
    const QRect mapped = mappedRect(image, skip, indices, missing);
    for (int y = mapped.top(); y <= mapped.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *out = &indices[size_t(y) * width];
        const uint8_t *skippedHere = skipped ? skipped + size_t(y) * width : nullptr;
        QRgb last = ~line[mapped.left()];
        int lastIndex = -1; // -1 while the nearest is not known
        bool exact = false;
        for (int x = mapped.left(); x <= mapped.right(); ++x) {
            if (line[x] != last) {
                last = line[x];
                const int *found = nearest.find(last);
                lastIndex = found ? *found : -1;
                exact = found && colourAt(*found) == (last | 0xff000000u);
            }
            // Skipped pixels need only an exact colour: they show as they are anyway.
            if (skippedHere && skippedHere[x]) {
                // A skipped pixel starts no search, so lastIndex may stay -1 along a run until its
                // first pixel that isn't skipped. A nearest already known for an inexact colour is
                // not used here either.
                out[x] = exact ? uint8_t(lastIndex) : missing;
                continue;
            }
            if (lastIndex < 0) {
                lastIndex = nearestOf(last);
                nearest.findOrAdd(last, lastIndex);
                exact = colourAt(lastIndex) == (last | 0xff000000u);
            }
            out[x] = uint8_t(lastIndex);
            // Exact pixels are only counted here and handed to the sum in one go after the loops;
            // the others add their differences one by one.
            if (exact) {
                ++same;
            } else {
                const uint8_t *c = &m_rgb[3 * lastIndex];
                sum.add(qRed(last) - c[0], qGreen(last) - c[1], qBlue(last) - c[2]);
            }
        }
    }
    sum.addSame(same);
    return sum.result();
}

// Each colour is searched for once and its difference added together with its pixel count, so 500
// pixels of one colour cost one search. The palette must hold at least one colour, unless nothing
// was counted.
Fidelity GifPalette::nearestFidelity(const Counted &counted) const
{
    Fidelity::Sum sum;
    for (qsizetype i = 0; i < counted.colours.size(); ++i) {
        const QRgb colour = counted.colours[i] | 0xff000000u;
        const int pixels = counted.pixels[size_t(i)];
        if (contains(colour)) {
            sum.addSame(pixels);
            continue;
        }
        const uint8_t *c = &m_rgb[3 * nearestOf(colour)];
        sum.add(qRed(colour) - c[0], qGreen(colour) - c[1], qBlue(colour) - c[2], pixels);
    }
    return sum.result();
}

// The index of the colour nearest to this one; the first of those as near.
int GifPalette::nearestOf(QRgb colour) const
{
    int best = 0, bestDistance = INT_MAX;
    for (int i = 0; i < count(); ++i) {
        const int r = qRed(colour) - m_rgb[3 * i], g = qGreen(colour) - m_rgb[3 * i + 1],
                  b = qBlue(colour) - m_rgb[3 * i + 2];
        const int distance = r * r + g * g + b * b;
        // Strictly smaller, so that the first of equally near colours wins. For colour 10,10,10
        // the entry 12,10,10 is at distance 4 and 10,11,11 at 2, so the second is taken. The
        // largest distance, 3 * 255 * 255 = 195075, fits an int easily.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Meant to run after the indices have been filled: it overwrites those of colours the palette
// holds and leaves the rest as they were mapped.
void GifPalette::keepExact(const QImage &image, const QRegion &where,
                           std::vector<uint8_t> &indices) const
{
    const int width = image.width();
    for (const QRect &rect : where &image.rect()) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (const int *found = m_index.find(line[x]))
                    indices[size_t(y) * width + x] = uint8_t(*found);
            }
        }
    }
}

Fidelity GifPalette::fidelity(const QImage &image, const std::vector<uint8_t> &indices,
                              const std::vector<uint8_t> &skip) const
{
    Fidelity::Sum sum;
    const uint8_t *index = indices.data();
    const uint8_t *skipped = skip.empty() ? nullptr : skip.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0, width = image.width(); x < width; ++x, ++index) {
            // The mask pointer moves on in this test and the index pointer in the loop header, so
            // both keep pace when a pixel is skipped. A skipped pixel's index isn't looked up, so
            // it may lie beyond the palette's colours.
            if (skipped && *skipped++)
                continue;
            const uint8_t *c = &m_rgb[3 * *index];
            sum.add(qRed(line[x]) - c[0], qGreen(line[x]) - c[1], qBlue(line[x]) - c[2]);
        }
    }
    return sum.result();
}

QImage GifPalette::opaqueOf(const QImage &frame, std::vector<uint8_t> *clear)
{
    clear->clear();
    if (!frame.hasAlphaChannel())
        return frame.convertToFormat(QImage::Format_RGB32);
    // This format isn't premultiplied, so a partly covered pixel that counts as opaque keeps its
    // full colour when the alpha is dropped at the end.
    QImage image = frame.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    int firstShown = -1; // the first row with an opaque pixel
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        int firstOpaque = -1;
        for (int x = 0; x < width; ++x) {
            if (qAlpha(line[x]) >= 128) {
                if (firstOpaque < 0)
                    firstOpaque = x;
                continue;
            }
            // The mask is made, all zero, at the first clear pixel, so it stays empty for a frame
            // with an alpha channel but no clear pixel.
            if (clear->empty())
                clear->resize(size_t(width) * size_t(height));
            (*clear)[size_t(y) * size_t(width) + size_t(x)] = 1;
            // The pixel to the left is opaque or was itself just filled, so the colour spreads
            // rightwards. A row of clear, clear, A, clear, B becomes A, A, A, A, B, its first two
            // being filled once the row is done.
            if (x > 0 && firstOpaque >= 0)
                line[x] = line[x - 1];
        }
        if (firstOpaque > 0)
            std::fill(line, line + firstOpaque, line[firstOpaque]);
        else if (firstOpaque < 0 && firstShown >= 0)
            std::copy_n(reinterpret_cast<const QRgb *>(image.constScanLine(y - 1)), width, line);
        if (firstOpaque >= 0 && firstShown < 0)
            firstShown = y;
    }
    // Clear rows at the top had nothing above to copy, so they wait for the first row with an
    // opaque pixel. If there is none, every row is made black and the mask marks every pixel.
    const int unfilled = firstShown < 0 ? height : firstShown; // rows above the first shown
    for (int y = 0; y < unfilled; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (firstShown < 0)
            std::fill(line, line + width, qRgb(0, 0, 0));
        else
            std::copy_n(reinterpret_cast<const QRgb *>(image.constScanLine(firstShown)), width,
                        line);
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace codec
