/*
 * Draws the same group box under platform::GroupBoxStyle and under the application's current
 * style, and requires the two images to be equal pixel for pixel.
 */
#include "platform/groupboxstyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

// A group box looks under the program's style as under the desktop's own, with a title or
// without, checkable or not, at every pixel ratio.
class tst_GroupBoxStyle : public QObject
{
    Q_OBJECT
private slots:
    void looksAsTheDesktopStyle_data();
    void looksAsTheDesktopStyle();
};

void tst_GroupBoxStyle::looksAsTheDesktopStyle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("no title") << QString() << false << 1.0;
    QTest::newRow("no title, ratio 2") << QString() << false << 2.0;
    QTest::newRow("a title") << QStringLiteral("文字样式") << false << 1.0;
    QTest::newRow("checkable") << QString() << true << 1.5;
}

void tst_GroupBoxStyle::looksAsTheDesktopStyle()
{
    QFETCH(QString, title);
    QFETCH(bool, checkable);
    QFETCH(qreal, ratio);
    const auto drawn = [&](QStyle *style) {
        QGroupBox box(title);
        box.setCheckable(checkable);
        box.setStyle(style);
        box.resize(336, 192);
        // Sized in device pixels: 336 × 192 at ratio 1.5 gives 504 × 288. The ratio set next lets
        // the box still paint in logical units.
        QImage image((QSizeF(box.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels; unfilled, the places the box leaves unpainted could
        // differ by chance.
        image.fill(Qt::transparent);
        box.render(&image);
        return image;
    };
    QStyle *desktop = QApplication::style();
    platform::GroupBoxStyle program;
    // With different base styles, a difference between the images would say nothing about
    // GroupBoxStyle itself.
    QCOMPARE(program.baseStyle()->name(), desktop->name());
    QCOMPARE(drawn(&program), drawn(desktop));
}

QTEST_MAIN(tst_GroupBoxStyle)
#include "tst_groupboxstyle.moc"
