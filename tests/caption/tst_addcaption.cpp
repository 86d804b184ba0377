/*
 * Drives the editor window with real clicks and presses and follows a caption from the balloon on
 * screen to the composite the document stores. The button puts the balloon at a fixed point and a
 * press on the picture puts it at the pointer; the cover hides meanwhile and returns with the
 * composite. The composite arrives later through the document's signals, so tests set up their
 * spies before the action and then wait. Further tests cover a capture that fails and a window
 * that closes while captures are running.
 */
#include "caption/balloontip.h"
#include "document/picturedocument.h"
#include "pictures/picturebox.h"
#include "platform/fonts.h"
#include "platform/screencapture.h"
#include "shell/mainwindow.h"
#include "support/colours.h"
#include "support/desktop.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

using caption::BalloonTip;
using pictures::PictureBox;

class tst_AddCaption : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addCaption_data();
    void addCaption();
    void placementButtonOnlyStores_data();
    void placementButtonOnlyStores();
    void pressOnUncoveredPictureStartsCaption();
    void captionRightAfterImport();
    void failedCaptureKeepsPicture();
    void closingWithWorkersInFlight();

private:
    // Built anew for each test, so that captions, the tail placement and a replaced screen reader
    // do not carry over to the next one.
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_AddCaption::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_AddCaption::cleanup()
{
    m_editor.reset();
}

void tst_AddCaption::addCaption_data()
{
    QTest::addColumn<bool>("atPointer");
    QTest::addColumn<bool>("editCaption");
    QTest::addColumn<QString>("caption");

    const QString welcome = QStringLiteral("欢迎访问 - 墨蝉工作室\n网站地址: www.mochan-studio.cn");
    const QString typed = QStringLiteral("今天好开心\n第二行");
    QTest::newRow("fixed point, welcome text") << false << false << welcome;
    QTest::newRow("fixed point, empty") << false << true << QString();
    QTest::newRow("fixed point, typed") << false << true << typed;
    QTest::newRow("pointer, welcome text") << true << false << welcome;
    QTest::newRow("pointer, empty") << true << true << QString();
    QTest::newRow("pointer, typed") << true << true << typed;
}

void tst_AddCaption::addCaption()
{
    QFETCH(bool, atPointer);
    QFETCH(bool, editCaption);
    QFETCH(QString, caption);

    // The welcome rows leave the text box alone, so they also check the text the window starts
    // with.
    if (editCaption)
        m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(caption);
    auto *cover = m_editor->control<PictureBox>("图片框2");
    auto *balloon = m_editor->control<BalloonTip>("气球提示框1");

    // Where the button puts the tip, in screen coordinates, whatever the pointer's position.
    QPoint expectedTip(500, 500);
    if (atPointer) {
        // The balloon goes where the pointer is, not where the press event says.
        expectedTip = Desktop::screenPoint(cover, QPoint(200, 120));
        Desktop::movePointer(m_editor->composer(), expectedTip);
        // The press event names (20, 30) while the pointer is at (200, 120) on the cover; a
        // balloon placed by the event's position would miss expectedTip.
        QTest::mousePress(cover, Qt::LeftButton, {}, QPoint(20, 30));
    } else {
        // Parked far from (500, 500), the pointer cannot be mistaken for the source of the fixed
        // point. Rootless Xwayland skips this step.
        if (!Desktop::isRootlessXwayland())
            Desktop::movePointer(m_editor->composer(), QPoint(30, 30));
        QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    }

    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->text(), caption);
    QCOMPARE(balloon->tipPosition(), expectedTip);
    // Checks where the widget really lies, not just the position it reports: its top left corner
    // plus the tip's offset within the shape.
    QCOMPARE(balloon->geometry().topLeft() + balloon->shape().tip(), expectedTip);
    QVERIFY(!cover->isVisible());
}

void tst_AddCaption::placementButtonOnlyStores_data()
{
    // The window's design: which button sets which number.
    QTest::addColumn<QString>("button");
    // The buttons cover eight values from 0 to 11; 1, 4, 7 and 10 have no row here.
    QTest::addColumn<int>("placement");
    QTest::newRow("上左") << QStringLiteral("按钮5") << 0;
    QTest::newRow("上右") << QStringLiteral("按钮8") << 2;
    QTest::newRow("左上") << QStringLiteral("按钮7") << 3;
    QTest::newRow("左下") << QStringLiteral("按钮11") << 5;
    QTest::newRow("右上") << QStringLiteral("按钮10") << 6;
    QTest::newRow("右下") << QStringLiteral("按钮9") << 8;
    QTest::newRow("下左") << QStringLiteral("按钮6") << 9;
    QTest::newRow("下右") << QStringLiteral("按钮12") << 11;
}

void tst_AddCaption::placementButtonOnlyStores()
{
    QFETCH(QString, button);
    QFETCH(int, placement);
    auto *balloon = m_editor->control<BalloonTip>("气球提示框1");
    // Starts from another placement, such as 1 before the button for 0, so that the comparison
    // below passes only if the click changed it.
    balloon->setTailPlacement(balloon::TailPlacement::fromValue(placement + 1));
    QTest::mouseClick(m_editor->window().findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(balloon->tailPlacement().value(), placement);
    // The button of the placement in force, and only it, looks pressed.
    QStringList pressed;
    // Goes through every push button in the window, so a former choice left checked would show up
    // as a second name.
    for (QPushButton *b : m_editor->window().findChildren<QPushButton *>())
        if (b->isChecked())
            pressed << b->objectName();
    QCOMPARE(pressed, QStringList { button });
    QVERIFY(!balloon->isVisible());
    QVERIFY(m_editor->control("图片框2")->isVisible());
    // Choosing a placement neither shows the balloon nor makes a composite; it only takes effect
    // with a later caption.
    QVERIFY(!m_editor->document().probe().composite);
}

// While a caption is being made the cover is hidden; a press on the picture under it starts a
// caption at the pointer all the same.
void tst_AddCaption::pressOnUncoveredPictureStartsCaption()
{
    auto *cover = m_editor->control<PictureBox>("图片框2");
    auto *picture = m_editor->control<PictureBox>("图片框1");
    // Set up before the press, so that the signal cannot come before anyone counts it.
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    cover->hide();
    const QPoint pointer = Desktop::screenPoint(picture, QPoint(100, 100));
    Desktop::movePointer(m_editor->composer(), pointer);
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(100, 100));
    auto *balloon = m_editor->control<BalloonTip>("气球提示框1");
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->tipPosition(), pointer);
    QVERIFY2(shown.wait(10000), "the composite of the press");
    QVERIFY(cover->isVisible());
}

// A picture too large to decode on the GUI thread shows a moment after it is imported: a caption
// added at once waits for it, and holds it.
void tst_AddCaption::captionRightAfterImport()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    image.fill(QColor(20, 120, 40));
    // Guards the premise of the test: 1600 × 1200 is 1,920,000 pixels, which must exceed the
    // bound, or the picture would be decoded at once and there would be nothing to wait for.
    QVERIFY(qint64(image.width()) * image.height() > PictureBox::MaxDecodedHere);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("大图.png"));
    QVERIFY(writeBytes(path, encoded(image, "PNG")));
    QSignalSpy imported(&m_editor->document(), &document::PictureDocument::pictureChanged);
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    m_editor->window().open(path);
    QVERIFY2(imported.wait(10000), "the picture read and checked");
    // Clicked as soon as the import is reported, without waiting for the picture to appear on its
    // box.
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QVERIFY2(shown.wait(10000), "the composite");
    const QImage composite = QImage::fromData(m_editor->document().probe().composite.value());
    const qreal ratio = m_editor->window().devicePixelRatioF();
    // The composite is in device pixels, so the point is scaled by the window's ratio: at 1.5,
    // (60, 60) becomes (90, 90). The picture is one flat colour, so its pixel (0, 0) stands for
    // all of it.
    QVERIFY2(
        near(composite.pixelColor((QPointF(60, 60) * ratio).toPoint()), image.pixelColor(0, 0)),
        "the imported picture in the composite");
}

void tst_AddCaption::failedCaptureKeepsPicture()
{
    auto *composer = m_editor->window().findChild<caption::CaptionComposer *>();
    auto *cover = m_editor->control<PictureBox>("图片框2");
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    QSignalSpy failed(&m_editor->document(), &document::PictureDocument::captureFailed);
    // A first caption that succeeds gives the test a composite to lose.
    m_editor->pressOnPicture({ 200, 100 });
    QTRY_COMPARE(shown.size(), 1);
    const QByteArray before = cover->picture();

    // From here on each capture returns an empty area, which the document reports as failed.
    composer->setScreenReader(
        [](const platform::CaptureScene &) { return platform::CapturedArea(); });
    // Has to exist before the press that brings up the warning.
    const MessageBoxWatcher watcher;
    m_editor->pressOnPicture({ 100, 100 });
    QTRY_COMPARE(failed.size(), 1);
    QTRY_COMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().first().icon, QMessageBox::Warning);
    QCOMPARE(watcher.seen().first().title, QStringLiteral("墨蝉QQ表情编辑器"));
    QVERIFY(cover->isVisible());
    QCOMPARE(cover->picture(), before);
    // The cover and the document each hold the composite's bytes; both must still be those of the
    // first caption.
    QCOMPARE(m_editor->document().probe().composite.value(), before);
    // Still the one signal from the first caption: the failure announced no composite.
    QCOMPARE(shown.size(), 1);
}

void tst_AddCaption::closingWithWorkersInFlight()
{
    for (int round = 0; round < 20; ++round) {
        // Shared with the reader, which holds its own reference, so the counter lives as long as a
        // worker may still use it. Atomic because workers raise it while this thread polls it.
        auto started = std::make_shared<std::atomic<int>>(0);
        m_editor->composer()->setScreenReader([started](const platform::CaptureScene &scene) {
            ++*started;
            // Still the real capture, with its usual time limit; the reader only adds the count.
            return platform::captureScene(scene, caption::CaptionComposer::MaxScreenWaitMs);
        });
        QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
        // Three captions in a row, none waiting for the one before, so the window closes with
        // captures at different stages. The press moves one pixel each round.
        m_editor->pressOnPicture({ 100 + round, 100 });
        QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
        // Every other round, a worker has started before the window goes.
        if (round % 2)
            QTRY_VERIFY2_WITH_TIMEOUT(*started > 0, "a capture started as the window goes", 10000);
        // As at exit: the exit hook runs, then the window goes, after its running workers.
        m_editor->exit();
        // No composite may have been stored by a capture that was overtaken by the exit.
        QVERIFY(!m_editor->document().probe().composite);
        // The exited editor is replaced by a new one for the next round; after the last round,
        // cleanup() disposes of it.
        init();
    }
}

QTEST_MAIN(tst_AddCaption)
#include "tst_addcaption.moc"
