// The PNG and animated PNG writers, read back by FFmpeg's decoder: every frame as it was given,
// with its time, whichever way each frame was written.
#include "codec/apngwriter.h"
#include "support/videoframes.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

namespace {

// RGBA8888 is also the format decoded frames are converted to before they are compared.
QImage filled(QColor colour, QSize size = { 48, 32 })
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// The image comes by value and painting detaches it, so the caller's ground stays as it was and
// can serve for several frames.
QImage withSquare(QImage image, QPoint at, QColor colour)
{
    QPainter(&image).fillRect(QRect(at, QSize(8, 8)), colour);
    return image;
}

// Grain over shading, every pixel its own colour: rows want filters.
QImage grain(int which, int alpha = 255)
{
    QImage image(48, 32, QImage::Format_RGBA8888);
    // Seeded by which, so that equal arguments give equal pictures. Red reaches at most 47 * 5 + 7
    // = 242 and green 31 * 7 = 217, both within a byte.
    QRandomGenerator random { quint32(which) };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 5 + random.bounded(8), y * 7, 128, alpha));
    return image;
}

// Two corners of a picture in another translucent colour: all of it changed, in two pixels.
QImage cornersChanged(QImage image)
{
    image.setPixelColor(0, 0, QColor(0, 255, 0, 100));
    image.setPixelColor(image.width() - 1, image.height() - 1, QColor(0, 255, 0, 100));
    return image;
}

} // namespace

// The animated rows go through writeApng as a FrameStream, the stills through writePng; both are
// decoded again and compared pixel for pixel, which holds because PNG is lossless.
class TestApngWriter : public QObject
{
    Q_OBJECT

private slots:
    void readsBackAsGiven_data()
    {
        QTest::addColumn<QList<QImage>>("frames");
        const QImage ground = filled(Qt::white);
        QTest::newRow("an opaque square moves")
            << QList<QImage> { withSquare(ground, { 2, 2 }, Qt::red),
                               withSquare(ground, { 10, 6 }, Qt::red),
                               withSquare(ground, { 30, 20 }, Qt::blue) };
        const QImage clear = filled(Qt::transparent);
        // The last frame is wholly clear: drawing over the square cannot remove it, its pixels
        // have to be replaced or disposed of.
        QTest::newRow("a translucent square moves on clear")
            << QList<QImage> { withSquare(clear, { 2, 2 }, QColor(255, 0, 0, 128)),
                               withSquare(clear, { 12, 4 }, QColor(0, 0, 255, 64)), clear };
        QImage blob = filled(Qt::transparent);
        QPainter(&blob).drawImage(QPoint(4, 4), grain(5).copy(0, 0, 16, 16));
        QTest::newRow("grain moving on clear")
            << QList<QImage> { blob, blob.transformed(QTransform::fromTranslate(20, 8)),
                               blob.mirrored(true, true) };
        // The repeated frame must still come back as a frame with its own delay, not be merged
        // into its neighbour.
        QTest::newRow("a frame the same as the one before")
            << QList<QImage> { withSquare(ground, { 4, 4 }, Qt::red),
                               withSquare(ground, { 4, 4 }, Qt::red),
                               withSquare(ground, { 20, 4 }, Qt::red) };
        QTest::newRow("grain changing everywhere")
            << QList<QImage> { grain(1), grain(2), grain(3) };
        // Blending two pixels over the grain would be far smaller, and show them mixed.
        QTest::newRow("translucent grain, two pixels change")
            << QList<QImage> { grain(1, 160), cornersChanged(grain(1, 160)), grain(1, 160) };
    }

    void readsBackAsGiven()
    {
        QFETCH(const QList<QImage>, frames);
        // One delay for each of a row's three frames. 70000 does not fit in 16 bits, which end at
        // 65535; as hundredths it is 7000, which does.
        const QList<int> delays { 40, 100, 70000 };
        const std::atomic<bool> cancelled { false };
        const QByteArray file
            = codec::writeApng(codec::FrameStream::of(frames, delays, 2), cancelled);
        QVERIFY(!file.isEmpty());
        // IEND carries no data, so its type and checksum, 4 bytes each, are the last 8 bytes of
        // the file.
        QVERIFY2(file.indexOf("acTL") > 0 && file.indexOf("IEND") == file.size() - 8,
                 "chunks in order");

        const VideoFrames decoded = VideoFrames::decode(file);
        QCOMPARE(decoded.codec, QStringLiteral("apng"));
        // Checked before the loop, which indexes the decoded images by the given frames.
        QCOMPARE(decoded.images.size(), frames.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const QImage shown = decoded.images[i].convertToFormat(QImage::Format_RGBA8888);
            QVERIFY2(shown == frames[i], qPrintable(QStringLiteral("frame %1").arg(i)));
        }
        // A delay past 16 bits of thousandths is kept in hundredths.
        QCOMPARE(decoded.durationsMs.first(), 40);
        QCOMPARE(decoded.durationsMs.at(1), 100);
        QCOMPARE(decoded.durationsMs.at(2), 70000);
    }

    // A still: a plain PNG, every pixel as given, translucent ones included.
    void stillReadsBackAsGiven()
    {
        // One still with clear and translucent pixels, one opaque throughout.
        QImage blob = filled(Qt::transparent);
        QPainter(&blob).drawImage(QPoint(4, 4), grain(5, 200).copy(0, 0, 16, 16));
        for (const QImage &still : { blob, grain(2) }) {
            const QByteArray file = codec::writePng(still);
            // No animation chunk at all, and the file ends with IEND and its fixed checksum.
            QVERIFY(!file.contains("acTL") && file.endsWith(QByteArray("IEND\xae\x42\x60\x82")));
            const VideoFrames decoded = VideoFrames::decode(file);
            QCOMPARE(decoded.images.size(), 1);
            QCOMPARE(decoded.images.first().convertToFormat(QImage::Format_RGBA8888), still);
        }
    }

    // Writes the stream once without a cap to learn its full size, then again with half of that as
    // the limit. The second pass must give up part way and return nothing, leaving in the cap how
    // far it got.
    void stopsPastTheCap()
    {
        QList<QImage> frames;
        // Every frame has a grain of its own, so each adds to the file and the limit is passed in
        // mid-stream.
        for (int i = 0; i < 20; ++i)
            frames << grain(i);
        const codec::FrameStream stream = codec::FrameStream::of(frames, QList<int>(20, 50));
        const std::atomic<bool> cancelled { false };
        const qint64 whole = codec::writeApng(stream, cancelled).size();
        codec::ByteCap cap { whole / 2 };
        QVERIFY(codec::writeApng(stream, cancelled, &cap).isEmpty());
        QVERIFY(cap.frames > 0 && cap.frames < 20);
        // The count includes the write that went over the limit, so it ends above the limit, yet
        // short of the whole file.
        QVERIFY(cap.written > cap.limit && cap.written < whole);
    }
};

QTEST_GUILESS_MAIN(TestApngWriter)
#include "tst_apngwriter.moc"
