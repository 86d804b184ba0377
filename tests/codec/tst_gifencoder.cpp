#include "codec/fidelity.h"
#include "codec/gifencoder.h"
#include "codec/gifpalette.h"
#include "codec/gifsplice.h"
#include "support/gifsources.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <cmath>

using codec::GifEncoder;

namespace {

QByteArray encode(const QList<QImage> &frames, int loopCount = -1, QList<int> delaysMs = {})
{
    codec::GifEncoder encoder(FrameSize, loopCount);
    for (const QImage &frame : frames)
        encoder.addToPalette(frame);
    for (qsizetype i = 0; i < frames.size(); ++i)
        if (!encoder.write(frames[i], delaysMs.value(i, 100)))
            return {};
    return encoder.finish();
}

QList<QImage> decode(const QByteArray &gif, int *loopCount = nullptr,
                     QList<int> *delaysMs = nullptr)
{
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "GIF");
    QList<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        frames << frame.convertToFormat(QImage::Format_RGB32);
        if (delaysMs)
            *delaysMs << reader.nextImageDelay();
    }
    if (loopCount)
        *loopCount = reader.loopCount();
    return frames;
}

} // namespace

class tst_GifEncoder : public QObject
{
    Q_OBJECT
private slots:
    void stillAreasStayStill();
    void exactColoursKept();
    void palettes_data();
    void palettes();
    void nearestFromCounts();
    void loopsAndDelays_data();
    void loopsAndDelays();
    void capped_data();
    void capped();
    void clearFrames_data();
    void clearFrames();
    void ownTables_data();
    void ownTables();
};

// What does not change between two frames does not change in the file either, and a flat area
// stays flat: no dither pattern, none that moves from frame to frame.
void tst_GifEncoder::stillAreasStayStill()
{
    const QList<QImage> source = photographLike(5);
    const QList<QImage> written = decode(encode(source));
    QCOMPARE(written.size(), source.size());
    for (int i = 0; i < written.size(); ++i) {
        const codec::Fidelity fidelity = codec::Fidelity::of(source[i], written[i]);
        QVERIFY2(fidelity.psnr > 34, qPrintable(QString::number(fidelity.psnr)));
        const QRgb flat = written[i].pixel(0, 0);
        for (int y = 0; y < FlatBand; ++y)
            for (int x = 0; x < FrameSize.width(); ++x)
                QVERIFY2(written[i].pixel(x, y) == flat, "a pattern over a flat area");
        if (i == 0)
            continue;
        qint64 still = 0, stayed = 0;
        for (int y = 0; y < FrameSize.height(); ++y) {
            for (int x = 0; x < FrameSize.width(); ++x) {
                if (source[i].pixel(x, y) != source[i - 1].pixel(x, y))
                    continue;
                ++still;
                stayed += written[i].pixel(x, y) == written[i - 1].pixel(x, y);
            }
        }
        QVERIFY2(stayed >= still * 995 / 1000,
                 qPrintable(QStringLiteral("frame %1: %2 of %3 still pixels stayed")
                                .arg(i)
                                .arg(stayed)
                                .arg(still)));
    }
}

// Frames whose changes fit a palette come back exactly, however each frame is written.
void tst_GifEncoder::exactColoursKept()
{
    const QList<QImage> source = cells(12);
    const QList<QImage> written = decode(encode(source));
    QCOMPARE(written.size(), source.size());
    for (int i = 0; i < written.size(); ++i)
        QVERIFY2(written[i] == source[i], qPrintable(QStringLiteral("frame %1").arg(i)));
}

// Each way of choosing a frame's palette keeps every frame within the encoder's fidelity: one
// shared by all frames (photographs), each frame's own (frames of different colours, which no
// one palette shows well enough), and the most frequent colours exactly (a few too many).
void tst_GifEncoder::palettes_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<double>("exactShare"); // of the pixels, at least
    QTest::newRow("shared: photograph") << photographLike(4) << 0.0;
    QTest::newRow("own: other hues each frame") << hueSweeps({ 0, 120, 240 }) << 0.0;
    QTest::newRow("popular: a few colours too many") << fewTooMany(3) << 0.99;
    QTest::newRow("own: a text's soft edge over 256 colours") << textOverColours(1) << 0.0;
}

void tst_GifEncoder::palettes()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(double, exactShare);
    const QList<QImage> written = decode(encode(frames));
    QCOMPARE(written.size(), frames.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        const codec::Fidelity fidelity = codec::Fidelity::of(frames[i], written[i]);
        QVERIFY2(fidelity.psnr >= codec::GifEncoder::MinPsnr,
                 qPrintable(QStringLiteral("frame %1: %2 dB").arg(i).arg(fidelity.psnr)));
        qint64 exact = 0;
        for (int y = 0; y < FrameSize.height(); ++y)
            for (int x = 0; x < FrameSize.width(); ++x)
                exact += frames[i].pixel(x, y) == written[i].pixel(x, y);
        QVERIFY2(exact >= exactShare * FrameSize.width() * FrameSize.height(),
                 qPrintable(QStringLiteral("frame %1: %2 exact pixels").arg(i).arg(exact)));
    }
}

// A frame's most frequent colours are judged from the counts of its colours before its pixels
// are mapped: the counts must judge them as the mapping does.
void tst_GifEncoder::nearestFromCounts()
{
    const QImage frame = textOverColours(1).first();
    const auto counted = codec::GifPalette::countColours(frame, 1024);
    QVERIFY(counted && counted->colours.size() > 255);
    const codec::GifPalette popular = codec::GifPalette::mostFrequent(*counted, 255, {});
    std::vector<uint8_t> indices(size_t(frame.width()) * frame.height());
    const codec::Fidelity mapped = popular.mapNearest(frame, indices);
    const codec::Fidelity fromCounts = popular.nearestFidelity(*counted);
    QVERIFY2(mapped.psnr < 99, "the frame's colours all fit one palette");
    QCOMPARE(fromCounts.psnr, mapped.psnr);
    QCOMPARE(fromCounts.meanDifference, mapped.meanDifference);
}

void tst_GifEncoder::loopsAndDelays_data()
{
    QTest::addColumn<int>("loopCount"); // -1 forever, 0 once
    QTest::addColumn<QList<int>>("delaysMs");
    QTest::addColumn<QList<int>>("readMs"); // in the GIF's hundredths of a second
    QTest::newRow("forever") << -1 << QList<int> { 100, 250 } << QList<int> { 100, 250 };
    QTest::newRow("once") << 0 << QList<int> { 40, 40 } << QList<int> { 40, 40 };
    QTest::newRow("three times, rounded") << 3 << QList<int> { 74, 75 } << QList<int> { 70, 80 };
}

void tst_GifEncoder::loopsAndDelays()
{
    QFETCH(int, loopCount);
    QFETCH(QList<int>, delaysMs);
    QFETCH(QList<int>, readMs);
    int loops = -2;
    QList<int> delays;
    QCOMPARE(decode(encode(photographLike(2), loopCount, delaysMs), &loops, &delays).size(), 2);
    QCOMPARE(loops, loopCount);
    QCOMPARE(delays, readMs);
}

void tst_GifEncoder::capped_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<int>("maxColours");
    // A disc that moves over a clear ground, its edge half covered.
    QList<QImage> clear;
    for (int i = 0; i < 4; ++i)
        clear << discOnClear(QPointF(60 + 60 * i, 100), 40);
    QTest::newRow("photograph, 16 colours") << photographLike(3) << 16;
    QTest::newRow("photograph, 255 colours") << photographLike(3) << 255;
    QTest::newRow("clear, 16 colours") << clear << 16;
}

// With a colour cap the file holds one palette of at most that many colours; frames with clear
// pixels keep them clear, each frame replacing the one before, and each after the first is
// written as the rectangle of what it shows.
void tst_GifEncoder::capped()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(int, maxColours);
    const std::atomic<bool> cancelled = false;
    QList<int> delays(frames.size(), 100);
    const QByteArray gif
        = codec::GifEncoder::encode(codec::FrameStream::of(frames, delays), maxColours, cancelled);
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer, "GIF");
    QSet<QRgb> colours;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QImage written = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!written.isNull(), qPrintable(QStringLiteral("frame %1").arg(i)));
        const QImage given = frames[i].convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < FrameSize.height(); ++y) {
            for (int x = 0; x < FrameSize.width(); ++x) {
                const bool shown = qAlpha(given.pixel(x, y)) >= 128;
                QVERIFY2(shown == (qAlpha(written.pixel(x, y)) == 255),
                         qPrintable(QStringLiteral("frame %1 at %2,%3").arg(i).arg(x).arg(y)));
                if (shown)
                    colours.insert(written.pixel(x, y));
            }
        }
        if (!frames[i].hasAlphaChannel()) {
            const codec::Fidelity fidelity = codec::Fidelity::of(given, written);
            QVERIFY2(fidelity.psnr > (maxColours > 100 ? 34 : 24),
                     qPrintable(QStringLiteral("frame %1: %2 dB").arg(i).arg(fidelity.psnr)));
        }
    }
    QVERIFY2(colours.size() <= maxColours, qPrintable(QString::number(colours.size())));

    if (!frames.first().hasAlphaChannel())
        return;
    const std::optional<codec::GifBlocks> blocks = codec::gifBlocks(gif);
    QVERIFY(blocks && blocks->frames.size() == frames.size());
    for (qsizetype i = 1; i < frames.size(); ++i) {
        // After the control extension (8 bytes), the image descriptor: left, top, width, height.
        const QByteArray &frame = blocks->frames[i];
        const auto at = [&frame](int offset) {
            return uchar(frame[offset]) | uchar(frame[offset + 1]) << 8;
        };
        QRect shown;
        for (int y = 0; y < FrameSize.height(); ++y)
            for (int x = 0; x < FrameSize.width(); ++x)
                if (qAlpha(frames[i].pixel(x, y)) >= 128)
                    shown |= QRect(x, y, 1, 1);
        QCOMPARE(QRect(at(9), at(11), at(13), at(15)), shown);
    }
}

namespace {

enum Kept { Cleared, Kept, Either };

} // namespace

void tst_GifEncoder::clearFrames_data()
{
    QTest::addColumn<QList<QImage>>("frames");
    QTest::addColumn<int>("kept");
    QList<QImage> away, growing, letterboxed;
    for (int i = 0; i < 4; ++i)
        away << discOnClear(QPointF(60 + 70 * i, 100), 40);
    for (const int radius : { 20, 45, 70, 45, 20, 60 })
        growing << discOnClear(QPointF(168, 100), radius);
    for (const QImage &picture : photographLike(4)) {
        QImage frame(FrameSize, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        QPainter(&frame).drawImage(QRect(0, 30, FrameSize.width(), 140), picture);
        letterboxed << frame;
    }
    QTest::newRow("a disc moving away") << away << int(Cleared);
    QTest::newRow("a picture between clear bars") << letterboxed << int(Kept);
    QTest::newRow("a disc growing and shrinking") << growing << int(Either);
}

// Frames with clear pixels show as given, and so does the first when the animation loops: a
// frame is left on the canvas only where the next one shows, and then the next writes only the
// rectangle of what changes.
void tst_GifEncoder::clearFrames()
{
    QFETCH(QList<QImage>, frames);
    QFETCH(int, kept);
    const QByteArray gif = encode(frames);
    const std::optional<codec::GifBlocks> blocks = codec::gifBlocks(gif);
    QVERIFY(blocks && blocks->frames.size() == frames.size());
    // The file played once and then its first frame again, as a viewer loops it.
    QByteArray looped = blocks->head;
    for (const QByteArray &frame : blocks->frames)
        looped += frame;
    looped += blocks->frames.first() + char(0x3B);
    QBuffer buffer(&looped);
    QImageReader reader(&buffer, "GIF");
    for (qsizetype i = 0; i <= frames.size(); ++i) {
        const QImage written = reader.read().convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!written.isNull(), qPrintable(QStringLiteral("frame %1").arg(i)));
        const QImage given = frames[i % frames.size()];
        QImage shownGiven(FrameSize, QImage::Format_RGB32), shownWritten = shownGiven;
        for (int y = 0; y < FrameSize.height(); ++y) {
            for (int x = 0; x < FrameSize.width(); ++x) {
                const bool shown = qAlpha(given.pixel(x, y)) >= 128;
                QVERIFY2(shown == (qAlpha(written.pixel(x, y)) == 255),
                         qPrintable(QStringLiteral("frame %1 at %2,%3").arg(i).arg(x).arg(y)));
                shownGiven.setPixel(x, y, shown ? given.pixel(x, y) : 0);
                shownWritten.setPixel(x, y, shown ? written.pixel(x, y) : 0);
            }
        }
        const codec::Fidelity fidelity = codec::Fidelity::of(shownGiven, shownWritten);
        QVERIFY2(fidelity.psnr > 34,
                 qPrintable(QStringLiteral("frame %1: %2 dB").arg(i).arg(fidelity.psnr)));
    }
    if (kept == Either)
        return;
    for (qsizetype i = 1; i < frames.size(); ++i) {
        // The control extension's disposal, then the image descriptor's width and height.
        const QByteArray &frame = blocks->frames[i - 1];
        QCOMPARE((uchar(frame[3]) >> 2) & 7, kept == Kept ? 1 : 2);
        const QByteArray &next = blocks->frames[i];
        const QSize size(uchar(next[13]) | uchar(next[14]) << 8,
                         uchar(next[15]) | uchar(next[16]) << 8);
        if (kept == Kept)
            QVERIFY2(size.width() * size.height() < FrameSize.width() * 140 / 2,
                     qPrintable(QStringLiteral("frame %1: %2 × %3 written")
                                    .arg(i)
                                    .arg(size.width())
                                    .arg(size.height())));
    }
}

void tst_GifEncoder::ownTables_data()
{
    QTest::addColumn<int>("colours"); // of the second frame's change
    QTest::addColumn<bool>("ownTable");
    QTest::newRow("most of the shared colours") << 120 << false;
    QTest::newRow("four of them") << 4 << true;
}

// A frame that uses few of the shared palette's colours gets a table of just those where its
// shorter codes save more than the table costs.
void tst_GifEncoder::ownTables()
{
    QFETCH(int, colours);
    QFETCH(bool, ownTable);
    // Bands of 200 colours across the picture; then some of its bands in one corner, moved.
    const auto band = [](int i) {
        return qRgb(i, 255 - i, (i * 7) % 256);
    };
    QImage first(FrameSize, QImage::Format_RGB32);
    for (int y = 0; y < FrameSize.height(); ++y)
        for (int x = 0; x < FrameSize.width(); ++x)
            first.setPixel(x, y, band(x * 200 / FrameSize.width()));
    QImage second = first;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 201; ++x)
            second.setPixel(x, y, band((x + y + 1) % colours));
    const QByteArray gif = encode({ first, second });
    const QList<QImage> written = decode(gif);
    QCOMPARE(written.size(), 2);
    QCOMPARE(written[1], second);
    const std::optional<codec::GifBlocks> blocks = codec::gifBlocks(gif);
    QVERIFY(blocks && blocks->frames.size() == 2);
    // The image descriptor's packed byte, after the control extension (8 bytes).
    QCOMPARE(bool(uchar(blocks->frames[1][17]) & 0x80), ownTable);
}

QTEST_GUILESS_MAIN(tst_GifEncoder)
#include "tst_gifencoder.moc"
