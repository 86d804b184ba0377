#include "caption/balloontip.h"
#include "platform/fonts.h"
#include "platform/screencapture.h"
#include "support/desktop.h"
#include "tools/windowcontrol/windowcontrol.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

using balloon::TailPlacement;
using caption::BalloonTip;

namespace {

const QColor backdropColor(255, 0, 255);

// The pixels of the screen over an area of the backdrop (in its device pixels), the balloon
// window included.
QImage screenOver(const QWidget &backdrop, const QRect &area, const QWidget &balloon)
{
    return platform::captureScene({ uint32_t(backdrop.windowHandle()->winId()), area,
                                    uint32_t(balloon.windowHandle()->winId()) },
                                  1000)
        .image;
}

int lineCount(const QTextDocument &document)
{
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines += block.layout()->lineCount();
    return lines;
}

} // namespace

class tst_BalloonTip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pointerOnScreen_data();
    void pointerOnScreen();
    void pointerStaysUnderTip();
    void chineseGlyphs();
    void lineBreaksAndWrapping_data();
    void lineBreaksAndWrapping();

private:
    QWidget m_backdrop;
};

void tst_BalloonTip::initTestCase()
{
    platform::mapDesignFonts();
    // A plain window behind the balloon, so every pixel that is not the backdrop is balloon.
    m_backdrop.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette;
    palette.setColor(QPalette::Window, backdropColor);
    m_backdrop.setPalette(palette);
    m_backdrop.setAutoFillBackground(true);
    m_backdrop.setGeometry(0, 0, 600, 500);
    m_backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_backdrop));
    QVERIFY(Desktop::waitUntilPlaced(&m_backdrop));
}

void tst_BalloonTip::pointerOnScreen_data()
{
    QTest::addColumn<int>("value");
    for (int value = 0; value < 12; ++value)
        QTest::addRow("placement %d", value) << value;
}

void tst_BalloonTip::pointerOnScreen()
{
    QFETCH(int, value);
    const TailPlacement placement = TailPlacement::fromValue(value);
    const QPoint tip = Desktop::screenPoint(&m_backdrop, QPoint(300, 250));
    BalloonTip balloon;
    balloon.setTailPlacement(placement);
    balloon.popUp(tip, QStringLiteral("气球里的字\r\nsecond line"));
    QVERIFY(QTest::qWaitForWindowExposed(&balloon));

    // Everything in device pixels: the tip's point covers ratio × ratio of them, from tipAt.
    const qreal ratio = m_backdrop.devicePixelRatioF();
    const QRect area((QPointF(100, 50) * ratio).toPoint(), (QSizeF(401, 401) * ratio).toSize());
    const QPoint tipAt = (QPointF(300, 250) * ratio).toPoint() - area.topLeft();
    const int tipSpan = qCeil(ratio);
    // At a fractional ratio the tip may land one device pixel off its point.
    const int slack = ratio == qFloor(ratio) ? 0 : 1;
    QImage shot;
    const auto balloonAtTip = [&](const QImage &image) {
        for (int dy = -slack; dy < tipSpan + slack; ++dy)
            for (int dx = -slack; dx < tipSpan + slack; ++dx)
                if (image.pixelColor(tipAt + QPoint(dx, dy)) == BalloonTip::outerRimColor())
                    return true;
        return false;
    };
    QTRY_VERIFY(balloonAtTip(shot = screenOver(m_backdrop, area, balloon)));

    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != backdropColor)
                box |= QRect(x, y, 1, 1);

    // The balloon's outermost line on the named edge runs through the tip's point, and the tip
    // lies in the named third of that edge.
    const int edge = placement.edge(), end = placement.end();
    const bool horizontal = placement.onHorizontalEdge();
    const int edgeLine[] = { box.top(), box.left(), box.right(), box.bottom() };
    const int tipAcross = horizontal ? tipAt.y() : tipAt.x();
    QVERIFY2(
        edgeLine[edge] >= tipAcross - slack && edgeLine[edge] < tipAcross + tipSpan + slack,
        qPrintable(QStringLiteral("edge at %1, tip at %2").arg(edgeLine[edge]).arg(tipAcross)));
    const int from = horizontal ? box.left() : box.top();
    const int length = horizontal ? box.width() : box.height();
    const int along = (horizontal ? tipAt.x() : tipAt.y()) - from;
    QCOMPARE(along * 3 / length, end);

    // A placement chosen while the balloon is up shows only at the next pop-up.
    balloon.setTailPlacement(TailPlacement::fromValue(value + 4));
    balloon.repaint();
    QTRY_COMPARE(screenOver(m_backdrop, area, balloon), shot);
}

// A balloon popped up at the pointer leaves the pointer over the window under its tip (a
// crossing into it would cost the toolkit round trips before the balloon is drawn); over its
// body the balloon takes the pointer, so that a click there closes it.
void tst_BalloonTip::pointerStaysUnderTip()
{
    if (Desktop::isRootlessXwayland())
        QSKIP("rootless Xwayland under a seatless compositor crashes when the pointer is moved");
    const QPoint tip = Desktop::screenPoint(&m_backdrop, QPoint(300, 250));
    QCursor::setPos(tip);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), tip, 5000);
    BalloonTip balloon;
    balloon.popUp(tip, QStringLiteral("气球里的字"));
    QVERIFY(QTest::qWaitForWindowExposed(&balloon));
    const uint32_t balloonWindow = uint32_t(balloon.windowHandle()->winId());
    const tools::WindowControl windows;
    QVERIFY(windows.underPointer().has_value());
    QVERIFY(*windows.underPointer() != balloonWindow);

    const QPoint body = tip - balloon.shape().tip() + balloon.shape().bodyRect().center();
    QCursor::setPos(body);
    QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), body, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(windows.underPointer(), std::optional(balloonWindow), 5000);
    // And the tip again, after the pointer was in the balloon.
    QCursor::setPos(tip);
    QTRY_VERIFY_WITH_TIMEOUT(windows.underPointer() != std::optional(balloonWindow), 5000);
}

// Chinese in the Song face, Latin letters and digits in a sans face drawn for the screen, all
// with real glyphs at 9 points.
void tst_BalloonTip::chineseGlyphs()
{
    BalloonTip balloon;
    const QString caption = QStringLiteral("欢迎OK访问42墨蝉工作室");
    balloon.popUp({ 300, 300 }, caption);
    const QTextDocument &document = balloon.document();
    const QList<QGlyphRun> runs = document.begin().layout()->lineAt(0).glyphRuns();
    QVERIFY(!runs.isEmpty());
    QHash<QString, int> glyphsByFace;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        const QString face = font.familyName().contains(QLatin1String("UMing"), Qt::CaseInsensitive)
            ? QStringLiteral("song")
            : font.familyName().toLower();
        QCOMPARE(qRound(font.pixelSize()), 12); // 9 pt on a 96 dpi screen
        for (quint32 index : run.glyphIndexes()) {
            QVERIFY(index != 0);
            ++glyphsByFace[face];
        }
    }
    QCOMPARE(glyphsByFace.value(QStringLiteral("song")), 9);
    QCOMPARE(glyphsByFace.value(QStringLiteral("dejavu sans")), 4);
    QCOMPARE(glyphsByFace.size(), 2);
}

void tst_BalloonTip::lineBreaksAndWrapping_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("lines");
    QTest::newRow("CR LF") << QStringLiteral("第一行\r\n第二行") << 2;
    QTest::newRow("LF") << QStringLiteral("第一行\n第二行\n第三行") << 3;
    QTest::newRow("empty") << QString() << 1;
    QTest::newRow("long Chinese") << QString(60, QChar(0x597D)) << 3;
    QTest::newRow("long address") << QStringLiteral("http://") + QString(80, QLatin1Char('w')) << 3;
}

void tst_BalloonTip::lineBreaksAndWrapping()
{
    QFETCH(QString, caption);
    QFETCH(int, lines);
    BalloonTip balloon;
    balloon.popUp({ 300, 300 }, caption);
    QVERIFY(lineCount(balloon.document()) >= lines);
    if (lines == 1 || caption.contains(QLatin1Char('\n')))
        QCOMPARE(lineCount(balloon.document()), lines);
    QVERIFY(balloon.document().size().width() <= BalloonTip::MaxTextWidth);
    QCOMPARE(balloon.text(), caption);
}

QTEST_MAIN(tst_BalloonTip)
#include "tst_balloontip.moc"
