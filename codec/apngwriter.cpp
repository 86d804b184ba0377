#include "codec/apngwriter.h"

#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <zlib.h>

namespace codec {

namespace {

// Within a few per cent of zlib's strongest and several times faster: the search encodes more
// than once.
constexpr int DeflateLevel = 7;
constexpr int Bpp = 4;

void append32(QByteArray &out, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), 4);
}

void append16(QByteArray &out, quint16 value)
{
    const quint16 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), 2);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    append32(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    append32(out,
             quint32(crc32(0, reinterpret_cast<const Bytef *>(out.constData() + start),
                           uInt(out.size() - start))));
}

int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row under one of PNG's five filters, behind its filter byte; each its own loop, so that
// the compiler can make the simple ones vector code.
void filterRow(int filter, const uchar *row, const uchar *above, int bytes, uchar *out)
{
    out[0] = uchar(filter);
    uchar *to = out + 1;
    const int first = std::min(Bpp, bytes);
    switch (filter) {
    case 1:
        std::memcpy(to, row, size_t(first));
        for (int i = Bpp; i < bytes; ++i)
            to[i] = uchar(row[i] - row[i - Bpp]);
        break;
    case 2:
        for (int i = 0; i < bytes; ++i)
            to[i] = uchar(row[i] - (above ? above[i] : 0));
        break;
    case 3:
        for (int i = 0; i < first; ++i)
            to[i] = uchar(row[i] - (above ? above[i] : 0) / 2);
        for (int i = Bpp; i < bytes; ++i)
            to[i] = uchar(row[i] - (row[i - Bpp] + (above ? above[i] : 0)) / 2);
        break;
    case 4:
        for (int i = 0; i < first; ++i)
            to[i] = uchar(row[i] - (above ? above[i] : 0));
        for (int i = Bpp; i < bytes; ++i)
            to[i] = uchar(row[i]
                          - (above ? paeth(row[i - Bpp], above[i], above[i - Bpp]) : row[i - Bpp]));
        break;
    default:
        std::memcpy(to, row, size_t(bytes));
        break;
    }
}

// The rows of a picture as the PNG stream holds them, each behind its filter: with row filters,
// the one whose bytes sum smallest as signed values, the usual guess at what deflates best.
QByteArray filtered(const QImage &image, bool rowFilters)
{
    const int bytes = image.width() * Bpp;
    QByteArray out(qsizetype(bytes + 1) * image.height(), Qt::Uninitialized);
    QByteArray trial(bytes + 1, Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        const uchar *above = y > 0 ? image.constScanLine(y - 1) : nullptr;
        auto *target = reinterpret_cast<uchar *>(out.data()) + qsizetype(y) * (bytes + 1);
        if (!rowFilters) {
            filterRow(0, row, above, bytes, target);
            continue;
        }
        long best = -1;
        for (int filter = 0; filter < 5; ++filter) {
            auto *candidate = reinterpret_cast<uchar *>(trial.data());
            filterRow(filter, row, above, bytes, candidate);
            long cost = 0;
            for (int i = 1; i <= bytes; ++i)
                cost += std::abs(int(static_cast<signed char>(candidate[i])));
            if (best < 0 || cost < best) {
                best = cost;
                std::memcpy(target, candidate, size_t(bytes) + 1);
            }
        }
    }
    return out;
}

// The data deflated, or empty if that failed; nullopt where it takes more than most bytes (if
// most is not negative): deflate then stops where its output passes them, which saves the rest of
// its work on a way of writing a frame that cannot be the smallest.
std::optional<QByteArray> deflated(const QByteArray &data, qsizetype most = -1)
{
    z_stream stream {};
    if (deflateInit2(&stream, DeflateLevel, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    const qsizetype bound = qsizetype(deflateBound(&stream, uLong(data.size())));
    QByteArray out(most < 0 ? bound : std::min(bound, most), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (result == Z_STREAM_END)
        return out;
    if (out.size() < bound && (result == Z_OK || result == Z_BUF_ERROR))
        return std::nullopt;
    return QByteArray();
}

// The smallest rectangle holding every pixel in which two pictures of one size differ; empty
// where they are the same.
QRect changedRect(const QImage &before, const QImage &after)
{
    int top = -1, bottom = -1, left = after.width(), right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const auto *a = reinterpret_cast<const quint32 *>(before.constScanLine(y));
        const auto *b = reinterpret_cast<const quint32 *>(after.constScanLine(y));
        if (std::memcmp(a, b, size_t(after.width()) * Bpp) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        while (a[x] == b[x])
            ++x;
        left = std::min(left, x);
        x = after.width() - 1;
        while (a[x] == b[x])
            --x;
        right = std::max(right, x);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The rectangle that changed, blended over the canvas with its unchanged pixels clear; none
// where a changed pixel is not opaque, as blending it would not show it as it is.
std::optional<QImage> overPart(const QImage &before, const QImage &after, QRect changed)
{
    QImage part = after.copy(changed);
    for (int y = 0; y < changed.height(); ++y) {
        const auto *was = reinterpret_cast<const quint32 *>(before.constScanLine(changed.top() + y))
            + changed.left();
        auto *is = reinterpret_cast<quint32 *>(part.scanLine(y));
        for (int x = 0; x < changed.width(); ++x) {
            if (is[x] == was[x])
                is[x] = 0;
            else if (qFromLittleEndian(is[x]) >> 24 != 0xff)
                return std::nullopt;
        }
    }
    return part;
}

QByteArray frameControl(quint32 sequence, QRect rect, int delayMs, bool cleared, bool over)
{
    QByteArray control;
    append32(control, sequence);
    append32(control, quint32(rect.width()));
    append32(control, quint32(rect.height()));
    append32(control, quint32(rect.x()));
    append32(control, quint32(rect.y()));
    // A delay is a fraction: thousandths of a second where they fit in its 16 bits.
    const int delay = std::max(delayMs, 0);
    const bool fine = delay <= 0xffff;
    append16(control, quint16(fine ? delay : std::min(delay / 10, 0xffff)));
    append16(control, quint16(fine ? 1000 : 100));
    control.append(char(cleared ? 1 : 0)); // its rectangle cleared before the next, or kept
    control.append(char(over ? 1 : 0));
    return control;
}

// Whether a frame is clear anywhere in a rectangle the frame before it drew: there, clearing
// that rectangle first may make the frame smaller (a figure moving on a clear ground).
bool clearIn(const QImage &frame, QRect rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto *pixels = reinterpret_cast<const quint32 *>(frame.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qFromLittleEndian(pixels[x]) >> 24 == 0)
                return true;
    }
    return false;
}

QImage clearedIn(QImage image, QRect rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memset(image.scanLine(y) + qsizetype(rect.left()) * Bpp, 0,
                    size_t(rect.width()) * Bpp);
    return image;
}

// A frame as the file holds it: the rectangle it draws, deflated, and how it is drawn.
struct FramePart
{
    QRect rect;
    QByteArray deflated; // empty if deflate failed
    bool over = false; // blended over the canvas, its clear pixels keeping what shows
};

// The frame written the smallest of the ways tried. A frame after the first holds the rectangle
// that changed, as it is or blended over with its unchanged pixels clear (smaller where those
// are many and together, larger where they are scattered: a reduced palette repeats colours by
// chance). Each way is tried with its rows filtered and not: filters suit photographs, none
// flat pictures and reduced colours, and a smooth gradient deflates best filtered whole but its
// changes often unfiltered. (A faster deflate does not rank them as the real one does.)
FramePart smallestPart(const QImage &canvas, const QImage &frame)
{
    FramePart part { frame.rect(), {}, false };
    QList<std::pair<QImage, bool>> ways;
    if (canvas.isNull()) {
        ways.append({ frame, false });
    } else if (const QRect changed = changedRect(canvas, frame); changed.isEmpty()) {
        // Nothing changed: one clear pixel over the canvas keeps the frame and its time.
        part.rect = QRect(0, 0, 1, 1);
        QImage clear(1, 1, QImage::Format_RGBA8888);
        clear.fill(Qt::transparent);
        ways.append({ clear, true });
    } else {
        part.rect = changed;
        ways.append({ frame.copy(changed), false });
        if (std::optional<QImage> over = overPart(canvas, frame, changed))
            ways.append({ *over, true });
    }
    for (const auto &[pixels, blended] : ways) {
        for (const bool rowFilters : { true, false }) {
            // Only a way smaller than the smallest so far is of use.
            std::optional<QByteArray> candidate
                = deflated(filtered(pixels, rowFilters),
                           part.deflated.isEmpty() ? -1 : part.deflated.size() - 1);
            if (!candidate)
                continue;
            if (candidate->isEmpty())
                return {};
            part.deflated = std::move(*candidate);
            part.over = blended;
        }
    }
    return part;
}

// The signature and header of an RGBA picture of this size.
QByteArray pngStart(QSize size)
{
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    append32(header, quint32(size.width()));
    append32(header, quint32(size.height()));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits a channel, RGBA, no interlace
    appendChunk(file, "IHDR", header);
    return file;
}

} // namespace

QByteArray writePng(const QImage &image)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        return {};
    const FramePart part = smallestPart(QImage(), rgba);
    if (part.deflated.isEmpty())
        return {};
    QByteArray file = pngStart(rgba.size());
    appendChunk(file, "IDAT", part.deflated);
    appendChunk(file, "IEND", {});
    return file;
}

QByteArray writeApng(const FrameStream &frames, const std::atomic<bool> &cancelled, ByteCap *cap)
{
    if (frames.isEmpty() || frames.size.isEmpty())
        return {};
    QByteArray file = pngStart(frames.size);
    QByteArray animation;
    append32(animation, quint32(frames.count()));
    // Plays are counted with the first: 0 is forever.
    append32(animation, quint32(frames.loopCount < 0 ? 0 : frames.loopCount + 1));
    appendChunk(file, "acTL", animation);

    // A frame is written once the next is made: whether its rectangle is cleared after it is
    // chosen with the next frame, whichever makes that smaller.
    quint32 sequence = 0;
    const auto write = [&](const FramePart &part, int index, bool cleared) {
        appendChunk(file, "fcTL",
                    frameControl(sequence++, part.rect, frames.delays[index], cleared, part.over));
        if (index == 0) {
            appendChunk(file, "IDAT", part.deflated);
        } else {
            QByteArray numbered;
            append32(numbered, sequence++);
            appendChunk(file, "fdAT", numbered + part.deflated);
        }
    };
    QImage canvas; // what shows once the frames so far are drawn
    FramePart held;
    const bool passed = frames.pass([&](int index, const QImage &frame) {
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        if (cancelled || rgba.size() != frames.size)
            return false;
        FramePart part = smallestPart(canvas, rgba);
        bool cleared = false;
        if (index > 0 && clearIn(rgba, held.rect)) {
            FramePart onCleared = smallestPart(clearedIn(canvas, held.rect), rgba);
            cleared
                = !onCleared.deflated.isEmpty() && onCleared.deflated.size() < part.deflated.size();
            if (cleared)
                part = std::move(onCleared);
        }
        if (part.deflated.isEmpty())
            return false;
        if (index > 0)
            write(held, index - 1, cleared);
        held = std::move(part);
        canvas = rgba;
        return !(cap && cap->passedBy(file.size() + held.deflated.size(), index + 1));
    });
    if (!passed)
        return {};
    write(held, frames.count() - 1, false);
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace codec
