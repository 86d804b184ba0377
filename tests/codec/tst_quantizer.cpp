// A palette learnt from samples of an animation's frames: a detail of one pixel that every frame
// shows in the same place is in the palette, however the frames are sampled, and an image
// learnt alone is learnt whole; pixels marked as counting for nothing are not learnt.
#include "codec/quantizer.h"

#include <QTest>

class tst_Quantizer : public QObject
{
    Q_OBJECT

private slots:
    void everyPixelLearnt_data();
    void everyPixelLearnt();
    void ignoredNotLearnt_data();
    void ignoredNotLearnt();
};

namespace {

constexpr qsizetype SamplePixels = 1 << 14;

// A checkerboard of two colours, of which one pixel shows another.
QImage board(int side, QPoint detail, QRgb colour)
{
    QImage frame(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            frame.setPixel(x, y, (x + y) % 2 ? qRgb(40, 40, 200) : qRgb(220, 220, 220));
    frame.setPixel(detail, colour);
    return frame;
}

} // namespace

void tst_Quantizer::everyPixelLearnt_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QPoint>("detail");

    QTest::newRow("frames sampled every other pixel") << 256 << 16 << QPoint(1, 1);
    QTest::newRow("frames sampled every third pixel, the last one")
        << 390 << 12 << QPoint(389, 388);
    QTest::newRow("frames larger than the sample, too few to sample") << 256 << 3 << QPoint(1, 1);
    QTest::newRow("one image") << 618 << 1 << QPoint(617, 1);
}

void tst_Quantizer::everyPixelLearnt()
{
    QFETCH(int, side);
    QFETCH(int, frames);
    QFETCH(QPoint, detail);

    const QRgb red = qRgb(255, 0, 0);
    const QImage frame = board(side, detail, red);
    codec::Quantizer quantizer(16, 6);
    for (int i = 0; i < frames; ++i)
        QVERIFY(quantizer.learnSample(frame, i, frames, SamplePixels));
    QVERIFY(quantizer.settle());
    QVERIFY2(quantizer.palette().contains(red), "the detail's colour was not learnt");
}

void tst_Quantizer::ignoredNotLearnt_data()
{
    everyPixelLearnt_data();
}

// The whole right half is another colour, marked as counting for nothing.
void tst_Quantizer::ignoredNotLearnt()
{
    QFETCH(int, side);
    QFETCH(int, frames);
    QFETCH(QPoint, detail);

    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
    QImage frame = board(side, detail, red);
    std::vector<uint8_t> ignored(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = side / 2; x < side; ++x) {
            if (QPoint(x, y) != detail) {
                frame.setPixel(x, y, green);
                ignored[size_t(y) * size_t(side) + size_t(x)] = 1;
            }
        }
    }

    codec::Quantizer quantizer(16, 6);
    for (int i = 0; i < frames; ++i)
        QVERIFY(quantizer.learnSample(frame, i, frames, SamplePixels, ignored));
    QVERIFY(quantizer.settle());
    const QList<QRgb> palette = quantizer.palette();
    QVERIFY2(palette.contains(red), "the detail's colour was not learnt");
    QVERIFY2(!palette.contains(green), "pixels that count for nothing were learnt");
}

QTEST_GUILESS_MAIN(tst_Quantizer)
#include "tst_quantizer.moc"
