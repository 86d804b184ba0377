#include "caption/balloontip.h"
#include "platform/fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QRawFont>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using caption::BalloonTip;

namespace {

const QColor backdropColor(255, 0, 255);

// The pixels of the screen around a point, the balloon window included.
QImage screenAround(const QRect &area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage();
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
    m_backdrop.setGeometry(0, 0, 1000, 900);
    m_backdrop.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_backdrop));
}

void tst_BalloonTip::pointerOnScreen_data()
{
    QTest::addColumn<int>("placement");
    for (int placement = 0; placement < 12; ++placement)
        QTest::addRow("placement %d", placement) << placement;
}

void tst_BalloonTip::pointerOnScreen()
{
    QFETCH(int, placement);
    const QPoint tip(450, 400);
    BalloonTip balloon;
    balloon.setTailPlacement(placement);
    balloon.popUp(tip, QStringLiteral("气球里的字\r\nsecond line"));
    QVERIFY(QTest::qWaitForWindowExposed(&balloon));

    const QRect area(tip - QPoint(300, 300), QSize(601, 601));
    const QPoint tipInArea = tip - area.topLeft();
    QImage shot;
    QTRY_VERIFY((shot = screenAround(area)).pixelColor(tipInArea) == BalloonTip::outerRimColor());

    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != backdropColor)
                box |= QRect(x, y, 1, 1);

    // The tip lies on the named edge, in the named third of it; past the tip is backdrop.
    const int edge = placement / 3, end = placement % 3;
    const QPoint outward[] = { { 0, -1 }, { -1, 0 }, { 1, 0 }, { 0, 1 } };
    QCOMPARE(shot.pixelColor(tipInArea + outward[edge]), backdropColor);
    const int edgeLine[] = { box.top(), box.left(), box.right(), box.bottom() };
    QCOMPARE(edge == 0 || edge == 3 ? tipInArea.y() : tipInArea.x(), edgeLine[edge]);

    const bool horizontal = edge == 0 || edge == 3;
    const int from = horizontal ? box.left() : box.top();
    const int length = horizontal ? box.width() : box.height();
    const int along = (horizontal ? tipInArea.x() : tipInArea.y()) - from;
    QCOMPARE(along * 3 / length, end);
}

void tst_BalloonTip::chineseGlyphs()
{
    BalloonTip balloon;
    const QString caption = QStringLiteral("欢迎访问墨蝉工作室");
    balloon.popUp({ 300, 300 }, caption);
    const QTextDocument &document = balloon.document();
    const QList<QGlyphRun> runs = document.begin().layout()->lineAt(0).glyphRuns();
    QVERIFY(!runs.isEmpty());
    int glyphs = 0;
    for (const QGlyphRun &run : runs) {
        const QRawFont font = run.rawFont();
        QVERIFY2(font.familyName().contains(QLatin1String("UMing"), Qt::CaseInsensitive),
                 qPrintable(font.familyName()));
        QCOMPARE(qRound(font.pixelSize()), 12); // 9 pt on a 96 dpi screen
        for (quint32 index : run.glyphIndexes()) {
            QVERIFY(index != 0);
            ++glyphs;
        }
    }
    QCOMPARE(glyphs, caption.size());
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
