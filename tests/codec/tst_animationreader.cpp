/*
 * Feeds AnimationReader GIFs made by GifEncoder, and PNGs put together chunk by chunk, and checks
 * the loop count and the kind of animation it reports. The GIF rows differ only in their loop
 * block, one of them patched by hand after encoding.
 */
#include "codec/animationreader.h"
#include "codec/gifencoder.h"

#include <QTest>

using codec::AnimationReader;

namespace {

QByteArray twoFrames(int loopCount)
{
    codec::GifEncoder encoder({ 8, 8 }, loopCount);
    QImage frames[2] = { QImage(8, 8, QImage::Format_RGB32), QImage(8, 8, QImage::Format_RGB32) };
    frames[0].fill(Qt::red);
    frames[1].fill(Qt::blue);
    // The palette is gathered from both frames before the first is written.
    for (const QImage &frame : frames)
        encoder.addToPalette(frame);
    for (const QImage &frame : frames)
        encoder.write(frame, 100);
    return encoder.finish();
}

} // namespace

// What an animation's header says, read as the composite needs it.
class tst_AnimationReader : public QObject
{
    Q_OBJECT
private slots:
    void loopCount_data();
    void loopCount();
    void animatedPng();
};

void tst_AnimationReader::loopCount_data()
{
    QTest::addColumn<QByteArray>("gif");
    QTest::addColumn<int>("loops");
    QTest::newRow("forever") << twoFrames(-1) << -1;
    QTest::newRow("three times") << twoFrames(3) << 3;
    QTest::newRow("once, no loop block") << twoFrames(0) << 0;
    // A loop block whose one sub-block holds a single byte: what follows it is no count.
    QByteArray malformed = twoFrames(3);
    const qsizetype block = malformed.indexOf("NETSCAPE2.0");
    QVERIFY(block > 0);
    // The name takes 11 bytes. The 5 after it are a length of 3, an id, a two-byte count and a
    // terminator; a length of 1, one byte and a terminator replace them.
    malformed.replace(block + 11, 5, QByteArray("\x01\x01\x00", 3));
    QTest::newRow("malformed loop block") << malformed << 0;
}

void tst_AnimationReader::loopCount()
{
    QFETCH(QByteArray, gif);
    QFETCH(int, loops);
    codec::AnimationReader reader(gif);
    QVERIFY(reader.isAnimation());
    QCOMPARE(reader.loopCount(), loops);
}

// An animated PNG is known as one, though only its first frame is read.
void tst_AnimationReader::animatedPng()
{
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [](const char *type, int length) {
        // Length, type, zeroed data and a zeroed checksum: IHDR with 13 gives 4 + 4 + 13 + 4 = 25
        // bytes. Just the lowest length byte is set, so length must stay below 256.
        return QByteArray("\0\0\0", 3) + char(length) + QByteArray(type, 4)
            + QByteArray(length + 4, '\0');
    };
    QVERIFY(
        codec::AnimationReader(signature + chunk("IHDR", 13) + chunk("acTL", 8) + chunk("IDAT", 4))
            .isUnreadAnimation());
    // The same chunks in another order: acTL marks an animation only ahead of the first IDAT.
    QVERIFY(
        !codec::AnimationReader(signature + chunk("IHDR", 13) + chunk("IDAT", 4) + chunk("acTL", 8))
             .isUnreadAnimation());
    QVERIFY(!codec::AnimationReader(twoFrames(-1)).isUnreadAnimation());
}

QTEST_GUILESS_MAIN(tst_AnimationReader)
#include "tst_animationreader.moc"
