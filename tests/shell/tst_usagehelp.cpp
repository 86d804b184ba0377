/*
 * Clicks the help button and checks the one message box it opens: title, text, icon, buttons, and
 * that it is modal. The watcher has to exist before the click, because its callback acts while the
 * box is up; its record is read once the click has returned.
 */
#include "caption/balloontip.h"
#include "support/editorfixture.h"
#include "support/messageboxwatcher.h"

#include <QPushButton>
#include <QTest>

class tst_UsageHelp : public QObject
{
    Q_OBJECT
private slots:
    void showsModalHelp();
};

void tst_UsageHelp::showsModalHelp()
{
    EditorFixture editor;
    QVERIFY(editor.waitForExposed());
    QWidget &window = editor.window();
    auto *balloon = editor.control<caption::BalloonTip>("气球提示框1");
    const balloon::TailPlacement placement = balloon->tailPlacement();
    auto *placementButton = editor.control<QPushButton>("按钮5");

    // The click goes to the window handle, not the button, so that it passes through Qt's window
    // event handling, where modal blocking applies; its position is therefore mapped to the
    // window.
    const MessageBoxWatcher watcher([&](QMessageBox *) {
        // The window behind a modal box takes no clicks.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          placementButton->mapTo(&window, placementButton->rect().center()));
    });
    QTest::mouseClick(editor.control<QPushButton>("按钮4"), Qt::LeftButton);

    QCOMPARE(watcher.seen().size(), 1);
    const MessageBoxWatcher::Seen &box = watcher.seen().first();
    QCOMPARE(box.title, QStringLiteral("墨蝉QQ表情编辑器使用帮助:"));
    QCOMPARE(box.text,
             QStringLiteral("1.首先导入一张原始图片,点击添加信息\n\n"
                            "2.移动信息位置:使用鼠标左键在图片区域\n\n"
                            "3.点击即可移动方位满意后可以保存为新图片\n\n"
                            "4.导出表情(图片右键菜单或 Ctrl+E):做成微信、QQ、Telegram、WhatsApp、"
                            "Discord、Signal、Slack、iMessage、LINE 各自收的表情\n\n"
                            "网站主页: http://www.mochan-studio.cn/   |   qq: 800012345\n"));
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // 按钮5 is not the button checked at the start, so a click that got through would show here as
    // another placement.
    QVERIFY(balloon->tailPlacement() == placement);
}

QTEST_MAIN(tst_UsageHelp)
#include "tst_usagehelp.moc"
