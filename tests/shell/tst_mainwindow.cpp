/*
 * Checks the editor's main window as it stands after opening: its title, size and place, the
 * geometry and stacking of its controls, the starting text and picture, and the Tab order. The
 * tests share one fixture and so one window, and initTestCase waits for it to be exposed before
 * anything is measured. Controls are looked up by object name. Only the last test acts on the
 * window, by moving the focus.
 */
#include "caption/balloontip.h"
#include "pictures/picturebox.h"
#include "platform/fileio.h"
#include "shell/studio.h"
#include "support/editorfixture.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class tst_MainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void window();
    void controls_data();
    void controls();
    void startingContent();
    void frameLiesBehindControls();
    void tabLeavesCaptionBox();

private:
    EditorFixture m_editor;
    // Taken from m_editor, so it must stay declared after it: members are initialised in
    // declaration order.
    shell::MainWindow *m_window = &m_editor.window();
};

void tst_MainWindow::initTestCase()
{
    QVERIFY(m_editor.waitForExposed());
}

void tst_MainWindow::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("墨蝉表情编辑器"));
    QCOMPARE(m_window->size(), QSize(352, 416));
    QCOMPARE(m_window->pos(), QPoint(50, 50));
    // Set once the first frame is on the screen.
    QTRY_COMPARE(m_window->windowIcon().availableSizes(),
                 (QList<QSize> { { 16, 16 }, { 24, 24 }, { 32, 32 } }));
}

void tst_MainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("caption");

    const auto row = [](const char *name, const char *kind, const char *parent, QRect rect,
                        const char *caption = "") {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(kind)
                            << QString::fromUtf8(parent) << rect << QString::fromUtf8(caption);
    };
    row("分组框1", "QGroupBox", "", { 8, 8, 336, 192 });
    row("编辑框3", "QPlainTextEdit", "", { 16, 24, 320, 104 });
    row("按钮1", "QPushButton", "", { 16, 136, 80, 24 }, "添加信息");
    row("按钮2", "QPushButton", "", { 96, 136, 80, 24 }, "导入图片");
    row("按钮3", "QPushButton", "", { 176, 136, 80, 24 }, "保存图片");
    // A rect is relative to the parent: inside 分组框1, itself at (8, 8), this (248, 128) is (256,
    // 136) in the window, which continues the row of 80-wide buttons at 16, 96 and 176.
    row("按钮4", "QPushButton", "分组框1", { 248, 128, 80, 24 }, "使用帮助");
    row("按钮5", "QPushButton", "", { 16, 165, 40, 24 }, "上左");
    row("按钮6", "QPushButton", "", { 56, 165, 40, 24 }, "下左");
    row("按钮8", "QPushButton", "", { 96, 165, 40, 24 }, "上右");
    row("按钮7", "QPushButton", "", { 136, 165, 40, 24 }, "左上");
    row("按钮12", "QPushButton", "", { 176, 165, 40, 24 }, "下右");
    row("按钮11", "QPushButton", "", { 216, 165, 40, 24 }, "左下");
    row("按钮10", "QPushButton", "", { 256, 165, 40, 24 }, "右上");
    row("按钮9", "QPushButton", "", { 296, 165, 40, 24 }, "右下");
    row("图片框1", "pictures::PictureBox", "", { 8, 208, 336, 200 });
    row("图片框2", "pictures::PictureBox", "图片框1", { 0, 0, 336, 200 });
}

void tst_MainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QFETCH(QString, caption);

    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    // inherits() compares class names with their namespace, hence "pictures::PictureBox" in the
    // table, and also accepts subclasses.
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), rect);
    QVERIFY(widget->isVisible());
    if (auto *button = qobject_cast<QPushButton *>(widget))
        QCOMPARE(button->text(), caption);
}

void tst_MainWindow::startingContent()
{
    auto *edit = m_window->findChild<QPlainTextEdit *>(QStringLiteral("编辑框3"));
    QCOMPARE(edit->toPlainText(),
             QStringLiteral("欢迎访问 - 墨蝉工作室\n网站地址: ") + studio::webHost());

    const QByteArray sample = platform::readWholeFile(QStringLiteral(":/assets/sample.bmp"));
    // An empty read would equal an empty picture, so size and signature are checked before the
    // boxes are compared with it.
    QCOMPARE(sample.size(), 219702);
    QVERIFY(sample.startsWith("BM"));
    for (const char *name : { "图片框1", "图片框2" })
        QCOMPARE(m_window->findChild<pictures::PictureBox *>(QString::fromUtf8(name))->picture(),
                 sample);

    auto *balloon = m_window->findChild<caption::BalloonTip *>(QStringLiteral("气球提示框1"));
    QVERIFY(balloon);
    QVERIFY(!balloon->isVisible());
    // The placement in force from the start shows as a pressed button.
    QVERIFY(m_window->findChild<QPushButton *>(QStringLiteral("按钮12"))->isChecked());
}

// 分组框1 covers the area of these controls without being their parent, so only the stacking order
// keeps it from taking their clicks.
void tst_MainWindow::frameLiesBehindControls()
{
    for (const char *name : { "编辑框3", "按钮1", "按钮5", "按钮9" }) {
        auto *control = m_window->findChild<QWidget *>(QString::fromUtf8(name));
        // geometry() is in the parent's coordinates, so this works only for direct children of the
        // window; 编辑框3 at (16, 24), 320 by 104, gives (175, 75).
        const QPoint centre = control->geometry().center();
        QWidget *hit = m_window->childAt(centre);
        // childAt() returns the innermost widget, which for the text box is its viewport, hence
        // the ancestor test.
        QVERIFY2(hit == control || control->isAncestorOf(hit), name);
    }
}

void tst_MainWindow::tabLeavesCaptionBox()
{
    auto *edit = m_window->findChild<QPlainTextEdit *>(QStringLiteral("编辑框3"));
    m_window->activateWindow();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // Kept to show at the end that no Tab was typed into the text.
    const QString caption = edit->toPlainText();

    // Tab goes through the controls as they are laid out, and back with Shift+Tab.
    const QStringList order { "按钮1", "按钮2", "按钮3",  "按钮4",  "按钮5",  "按钮6",
                              "按钮8", "按钮7", "按钮12", "按钮11", "按钮10", "按钮9" };
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), name);
    }
    // The focus is now on 按钮9, index 11 of 12, so the way back starts at index 10, and -1 stands
    // for the text box where the walk began.
    for (int i = order.size() - 2; i >= -1; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(),
                 i >= 0 ? order[i] : QStringLiteral("编辑框3"));
    }
    QCOMPARE(edit->toPlainText(), caption);
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
