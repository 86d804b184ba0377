#include "balloon/balloonshape.h"
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "document/picturedocument.h"
#include "pictures/picturebox.h"
#include "platform/fonts.h"
#include "platform/screencapture.h"
#include "platform/xconnection.h"
#include "shell/mainwindow.h"
#include "support/balloonpoints.h"
#include "support/cpuload.h"
#include "support/desktop.h"
#include "support/editorfixture.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>
using balloon::BalloonShape;
using balloon::TailPlacement;
using caption::BalloonTip;
using caption::CaptionComposer;
using pictures::PictureBox;

class tst_Capture : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void compositeShowsBalloon_data();
    void compositeShowsBalloon();
    void balloonKeptInsidePicture_data();
    void balloonKeptInsidePicture();
    void everyCaptureUnderLoad();
    void twoQuickCaptions();
    void screenAndRenderingAgree();
    void windowOverPicture();
    void partlyOffScreen();
    void captionWithoutX();

private:
    // Presses on the picture at a point of the picture box, as a user would.
    void pressOnPicture(QPoint at) { m_editor->pressOnPicture(at); }
    // Checks the composite against the balloon's pointer at tip, and the sample away from it.
    bool compositeShowsBalloonAt(QPoint tip, TailPlacement placement, QString *why) const;
    // Whether the cover shows the composite on screen, pixel for pixel.
    bool coverShowsComposite() const;
    qreal ratio() const { return m_editor->window().devicePixelRatioF(); }
    // Where the balloon's pointer sat at its last pop-up: it turns where it would leave the
    // picture.
    TailPlacement shownPlacement() const
    {
        return m_editor->control<BalloonTip>("气球提示框1")->shownPlacement();
    }
    // A point of the picture box in the composite's device pixels.
    QPoint device(QPoint at) const { return (QPointF(at) * ratio()).toPoint(); }

    std::unique_ptr<EditorFixture> m_editor;
    QImage m_sample; // the sample picture as the picture box shows it, in device pixels
};

void tst_Capture::initTestCase()
{
    EditorFixture editor;
    QVERIFY(editor.waitForExposed());
    m_sample = editor.control("图片框1")->grab().toImage();
}

void tst_Capture::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_Capture::cleanup()
{
    m_editor.reset();
}

bool tst_Capture::compositeShowsBalloonAt(QPoint tip, TailPlacement placement, QString *why) const
{
    const auto stored = m_editor->document().probe().composite;
    if (!stored) {
        *why = QStringLiteral("no composite");
        return false;
    }
    const QImage shot = QImage::fromData(*stored, "JPG");
    if (shot.size() != (QSizeF(336, 200) * ratio()).toSize()) {
        *why = QStringLiteral("composite is not a JPEG of the picture box in device pixels");
        return false;
    }
    // The pointer is filled up to near its tip, and just past the tip the picture shows.
    const QColor inPointer = shot.pixelColor(device(tip + insidePointer(placement)));
    const QPoint pastTip = tip - placement.inward() * 4;
    if (!near(inPointer, BalloonTip::fillColor())
        || !near(shot.pixelColor(device(pastTip)), m_sample.pixelColor(device(pastTip)))) {
        *why = QStringLiteral("no balloon: %1 in the pointer, %2 past its tip")
                   .arg(inPointer.name(), shot.pixelColor(device(pastTip)).name());
        return false;
    }
    // The whole body is there, far from the pointer too: each corner of it on the picture.
    // Where the balloon lay on the picture, from its tip: a Wayland compositor may have moved
    // the window since.
    auto *balloonTip = m_editor->control<BalloonTip>("气球提示框1");
    const QRect balloon(tip - balloonTip->shape().tip(), balloonTip->size());
    const QRect body
        = balloonTip->shape().bodyRect().translated(balloon.topLeft()).adjusted(6, 6, -6, -6);
    for (QPoint corner :
         { body.topLeft(), body.topRight(), body.bottomLeft(), body.bottomRight() }) {
        if (QRect(2, 2, 332, 196).contains(corner)
            && !near(shot.pixelColor(device(corner)), BalloonTip::fillColor())) {
            *why = QStringLiteral("balloon body cut off at %1,%2").arg(corner.x()).arg(corner.y());
            return false;
        }
    }
    // Away from the balloon the picture is the sample as the box shows it.
    for (QPoint away : { QPoint(4, 4), QPoint(331, 4), QPoint(4, 195), QPoint(331, 195) }) {
        if (balloon.adjusted(-8, -8, 8, 8).contains(away))
            continue;
        if (!near(shot.pixelColor(device(away)), m_sample.pixelColor(device(away)))) {
            *why = QStringLiteral("picture differs from the sample at %1,%2")
                       .arg(away.x())
                       .arg(away.y());
            return false;
        }
    }
    return true;
}

bool tst_Capture::coverShowsComposite() const
{
    // The window's own pixels: what the screen shows of it once the screen has caught up.
    const platform::CaptureScene scene = platform::sceneOf(m_editor->control("图片框2"), nullptr);
    const platform::XConnection x;
    const QImage shown = x.read(scene.window, scene.area);
    const QImage composite
        = QImage::fromData(m_editor->document().probe().composite.value_or(QByteArray()), "JPG")
              .convertToFormat(QImage::Format_RGB32);
    return !shown.isNull() && shown == composite;
}

void tst_Capture::compositeShowsBalloon_data()
{
    QTest::addColumn<int>("index"); // of the placement button
    for (int i = 0; i < int(std::size(balloon::placementButtons)); ++i)
        QTest::newRow(balloon::placementButtons[i].caption) << i;
}

void tst_Capture::compositeShowsBalloon()
{
    QFETCH(int, index);
    const balloon::PlacementButton &button = balloon::placementButtons[index];
    const TailPlacement placement = button.placement;
    const QPoint at = pressPoint(placement);
    auto *cover = m_editor->control<PictureBox>("图片框2");
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);

    QTest::mouseClick(m_editor->control<QPushButton>(button.name), Qt::LeftButton);
    pressOnPicture(at);
    QVERIFY(!cover->isVisible());
    QTRY_COMPARE(shown.size(), 1);

    QVERIFY(cover->isVisible());
    QCOMPARE(cover->picture(), m_editor->document().probe().composite.value());
    QString why;
    QVERIFY2(compositeShowsBalloonAt(at, placement, &why), qPrintable(why));
    // The cover shows the balloon now, so the balloon window has gone.
    QVERIFY(!m_editor->control("气球提示框1")->isVisible());
    QTRY_VERIFY(coverShowsComposite());
    QCOMPARE(m_editor->document().probe().releases, 0);
}

void tst_Capture::balloonKeptInsidePicture_data()
{
    QTest::addColumn<QPoint>("at"); // a press near an edge or a corner of the picture
    for (const int y : { 12, 100, 187 })
        for (const int x : { 12, 168, 323 })
            if (x != 168 || y != 100)
                QTest::addRow("%d,%d", x, y) << QPoint(x, y);
}

// Near any edge the balloon turns to stay whole on the picture, its tip at the press, whatever
// the placement chosen: the composite holds the whole caption the screen showed.
void tst_Capture::balloonKeptInsidePicture()
{
    QFETCH(QPoint, at);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("好的OK"));
    auto *composer = m_editor->composer();
    auto *picture = m_editor->control<PictureBox>("图片框1");
    auto *balloon = m_editor->control<BalloonTip>("气球提示框1");
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    for (const balloon::PlacementButton &button : balloon::placementButtons) {
        QTest::mouseClick(m_editor->control<QPushButton>(button.name), Qt::LeftButton);
        pressOnPicture(at);
        QVERIFY2(shown.wait(10000), "the composite of a press near the edge");
        const QString where = QStringLiteral("%1 at %2,%3")
                                  .arg(QString::fromUtf8(button.caption))
                                  .arg(at.x())
                                  .arg(at.y());
        // On the picture, as the caption has it: a Wayland compositor may move the window.
        const QPoint tip = m_editor->document().captions().last().tip;
        QCOMPARE(tip, at);
        const BalloonShape outline = balloon->shape();
        const QRegion outside
            = outline.region().translated(tip - outline.tip()) - QRect(QPoint(), picture->size());
        QVERIFY2(outside.isEmpty(),
                 qPrintable(where + QStringLiteral(": balloon off the picture")));
        QString why;
        QVERIFY2(compositeShowsBalloonAt(at, balloon->shownPlacement(), &why),
                 qPrintable(where + QStringLiteral(": ") + why));
    }
}

void tst_Capture::everyCaptureUnderLoad()
{
    if (!qEnvironmentVariableIsSet("MOCHAN_LOAD_DRILL"))
        QSKIP("a drill: runs as tst_capture_load");
    auto *composer = m_editor->window().findChild<CaptionComposer *>();
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    const int buttons = int(std::size(balloon::placementButtons));

    const CpuLoad load;
    int misses = 0;
    QStringList reasons;
    for (int i = 0; i < 500; ++i) {
        const balloon::PlacementButton &button = balloon::placementButtons[i % buttons];
        const QPoint at = pressPoint(button.placement);
        QTest::mouseClick(m_editor->control<QPushButton>(button.name), Qt::LeftButton);
        pressOnPicture(at);
        QVERIFY(shown.size() > i || shown.wait(10000));
        QString why;
        if (!compositeShowsBalloonAt(at, button.placement, &why)) {
            ++misses;
            reasons << why;
        }
    }
    QVERIFY2(misses == 0,
             qPrintable(QStringLiteral("%1 of 500 captures missed the balloon: %2")
                            .arg(misses)
                            .arg(reasons.join(QLatin1String("; ")))));
    QCOMPARE(m_editor->document().probe().releases, 499);
}

void tst_Capture::twoQuickCaptions()
{
    auto *composer = m_editor->window().findChild<CaptionComposer *>();
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    auto *cover = m_editor->control<PictureBox>("图片框2");
    // The pointer is in place first, so nothing waits between the two captions.
    Desktop::movePointer(composer, cover, { 200, 120 });
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("前一个"));
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("后一个"));
    QTest::mouseClick(m_editor->control<QPushButton>("按钮9"), Qt::LeftButton);
    QTest::mousePress(cover, Qt::LeftButton, {}, { 200, 120 });
    QTRY_COMPARE(shown.size(), 1);
    // The older capture was stored first or released unstored, exactly once either way.
    QTRY_COMPARE(m_editor->document().probe().releases, 1);
    QTRY_COMPARE(composer->capturesRunning(), 0);

    // Only the newer caption uncovers the picture.
    QCOMPARE(shown.size(), 1);
    QVERIFY(m_editor->control("图片框2")->isVisible());
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(),
             m_editor->document().probe().composite.value());
    QVERIFY(!m_editor->control("气球提示框1")->isVisible());
    QString why;
    QVERIFY2(compositeShowsBalloonAt({ 200, 120 },
                                     { TailPlacement::Right, TailPlacement::RightOrBottom }, &why),
             qPrintable(why));
    QTRY_VERIFY(coverShowsComposite());
}

void tst_Capture::screenAndRenderingAgree()
{
    // Drawing places the balloon by where Qt thinks the window is, which a Wayland compositor's
    // X window manager does not tell it; the editor draws only where there is no X server.
    if (Desktop::isRootlessXwayland())
        QSKIP("Qt does not know where rootless Xwayland places its windows");
    auto *composer = m_editor->window().findChild<CaptionComposer *>();
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(
        QStringLiteral("同一个画面\nsame scene"));

    QImage captures[2];
    for (bool readsScreen : { true, false }) {
        if (!readsScreen)
            composer->setScreenReader({});
        pressOnPicture({ 250, 150 });
        QTRY_COMPARE(shown.size(), readsScreen ? 1 : 2);
        captures[readsScreen]
            = QImage::fromData(m_editor->document().probe().composite.value(), "JPG");
    }
    QCOMPARE(captures[0].size(), captures[1].size());
    qint64 difference = 0;
    for (int y = 0; y < captures[0].height(); ++y)
        for (int x = 0; x < captures[0].width(); ++x) {
            const QColor a = captures[0].pixelColor(x, y), b = captures[1].pixelColor(x, y);
            // At a fractional scale the two may place an edge one device pixel apart.
            QVERIFY2(near(a, b, 32) || ratio() != qFloor(ratio()),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
            difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green())
                + qAbs(a.blue() - b.blue());
        }
    QVERIFY(difference / (captures[0].width() * captures[0].height()) <= 2);
}

void tst_Capture::windowOverPicture()
{
    if (Desktop::isRootlessXwayland())
        QSKIP("rootless Xwayland shows no screen to read: windows of others are not captured");
    // Another program's window over the picture's right edge.
    QWidget other(nullptr, Qt::ToolTip);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(255, 0, 255));
    other.setPalette(palette);
    other.setAutoFillBackground(true);
    other.setGeometry(
        QRect(Desktop::screenPoint(m_editor->control("图片框1"), { 276, 20 }), QSize(60, 60)));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));

    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    QElapsedTimer took;
    took.start();
    pressOnPicture({ 100, 120 });
    QTRY_COMPARE(shown.size(), 1);
    // Read as the screen shows it, once the screen had caught up: not at the time limit.
    QVERIFY2(took.elapsed() < CaptionComposer::MaxScreenWaitMs,
             qPrintable(QString::number(took.elapsed())));
    const QImage shot = QImage::fromData(m_editor->document().probe().composite.value(), "JPG");
    QVERIFY2(near(shot.pixelColor(device({ 306, 50 })), QColor(255, 0, 255)),
             qPrintable(shot.pixelColor(device({ 306, 50 })).name()));
    QString why;
    QVERIFY2(compositeShowsBalloonAt({ 100, 120 }, shownPlacement(), &why), qPrintable(why));
}

// The screen shows nothing of what lies off it: there the composite is the program's own drawing.
void tst_Capture::partlyOffScreen()
{
    if (Desktop::isRootlessXwayland())
        QSKIP("a Wayland compositor places the windows of its X clients itself");
    QWidget &window = m_editor->window();
    window.move(-150, 50);
    auto *picture = m_editor->control("图片框1");
    if (!QTest::qWaitFor([&] { return Desktop::screenPoint(picture, {}).x() < -100; }, 5000))
        QSKIP("the window manager keeps the window on the screen");

    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    pressOnPicture({ 250, 100 });
    QTRY_COMPARE(shown.size(), 1);
    const QImage shot = QImage::fromData(m_editor->document().probe().composite.value(), "JPG");
    // Off the screen, the picture as the box shows it, not black.
    for (QPoint off : { QPoint(20, 20), QPoint(100, 150) })
        QVERIFY2(near(shot.pixelColor(device(off)), m_sample.pixelColor(device(off))),
                 qPrintable(shot.pixelColor(device(off)).name()));
    QString why;
    QVERIFY2(compositeShowsBalloonAt({ 250, 100 }, shownPlacement(), &why), qPrintable(why));
}

// Run by Qt's Wayland platform, where no window can be read: the picture is drawn instead.
void tst_Capture::captionWithoutX()
{
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (!wayland && qgetenv("QT_QPA_PLATFORM").startsWith("wayland")
        && qEnvironmentVariableIsSet("MOCHAN_WAYLAND_DISPLAY"))
        QFAIL("a Wayland session is there, but Qt did not use it");
    if (!wayland)
        QSKIP("runs on a Wayland session (tst_capture_wayland)");
    auto *composer = m_editor->composer();
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 10000);
    QTest::mousePress(m_editor->control("图片框2"), Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 10000);
    const QImage composite
        = QImage::fromData(m_editor->document().probe().composite.value(), "JPG");
    QCOMPARE(composite.size(), (QSizeF(336, 200) * ratio()).toSize());
    QVERIFY(m_editor->control("图片框2")->isVisible());
}

QTEST_MAIN(tst_Capture)
#include "tst_capture.moc"
