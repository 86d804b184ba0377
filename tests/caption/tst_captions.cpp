/*
 * Drives a whole editor window through its own buttons, menu and mouse events, then decodes the
 * composite that the document hands out and judges its pixels. init() gives each test a fresh
 * editor; the usual order from there is to import a picture, choose a style, make the caption
 * inside waitForComposite() and read document().shown(). Points are chosen in the picture box's
 * logical pixels while the composite is in device pixels, so they are multiplied by the device
 * pixel ratio before a pixel is looked up. Stills and animations go through the same checks as
 * lists of frames.
 */
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "codec/fidelity.h"
#include "composite/framelayout.h"
#include "pictures/picturebox.h"
#include "pictures/picturemenu.h"
#include "support/balloonpoints.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/lettering.h"
#include "support/pictures.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using balloon::CaptionStyle;
using balloon::TextEdge;
using pictures::PictureBox;

// Captions kept as the document's values: text across the picture, several at once, moved and
// removed, each a step of undo, and all of them in the composite on every frame.
class tst_Captions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_editor.reset(); }
    void textAcrossPicture_data();
    void textAcrossPicture();
    void balloonAndTextOnEveryFrame();
    void draggedAndRemoved_data();
    void draggedAndRemoved();
    void menuOnCaption();

private:
    void import(const QByteArray &bytes, const char *name);
    void chooseStyle(CaptionStyle style, TextEdge edge);
    [[nodiscard]] bool waitForComposite(const std::function<void()> &action);
    // Where the picture shows in the box, in the composite's pixels.
    QRect shownInComposite() const;

    QTemporaryDir m_folder;
    // Rebuilt by init() and dropped by cleanup(), so captions, undo steps and the chosen style
    // never carry over from one test or data row to the next.
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_Captions::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
    // The caption used unless a test types another. textAcrossPicture() relies on its four
    // characters when it asks for lettering wider than half the picture.
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("你好世界"));
}

// Goes through a real file and the window's open(), then waits twice: for the document to report
// the picture, and for the box to show it. Geometry such as shownRect() depends on the picture, so
// tests read it after this returns.
void tst_Captions::import(const QByteArray &bytes, const char *name)
{
    const QString path = m_folder.filePath(QString::fromLatin1(name));
    QVERIFY(writeBytes(path, bytes));
    // wait() counts only signals that arrive while it runs. The picture therefore has to be
    // reported from the event loop, after open() has returned.
    QSignalSpy imported(&m_editor->document(), &document::PictureDocument::pictureChanged);
    m_editor->window().open(path);
    QVERIFY2(imported.wait(5000), "the picture read and checked");
    QTRY_VERIFY2(m_editor->control<PictureBox>("图片框1")->showsPicture(),
                 "the picture on the picture box");
}

// Triggers the menu's actions instead of setting the composer directly, so the link from menu to
// composer is tested as well. A style that is neither Balloon nor BottomText falls through to the
// top text, and an edge other than White to the black one.
void tst_Captions::chooseStyle(CaptionStyle style, TextEdge edge)
{
    auto *menu = m_editor->window().findChild<pictures::PictureMenu *>();
    (style == CaptionStyle::Balloon          ? menu->balloonStyle
         : style == CaptionStyle::BottomText ? menu->bottomText
                                             : menu->topText)
        ->trigger();
    (edge == TextEdge::White ? menu->whiteEdge : menu->blackEdge)->trigger();
    QCOMPARE(m_editor->composer()->style(), style);
    QCOMPARE(m_editor->composer()->edge(), edge);
}

// Runs the action and then spins the event loop until a composite is shown, or gives false after
// 15 seconds. The signal has to come after the action returns, since wait() ignores those counted
// before it began. It returns at the first composite, so an action that causes several needs a
// further wait.
bool tst_Captions::waitForComposite(const std::function<void()> &action)
{
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    action();
    return shown.wait(15000);
}

QRect tst_Captions::shownInComposite() const
{
    const auto *picture = m_editor->control<PictureBox>("图片框1");
    const qreal ratio = picture->devicePixelRatioF();
    const QRect shown = picture->shownRect();
    // Corner and size are scaled and rounded separately. At a ratio of 1.5, a picture at (10, 20)
    // sized 200×150 gives (15, 30) and 300×225.
    return QRect((QPointF(shown.topLeft()) * ratio).toPoint(),
                 (QSizeF(shown.size()) * ratio).toSize());
}

void tst_Captions::textAcrossPicture_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<CaptionStyle>("style");
    QTest::addColumn<TextEdge>("edge");
    QTest::addColumn<bool>("pressed"); // else 添加信息
    // The expected result, not an input: which third of the picture the text should lie in.
    QTest::addColumn<bool>("atTop");
    QTest::newRow("still, bottom, black on white, 添加信息")
        << false << CaptionStyle::BottomText << TextEdge::White << false << false;
    QTest::newRow("still, top, white on black, 添加信息")
        << false << CaptionStyle::TopText << TextEdge::Black << false << true;
    // The style says bottom but the text is expected at the top: for a press on the picture, the
    // half that was pressed decides.
    QTest::newRow("still, bottom style pressed in the upper half")
        << false << CaptionStyle::BottomText << TextEdge::White << true << true;
    QTest::newRow("animation, bottom, white on black")
        << true << CaptionStyle::BottomText << TextEdge::Black << false << false;
}

// The text lies across the picture's bottom or top third in bold letters, each letter edged in
// the other colour, on every frame; the rest of the picture is as the box shows it.
void tst_Captions::textAcrossPicture()
{
    QFETCH(bool, animated);
    QFETCH(CaptionStyle, style);
    QFETCH(TextEdge, edge);
    QFETCH(bool, pressed);
    QFETCH(bool, atTop);

    QList<QImage> source;
    // Three different delays, so that frames given one common delay, or delays in the wrong order,
    // fail the comparison further down.
    const QList<int> delays { 80, 120, 200 };
    if (animated) {
        for (int i = 0; i < 3; ++i)
            source << midTones({ 400, 300 }, i);
        import(gifOf(source, delays, 2), "moving.gif");
    } else {
        source << midTones({ 400, 300 }, 0);
        import(encoded(source.first(), "JPEG"), "photo.jpg");
        // The source becomes what the JPEG decodes to. Otherwise the loss from encoding the input
        // would count against the composite in the fidelity check.
        source.first() = QImage::fromData(encoded(source.first(), "JPEG"));
    }
    chooseStyle(style, edge);
    const auto *picture = m_editor->control<PictureBox>("图片框1");
    QVERIFY(waitForComposite([&] {
        if (pressed)
            m_editor->pressOnPicture(picture->shownRect().center() - QPoint(0, 30));
        else
            QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    }));
    const QList<balloon::Caption> captions = m_editor->document().captions();
    QCOMPARE(captions.size(), 1);
    QVERIFY(captions.first().isText());

    const QByteArray composite = m_editor->document().shown();
    QList<int> madeDelays;
    int loops = 0;
    const QList<QImage> made = animated
        ? framesOf(composite, &madeDelays, &loops)
        : QList<QImage> { QImage::fromData(composite).convertToFormat(QImage::Format_RGB32) };
    // Also guards the loop below, which uses an index into made to read source.
    QCOMPARE(made.size(), source.size());
    if (animated) {
        QCOMPARE(madeDelays, delays);
        QCOMPARE(loops, 2);
    }
    const qreal ratio = picture->devicePixelRatioF();
    const QRect shown = shownInComposite();
    const int third = shown.height() / 3;
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1. For a picture 200
    // rows high from row 0, third is 66 and bottom() is 199, so the lower band starts at row 133
    // and its 67 rows end exactly at 199.
    const QRect textBand(shown.left(), atTop ? shown.top() : shown.bottom() - third, shown.width(),
                         third + 1);
    const QRect otherBand(shown.left(), atTop ? shown.bottom() - third : shown.top(), shown.width(),
                          third + 1);
    // Twelve logical pixels in device pixels, rounded up: 15 at a ratio of 1.25. Calls that use
    // only the letters count pass 0 instead.
    const int reach = int(std::ceil(12 * ratio));
    for (qsizetype i = 0; i < made.size(); ++i) {
        const QString frame = QStringLiteral("frame %1: ").arg(i);
        const Lettering text = letteringIn(made[i], textBand, edge, reach);
        // The threshold is an area, so it grows with the square of the ratio: 400 at 1, 1600 at 2.
        QVERIFY2(text.letters > 400 * ratio * ratio,
                 qPrintable(frame + QString::number(text.letters)));
        QVERIFY2(text.bare == 0, qPrintable(frame + QString::number(text.bare)));
        // As large as the width allows: four characters over half of it.
        QVERIFY2(text.bounds.width() > shown.width() / 2,
                 qPrintable(frame + QString::number(text.bounds.width())));
        QCOMPARE(letteringIn(made[i], otherBand, edge, 0).letters, 0);

        // Away from the text, the frame as the box shows it.
        const QImage expected
            = picture->layout().painted(source[i], picture->palette().window().color(), QPointF());
        // Only the third without text is compared. The composite has been encoded since it was
        // painted, so a close likeness is asked for, not equal pixels.
        const codec::Fidelity fidelity
            = codec::Fidelity::of(expected, made[i], QRegion(otherBand) & QRegion(shown));
        QVERIFY2(fidelity.psnr >= 30, qPrintable(frame + QString::number(fidelity.psnr)));
    }
}

// A balloon and a text under it, on an animation: both on every frame; undo takes the text
// away, redo brings it back.
void tst_Captions::balloonAndTextOnEveryFrame()
{
    QList<QImage> source;
    for (int i = 0; i < 3; ++i)
        source << midTones({ 320, 240 }, i);
    import(gifOf(source, { 100, 100, 100 }, -1), "two.gif");
    // Has to match the placement that 按钮5 selects, because the point sampled inside the balloon is
    // worked out from it.
    const balloon::TailPlacement placement { balloon::TailPlacement::Top,
                                             balloon::TailPlacement::LeftOrTop };
    QTest::mouseClick(m_editor->control<QPushButton>("按钮5"), Qt::LeftButton);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("你好"));
    const QPoint tip(60, 30);
    QVERIFY(waitForComposite([&] { m_editor->pressOnPicture(tip); }));

    chooseStyle(CaptionStyle::BottomText, TextEdge::White);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("再见"));
    QVERIFY(waitForComposite([&] {
        // With the first composite up, the press goes to 图片框2, which now shows the picture, and no
        // longer to the box beneath.
        QWidget *cover = m_editor->control("图片框2");
        const QPoint at(168, 170);
        Desktop::movePointer(m_editor->composer(), cover, at);
        QTest::mousePress(cover, Qt::LeftButton, Qt::ShiftModifier, at);
    }));
    QCOMPARE(m_editor->document().captions().size(), 2);

    const qreal ratio = m_editor->control<PictureBox>("图片框1")->devicePixelRatioF();
    const QRect shown = shownInComposite();
    const QRect bottom(shown.left(), shown.bottom() - shown.height() / 3, shown.width(),
                       shown.height() / 3 + 1);
    const QPoint inBalloon = ((tip + insidePointer(placement)) * ratio);
    // Decodes the document's current bytes on each call, so the same check serves before and after
    // undo and redo. The balloon must be there whatever withText says: undoing the text must not
    // take the balloon along.
    const auto check = [&](bool withText) {
        const QList<QImage> frames = framesOf(m_editor->document().shown());
        QCOMPARE(frames.size(), source.size());
        for (qsizetype i = 0; i < frames.size(); ++i) {
            QVERIFY2(near(frames[i].pixel(inBalloon), balloon::BalloonPainter::fillColor()),
                     qPrintable(QStringLiteral("frame %1 balloon").arg(i)));
            const Lettering text = letteringIn(frames[i], bottom, TextEdge::White, 0);
            QVERIFY2(withText == (text.letters > 100),
                     qPrintable(QStringLiteral("frame %1 text %2").arg(i).arg(text.letters)));
        }
    };
    check(true);
    // The check follows without a wait, so shown() has to give the earlier composite as soon as
    // undo() returns. The same holds for redo().
    m_editor->document().undo();
    QCOMPARE(m_editor->document().captions().size(), 1);
    check(false);
    m_editor->document().redo();
    QCOMPARE(m_editor->document().captions().size(), 2);
    check(true);
}

void tst_Captions::draggedAndRemoved_data()
{
    QTest::addColumn<bool>("animated");
    QTest::newRow("the newest, a text on a still") << false;
    QTest::newRow("an earlier balloon under a text, on an animation") << true;
}

// A caption dragged shows where it is dropped and not where it was, on every frame; Delete takes
// it away; undo brings it back where it was dropped, and then where it was before.
void tst_Captions::draggedAndRemoved()
{
    QFETCH(bool, animated);
    auto *picture = m_editor->control<PictureBox>("图片框1");
    QWidget *cover = m_editor->control("图片框2");
    QList<QImage> source;
    for (int i = 0; i < (animated ? 3 : 1); ++i)
        source << midTones({ 400, 300 }, i);
    import(animated ? gifOf(source, { 100, 100, 100 }, -1) : encoded(source.first(), "JPEG"),
           animated ? "moving.gif" : "photo.jpg");
    const QRect onBox = picture->shownRect();
    const balloon::TailPlacement placement { balloon::TailPlacement::Top,
                                             balloon::TailPlacement::LeftOrTop };
    // Close to the top left corner, to leave room for the drag: moved by (150, 60), the tip ends
    // up (170, 80) from that corner.
    const QPoint tip = onBox.topLeft() + QPoint(20, 20);
    if (animated) {
        QTest::mouseClick(m_editor->control<QPushButton>("按钮5"), Qt::LeftButton);
        m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("你好"));
        QVERIFY(waitForComposite([&] { m_editor->pressOnPicture(tip); }));
    }
    chooseStyle(CaptionStyle::BottomText, TextEdge::White);
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("你好世界"));
    QVERIFY(waitForComposite([&] {
        if (!animated) {
            QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
            return;
        }
        // Shift and a press add the text beside the balloon.
        const QPoint at(onBox.center().x(), onBox.bottom() - 20);
        Desktop::movePointer(m_editor->composer(), cover, at);
        QTest::mousePress(cover, Qt::LeftButton, Qt::ShiftModifier, at);
    }));
    QCOMPARE(m_editor->document().captions().size(), animated ? 2 : 1);

    const qreal ratio = picture->devicePixelRatioF();
    const QRect shown = shownInComposite();
    const QRect top(shown.left(), shown.top(), shown.width(), shown.height() / 3);
    const QRect bottom(shown.left(), shown.bottom() - shown.height() / 3, shown.width(),
                       shown.height() / 3 + 1);
    const QPoint moved(150, 60);
    // Where the dragged caption shows: the text in the top or bottom third, the balloon's
    // pointer at its tip.
    const auto showsAt = [&](bool before) {
        const QByteArray bytes = m_editor->document().shown();
        const QList<QImage> frames = animated
            ? framesOf(bytes)
            : QList<QImage> { QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32) };
        // Starts false when nothing could be decoded, so an empty list of frames cannot pass.
        bool all = !frames.isEmpty();
        for (const QImage &frame : frames) {
            if (animated) {
                const QPoint at = (tip + (before ? QPoint() : moved) + insidePointer(placement));
                const QPoint other = (tip + (before ? moved : QPoint()) + insidePointer(placement));
                // Both halves are needed: the fill colour at the expected place shows that the
                // balloon is there, and its absence at the other place shows that no copy was left
                // behind.
                all = all && near(frame.pixel(at * ratio), balloon::BalloonPainter::fillColor())
                    && !near(frame.pixel(other * ratio), balloon::BalloonPainter::fillColor());
            } else {
                const int there
                    = letteringIn(frame, before ? bottom : top, TextEdge::White, 0).letters;
                const int gone
                    = letteringIn(frame, before ? top : bottom, TextEdge::White, 0).letters;
                all = all && there > 100 && gone == 0;
            }
        }
        return all;
    };
    QVERIFY(showsAt(true));

    // Pressed on the caption and dragged, as a hand does it.
    const QPoint from = animated ? tip + insidePointer(placement) : onBox.center() + QPoint(0, 70);
    // The text is dragged from one outer third to the other. With the picture 200 pixels high and
    // its centre at 99, the press is at 169, below the lower third's start at 133, and the drop at
    // 29, inside the upper third.
    const QPoint to = animated ? from + moved : from - QPoint(0, 140);
    QVERIFY(waitForComposite([&] {
        m_editor->pressOnPicture(from);
        for (int step = 1; step <= 5; ++step) {
            // Five equal steps, the last exactly on the target. The balloon moves by (30, 12) a
            // step, the text by 28 pixels upwards.
            const QPoint at = from + (to - from) * step / 5;
            Desktop::movePointer(m_editor->composer(), picture, at);
            // A move names no button as its cause but the left one as held down; the release below
            // is the reverse. Without the held button this would be plain hovering, not a drag.
            QMouseEvent move(QEvent::MouseMove, at, picture->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, {});
            QApplication::sendEvent(picture, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, picture->mapToGlobal(to),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(picture, &release);
    }));
    // The wait above may have ended at a composite from the middle of the drag, so the pixels are
    // read only once no caption is pending.
    QTRY_VERIFY2(!m_editor->document().isCaptionPending(), "the last composite made");
    QCOMPARE(m_editor->document().captions().size(), animated ? 2 : 1);
    QVERIFY(showsAt(false));

    // Delete is a shortcut of the window, as a user presses it.
    m_editor->window().activateWindow();
    // Qt runs a window's shortcuts only while that window is active, so the key press has to wait
    // for the activation.
    QTRY_VERIFY(m_editor->window().isActiveWindow());
    cover->setFocus();
    if (animated) {
        // Delete acts on the caption just dragged, not on the newest: the balloon goes and the
        // later text stays. One caption remains, so there is a new composite to wait for.
        QVERIFY(waitForComposite([&] { QTest::keyClick(cover, Qt::Key_Delete); }));
        QCOMPARE(m_editor->document().captions().size(), 1);
        QVERIFY(m_editor->document().captions().first().isText());
    } else {
        QTest::keyClick(cover, Qt::Key_Delete);
        // With the last caption gone there is no composite to wait for, so the state is polled
        // instead, and the document must give back the imported picture's own bytes.
        QTRY_VERIFY(!m_editor->document().showsComposite());
        QVERIFY(m_editor->document().captions().isEmpty());
        QCOMPARE(m_editor->document().shown(), m_editor->document().picture());
    }

    m_editor->document().undo();
    QVERIFY(showsAt(false));
    // Allows the drag to have taken more than one undo step. canUndo() ends the loop when the
    // history runs out, and the check after it decides the result.
    while (m_editor->document().canUndo() && !showsAt(true))
        m_editor->document().undo();
    QVERIFY(showsAt(true));
}

// The picture's menu offers to remove a caption only when opened on one, and its styles as a
// submenu.
void tst_Captions::menuOnCaption()
{
    import(encoded(midTones({ 400, 300 }, 2), "JPEG"), "photo.jpg");
    chooseStyle(CaptionStyle::BottomText, TextEdge::White);
    QVERIFY(waitForComposite(
        [&] { QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton); }));
    auto *cover = m_editor->control<PictureBox>("图片框2");
    // Measured in 图片框1 but sent to 图片框2 below, which works as long as the two boxes cover the same
    // area.
    const QRect shown = m_editor->control<PictureBox>("图片框1")->shownRect();
    const auto entriesAt = [cover](QPoint at) {
        QStringList entries;
        // Queued before the menu opens, because the emit below does not return until the menu is
        // closed. The timer fires inside the menu's own event loop, reads the entries and closes
        // it. The list is captured by reference, so this has to run before entriesAt returns.
        QTimer::singleShot(0, cover, [&entries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                entries << action->text();
            // Entries of the submenu get a leading slash, so a style placed directly in the main
            // menu would not satisfy the checks below. Separators have no text and are left out.
            if (auto *styles = menu->findChild<QMenu *>(QStringLiteral("styleMenu")))
                for (QAction *action : styles->actions())
                    if (!action->text().isEmpty())
                        entries << QStringLiteral("/") + action->text();
            menu->close();
        });
        emit cover->customContextMenuRequested(at);
        return entries;
    };
    const QStringList onText = entriesAt(QPoint(shown.center().x(), shown.bottom() - 10));
    QVERIFY2(onText.contains(QStringLiteral("删除这条信息")), qPrintable(onText.join(u',')));
    QVERIFY(onText.contains(QStringLiteral("再添加一条信息")));
    for (const char *style : { "/气球", "/底部文字", "/顶部文字", "/黑字白边", "/白字黑边" })
        QVERIFY2(onText.contains(QString::fromUtf8(style)), style);
    const QStringList offText = entriesAt(QPoint(shown.center().x(), shown.top() + 10));
    // If no menu had opened, the list would be empty and the next check would pass without proving
    // anything.
    QVERIFY(!offText.isEmpty());
    QVERIFY(!offText.contains(QStringLiteral("删除这条信息")));
}

QTEST_MAIN(tst_Captions)
#include "tst_captions.moc"
