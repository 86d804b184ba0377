#include "platform/fonts.h"
#include "sticker/stickerpainter.h"
#include "sticker/stickersearch.h"
#include "support/colours.h"
#include "support/stickerfile.h"
#include "support/stickersources.h"

#include <QtTest>

using namespace sticker;

// What a sticker's painter draws besides the picture: every caption at the sticker's size, and
// the white edge around a transparent sticker's shape.
class tst_StickerPainter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::mapDesignFonts(); }
    void severalCaptions_data();
    void severalCaptions();
    void whiteEdge_data();
    void whiteEdge();
};

void tst_StickerPainter::severalCaptions_data()
{
    QTest::addColumn<QString>("chat");
    QTest::newRow("WhatsApp, 512 square") << QStringLiteral("whatsapp");
    QTest::newRow("Discord's emoji, 128 square") << QStringLiteral("discord-emoji");
    QTest::newRow("LINE, within 370 × 320") << QStringLiteral("line");
}

// A balloon and a white-edged text under it, both drawn at the sticker's own size.
void tst_StickerPainter::severalCaptions()
{
    QFETCH(QString, chat);
    const Target *target = targetNamed(chat);
    QVERIFY(target);
    const QSize picture(400, 300);
    QImage frame(picture, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(90, 140, 120));
    const QRect shown = composite::FrameLayout::fittedRect(QSizeF(picture), Box);
    const balloon::Caption text { QStringLiteral("再见"),
                                  0,
                                  QPoint(shown.center().x(), shown.bottom()),
                                  Box,
                                  balloon::CaptionStyle::BottomText,
                                  balloon::TextEdge::White };
    const StickerPainter painter(*target, picture, { aCaption, text });
    const QImage sticker = painter.paint(frame, 1.0).convertToFormat(QImage::Format_RGB32);
    QVERIFY(near(sticker.pixel(balloonFillOn(*target, picture, sticker.size())),
                 balloon::BalloonPainter::fillColor()));
    QRect onSticker = target->pictureRectFor(picture);
    if (target->canvas != Target::Canvas::Square)
        onSticker = sticker.rect();
    int black = 0, white = 0;
    for (int y = onSticker.bottom() - onSticker.height() / 3; y <= onSticker.bottom(); ++y)
        for (int x = onSticker.left(); x <= onSticker.right(); ++x) {
            const QColor c = sticker.pixelColor(x, y);
            black += near(c, Qt::black, 40);
            white += near(c, Qt::white, 40);
        }
    // Two bold characters across a third of the picture, edged.
    const int area = onSticker.width() * onSticker.height();
    QVERIFY2(
        black > area / 100 && white > area / 200,
        qPrintable(QStringLiteral("%1 black, %2 white of %3").arg(black).arg(white).arg(area)));
}

void tst_StickerPainter::whiteEdge_data()
{
    QTest::addColumn<QString>("chat");
    QTest::newRow("WhatsApp, WebP") << QStringLiteral("whatsapp");
    QTest::newRow("Telegram's video sticker, WebM") << QStringLiteral("telegram-video");
}

// With the white edge, every frame of a transparent animation has a white ring all round its
// shape, 3 % of the side wide, and stays clear outside it, within the chat's limit.
void tst_StickerPainter::whiteEdge()
{
    QFETCH(QString, chat);
    Target target = *targetNamed(chat);
    QVERIFY(target.whiteEdgeAdvised);
    target.whiteEdge = true;
    const std::atomic<bool> cancelled = false;
    const Sticker made = StickerSearch(target, {}, LongAnimation::SpeedUp)
                             .run(streamOf(movingDisc(6, 100)), cancelled);
    QVERIFY(made.ok);
    QVERIFY(made.bytes.size() <= target.maxBytes);
    const DecodedSticker read = DecodedSticker::of(made.bytes, made.format);
    QCOMPARE(read.images.size(), 6);
    const int edge = Target::whiteEdgeWidth(read.images.first().size());
    QVERIFY(edge >= 10);
    for (qsizetype i = 0; i < read.images.size(); ++i) {
        const QImage &frame = read.images[i];
        const auto opaque = [&frame](int x, int y) {
            return frame.rect().contains(x, y) && qAlpha(frame.pixel(x, y)) >= 128;
        };
        int rim = 0, whiteRim = 0, ring = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb c = frame.pixel(x, y);
                if (!opaque(x, y))
                    continue;
                const bool white = qRed(c) > 215 && qGreen(c) > 215 && qBlue(c) > 215;
                ring += white;
                // The shape's outer pixels are all the edge's.
                if (!opaque(x - 1, y) || !opaque(x + 1, y) || !opaque(x, y - 1)
                    || !opaque(x, y + 1)) {
                    ++rim;
                    whiteRim += white;
                }
            }
        const QString where = QStringLiteral("frame %1: %2 of %3 rim pixels white, %4 in all")
                                  .arg(i)
                                  .arg(whiteRim)
                                  .arg(rim)
                                  .arg(ring);
        QVERIFY2(rim > 0 && whiteRim >= rim * 95 / 100, qPrintable(where));
        // As wide as asked all along the rim: the ring's area is about its length times that.
        QVERIFY2(ring >= rim * edge / 2, qPrintable(where));
        // Clear outside it: the corners, and the picture's own background.
        for (const QPoint corner : { QPoint(2, 2), QPoint(frame.width() - 3, frame.height() - 3) })
            QCOMPARE(qAlpha(frame.pixel(corner)), 0);
    }
}

QTEST_MAIN(tst_StickerPainter)
#include "tst_stickerpainter.moc"
