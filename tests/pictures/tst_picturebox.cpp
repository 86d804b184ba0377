#include "codec/gifencoder.h"
#include "composite/framelayout.h"
#include "pictures/picturebox.h"
#include "pictures/picturecheck.h"
#include "support/colours.h"
#include "support/pictures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using pictures::PictureBox;

namespace {

const QColor quadrantColours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };

// A picture of four coloured quadrants: top left, top right, bottom left, bottom right.
QImage fourColours(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, quadrantColours[0]);
    painter.fillRect(w, 0, size.width() - w, h, quadrantColours[1]);
    painter.fillRect(0, h, w, size.height() - h, quadrantColours[2]);
    painter.fillRect(w, h, size.width() - w, size.height() - h, quadrantColours[3]);
    return image;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace

class tst_PictureBox : public QObject
{
    Q_OBJECT
private slots:
    void fitsPictureWhole_data();
    void fitsPictureWhole();
    void largeAnimationPlaysAside();
};

void tst_PictureBox::fitsPictureWhole_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown"); // where the box shows it
    QTest::newRow("phone photo, scaled down") << QSize(4000, 3000) << QRect(34, 0, 267, 200);
    QTest::newRow("tall, scaled down") << QSize(200, 2000) << QRect(158, 0, 20, 200);
    QTest::newRow("tiny, own size") << QSize(40, 30) << QRect(148, 85, 40, 30);
    QTest::newRow("the box's own size") << QSize(336, 200) << QRect(0, 0, 336, 200);
}

void tst_PictureBox::fitsPictureWhole()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    PictureBox box;
    box.resize(336, 200);
    const QByteArray png = encoded(fourColours(picture), "PNG");
    box.setPicture(png);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // A large picture is decoded on a worker, and shows a moment later.
    QTRY_VERIFY2(box.showsPicture(), "the picture's frame");
    QCOMPARE(composite::FrameLayout::fittedRect(QSizeF(picture), box.size()), shown);
    QCOMPARE(box.picture(), png);

    const qreal ratio = box.devicePixelRatioF();
    const QImage image = box.grab().toImage();
    const auto at = [&](QPointF point) {
        return image.pixelColor((point * ratio).toPoint());
    };
    // Each quadrant shows, a little inside its corner of the shown rectangle.
    const QRectF inner = QRectF(shown).adjusted(3, 3, -3, -3);
    const QPointF corners[]
        = { inner.topLeft(), inner.topRight(), inner.bottomLeft(), inner.bottomRight() };
    for (int q = 0; q < 4; ++q)
        QVERIFY2(
            near(at(corners[q]), quadrantColours[q], 8),
            qPrintable(QStringLiteral("quadrant %1 shows %2").arg(q).arg(at(corners[q]).name())));
    // Outside it, the box's own background.
    if (shown.left() > 2)
        QCOMPARE(at({ 1, 100 }), box.palette().window().color());
    if (shown.top() > 2)
        QCOMPARE(at({ 168, 1 }), box.palette().window().color());
}

// An animation on a canvas of the largest size taken, whose first frame alone takes a debug build
// a fifth of a second to decode, plays on a worker: the window answers throughout.
void tst_PictureBox::largeAnimationPlaysAside()
{
    // Frames of the whole canvas in four colours at random: slow to decode.
    constexpr QSize canvas(2048, 2048);
    codec::GifEncoder encoder(canvas, -1);
    QList<QImage> frames;
    QRandomGenerator random(5);
    for (int i = 0; i < 2; ++i) {
        QImage frame(canvas, QImage::Format_RGB32);
        for (int y = 0; y < canvas.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = 0; x < canvas.width(); ++x)
                line[x] = quadrantColours[random.bounded(4)].rgb();
        }
        frames << frame;
        encoder.addToPalette(frame);
    }
    for (const QImage &frame : frames)
        QVERIFY(encoder.write(frame, 20));
    const QByteArray gif = encoder.finish();
    QCOMPARE(qint64(2048) * 2048, pictures::PictureCheck::MaxAnimationCanvasPixels);
    QCOMPARE(pictures::PictureCheck::of(gif).outcome, pictures::PictureCheck::Outcome::Showable);

    PictureBox box;
    box.resize(336, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const qint64 residentBefore = residentKiB();
    QElapsedTimer answered;
    answered.start();
    box.setPicture(gif);
    QVERIFY2(answered.elapsed() < 100, qPrintable(QString::number(answered.elapsed())));
    QTRY_VERIFY2_WITH_TIMEOUT(box.showsPicture(), "the first frame", 10000);
    QVERIFY(box.isAnimated());

    // The event loop turns at least every 100 ms while frames are decoded for a second.
    qint64 longest = 0;
    QElapsedTimer since;
    since.start();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longest = qMax(longest, since.restart()); });
    tick.start(5);
    QTest::qWait(1000);
    QVERIFY2(longest < 100, qPrintable(QStringLiteral("the window waited %1 ms").arg(longest)));
    qInfo("longest wait of the window while the animation played: %lld ms; resident memory "
          "%lld MiB before, %lld MiB while playing",
          longest, residentBefore / 1024, residentKiB() / 1024);
}

QTEST_MAIN(tst_PictureBox)
#include "tst_picturebox.moc"
