#include "codec/fidelity.h"
#include "composite/framelayout.h"

#include <QPainter>
#include <QTest>

using composite::FrameLayout;

// How a box fits a picture of another size: scaled once, to the box's size in the screen's
// pixels, looking as the picture averaged over each pixel's area, its transparency kept.
class tst_FrameLayout : public QObject
{
    Q_OBJECT
private slots:
    void preparedLooksAveraged_data();
    void preparedLooksAveraged();
};

namespace {

constexpr QSize Box(336, 200);

// A photograph with a clear margin where transparent.
QImage sample(bool transparent)
{
    QImage image(QStringLiteral(":/assets/sample.bmp"));
    if (!transparent)
        return image;
    image = image.convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect().adjusted(0, 0, 0, -image.height() + 20), Qt::transparent);
    return image;
}

// Stripes a pixel wide: filtered from a few pixels each they break up into bands.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        QPainter painter(&image);
        painter.fillRect(x, 0, 1, size.height(), x % 2 ? Qt::black : Qt::white);
    }
    return image;
}

} // namespace

void tst_FrameLayout::preparedLooksAveraged_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<qreal>("screenRatio");
    QTest::addColumn<double>("minPsnr"); // from the picture averaged over each pixel's area
    QTest::newRow("a little larger than the box") << sample(false) << 1.0 << 45.0;
    QTest::newRow("a little larger, with transparency") << sample(true) << 1.0 << 45.0;
    QTest::newRow("enlarged for a screen of ratio 2") << sample(false) << 2.0 << 45.0;
    QTest::newRow("fine detail a little larger") << stripes(Box + QSize(16, 8)) << 1.0 << 30.0;
    QTest::newRow("fine detail a third larger") << stripes(Box * 4 / 3) << 1.0 << 30.0;
    QTest::newRow("fine detail twice the box, ratio 1.5") << stripes(Box * 2) << 1.5 << 30.0;
    QTest::newRow("fine detail three times the box") << stripes(Box * 3) << 1.0 << 30.0;
}

void tst_FrameLayout::preparedLooksAveraged()
{
    QFETCH(QImage, frame);
    QFETCH(qreal, screenRatio);
    QFETCH(double, minPsnr);
    const FrameLayout layout(Box, screenRatio, 1.0);
    const QImage prepared = layout.prepared(frame);

    const QSize size = (QSizeF(layout.shownRect(frame.size()).size()) * screenRatio).toSize();
    QCOMPARE(prepared.size(), size);
    QCOMPARE(prepared.devicePixelRatio(), screenRatio);
    const QImage averaged = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double psnr = codec::Fidelity::of(averaged, prepared).psnr;
    QVERIFY2(psnr >= minPsnr, qPrintable(QStringLiteral("%1 dB from the average").arg(psnr)));
    QCOMPARE(prepared.hasAlphaChannel(), frame.hasAlphaChannel());
    if (frame.hasAlphaChannel()) {
        QCOMPARE(prepared.pixelColor(prepared.width() / 2, 2).alpha(), 0);
        QCOMPARE(prepared.pixelColor(prepared.width() / 2, prepared.height() - 3).alpha(), 255);
    }
}

QTEST_GUILESS_MAIN(tst_FrameLayout)
#include "tst_framelayout.moc"
