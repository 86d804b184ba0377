#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "codec/animationreader.h"
#include "codec/fidelity.h"
#include "codec/gifencoder.h"
#include "composite/framelayout.h"
#include "pictures/picturebox.h"
#include "pictures/picturetransfer.h"
#include "platform/screencapture.h"
#include "support/balloonpoints.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/messageboxwatcher.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using caption::CaptionComposer;
using codec::GifEncoder;
using pictures::PictureBox;

namespace {

struct Animation
{
    QList<QImage> frames;
    QList<int> delaysMs;
    int loopCount = 0;
};

// Each frame a background of its own with a square at a place of its own.
Animation movingSquare(QSize size, int frames, QList<int> delaysMs, int loopCount)
{
    Animation animation { {}, delaysMs, loopCount };
    for (int i = 0; i < frames; ++i) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(QColor::fromHsv((i * 67) % 360, 90, 230));
        QPainter(&frame).fillRect(
            QRect(QPoint(i * 37 % (size.width() - 20), i * 23 % (size.height() - 20)),
                  QSize(20, 20)),
            QColor(200, 20, 20));
        animation.frames << frame;
    }
    return animation;
}

// Noise the palette cannot hold: slow to encode.
Animation noise(QSize size, int frames)
{
    Animation animation { {}, QList<int>(frames, 40), -1 };
    QRandomGenerator random(1);
    for (int i = 0; i < frames; ++i) {
        QImage frame(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                frame.setPixel(x, y, random.generate());
        animation.frames << frame;
    }
    return animation;
}

QByteArray gifOf(const Animation &animation)
{
    GifEncoder encoder(animation.frames.first().size(), animation.loopCount);
    for (const QImage &frame : animation.frames)
        encoder.addToPalette(frame);
    for (int i = 0; i < animation.frames.size(); ++i)
        encoder.write(animation.frames[i], animation.delaysMs[i]);
    return encoder.finish();
}

Animation decoded(const QByteArray &bytes)
{
    Animation animation;
    codec::AnimationReader reader(bytes);
    animation.loopCount = reader.loopCount();
    int delay = 0;
    for (QImage frame = reader.next(&delay); !frame.isNull(); frame = reader.next(&delay)) {
        animation.frames << frame.convertToFormat(QImage::Format_RGB32);
        animation.delaysMs << delay;
    }
    return animation;
}

} // namespace

class tst_AnimatedCaption : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void captionOnEveryFrame();
    void cutOffAnimation();
    void newerCaptionStopsEncode_data();
    void newerCaptionStopsEncode();
    void closingStopsEncode();
    void tooBigAnimation_data();
    void tooBigAnimation();

private:
    void import(const QByteArray &bytes);
    // An animation whose composite takes seconds to encode.
    QByteArray slowToEncode();

    QTemporaryDir m_folder;
    QByteArray m_slowToEncode;
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_AnimatedCaption::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("动起来\nmoving"));
}

void tst_AnimatedCaption::cleanup()
{
    m_editor.reset();
}

void tst_AnimatedCaption::import(const QByteArray &bytes)
{
    const QString path = m_folder.filePath(QStringLiteral("sticker.gif"));
    QVERIFY(writeBytes(path, bytes));
    QSignalSpy imported(&m_editor->document(), &document::PictureDocument::pictureChanged);
    m_editor->window().open(path);
    QVERIFY2(imported.wait(5000), "the animation read and checked");
    QTRY_VERIFY2(m_editor->control<PictureBox>("图片框1")->showsPicture(),
                 "the animation's first frame on the picture box");
}

// Noise of enough frames that its composite takes some seconds to encode in any build: timed on
// a few frames first (a build with sanitizers encodes many times slower than a release).
QByteArray tst_AnimatedCaption::slowToEncode()
{
    if (m_slowToEncode.isEmpty()) {
        const QSize size(300, 180);
        const int timed = 12;
        const Animation few = noise(size, timed);
        QElapsedTimer encoding;
        encoding.start();
        gifOf(few);
        const double msPerFrame = std::max<double>(encoding.elapsed(), 1.0) / timed;
        const int frames = std::clamp(int(3000 / msPerFrame), 120, 800);
        m_slowToEncode = gifOf(noise(size, frames));
    }
    return m_slowToEncode;
}

// Every frame is its own source frame as the box shows it, under the same balloon.
void tst_AnimatedCaption::captionOnEveryFrame()
{
    const Animation source = movingSquare({ 160, 120 }, 4, { 70, 120, 200, 50 }, 3);
    import(gifOf(source));
    auto *picture = m_editor->control<PictureBox>("图片框1");
    auto *cover = m_editor->control<PictureBox>("图片框2");
    QVERIFY(picture->isAnimated());

    // Each source frame as the box paints it, where the window holds the box.
    const qreal ratio = picture->devicePixelRatioF();
    const QPointF offset = QPointF(picture->mapTo(picture->window(), QPoint())) * ratio;
    const QPointF fraction = offset - offset.toPoint();
    QList<QImage> expected;
    for (const QImage &frame : source.frames)
        expected << picture->layout().painted(frame, picture->palette().window().color(), fraction);
    // So the screen shows the box: the cover, which plays the same animation where the picture
    // lies, shows one of them pixel for pixel.
    QCOMPARE(cover->mapTo(cover->window(), QPoint()), picture->mapTo(picture->window(), QPoint()));
    const auto shownOnScreen = [cover](const QImage &frame) {
        const QImage shown = platform::captureScene(platform::sceneOf(cover, nullptr), 1000).image;
        if (shown.size() != frame.size())
            return false;
        qsizetype same = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                same += (frame.pixel(x, y) & 0xffffff) == (shown.pixel(x, y) & 0xffffff);
        return same >= frame.width() * frame.height() * 999 / 1000;
    };
    QTRY_VERIFY(std::any_of(expected.cbegin(), expected.cend(), shownOnScreen));

    // Pressed where the balloon lies on the picture.
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    const QPoint at = pressPoint(caption::BalloonTip::DefaultPlacement);
    m_editor->pressOnPicture(at);
    QVERIFY2(shown.wait(10000), "the animated composite");

    const QByteArray composite = m_editor->document().probe().composite.value();
    QVERIFY(composite.startsWith("GIF89a"));
    QCOMPARE(cover->picture(), composite);
    QVERIFY(cover->isAnimated());
    const Animation made = decoded(composite);
    QCOMPARE(made.frames.size(), source.frames.size());
    QCOMPARE(made.delaysMs, source.delaysMs);
    QCOMPARE(made.loopCount, 3);
    QCOMPARE(made.frames.first().size(), expected.first().size());

    // Where frame 0 is not its source frame is the balloon.
    QRegion balloon;
    for (int y = 0; y < expected[0].height(); ++y)
        for (int x = 0; x < expected[0].width(); ++x) {
            const QRgb a = made.frames[0].pixel(x, y), b = expected[0].pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b))
                > 24)
                balloon += QRect(x, y, 1, 1);
        }
    int area = 0;
    for (const QRect &rect : balloon)
        area += rect.width() * rect.height();
    QVERIFY2(area > 1500 * ratio * ratio, qPrintable(QString::number(area)));

    const QRegion outside = QRegion(expected[0].rect()) - balloon;
    for (int i = 0; i < made.frames.size(); ++i) {
        for (const QRect &rect : balloon)
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x)
                    QVERIFY2(made.frames[i].pixel(x, y) == made.frames[0].pixel(x, y),
                             qPrintable(QStringLiteral("frame %1 at %2,%3").arg(i).arg(x).arg(y)));
        const codec::Fidelity fidelity = codec::Fidelity::of(expected[i], made.frames[i], outside);
        QVERIFY2(fidelity.psnr >= 40 && fidelity.meanDifference <= 2,
                 qPrintable(QStringLiteral("frame %1: %2 dB, %3")
                                .arg(i)
                                .arg(fidelity.psnr)
                                .arg(fidelity.meanDifference)));
    }
}

// The frames that decode make the composite.
void tst_AnimatedCaption::cutOffAnimation()
{
    const Animation source = movingSquare({ 160, 120 }, 6, QList<int>(6, 100), -1);
    const QByteArray whole = gifOf(source);
    // Cut within the fourth frame: the frames start at their image separators, ',' (0x2C)
    // after a graphic control extension.
    qsizetype at = 0;
    for (int frame = 0; frame < 4; ++frame)
        at = whole.indexOf("\x21\xF9\x04", at + 1);
    QVERIFY(at > 0);
    const QByteArray cut = whole.left(at + 40);
    const qsizetype decodes = decoded(cut).frames.size();
    QVERIFY(decodes >= 3 && decodes < 6);
    import(cut);
    QVERIFY(m_editor->addCaption());
    const QByteArray composite = m_editor->document().probe().composite.value();
    QVERIFY(composite.startsWith("GIF89a"));
    QCOMPARE(decoded(composite).frames.size(), decodes);
}

// A newer caption stops the encode of the one before; the busy pointer shows meanwhile.
void tst_AnimatedCaption::newerCaptionStopsEncode_data()
{
    QTest::addColumn<bool>("pressOnPicture"); // else 添加信息
    QTest::newRow("添加信息") << false;
    QTest::newRow("press on the picture") << true;
}

// A newer caption, from the button or from a press on the picture (which the cover no longer
// hides), stops the encode; the newer caption's composite is the one shown.
void tst_AnimatedCaption::newerCaptionStopsEncode()
{
    QFETCH(bool, pressOnPicture);
    import(slowToEncode());
    auto *composer = m_editor->composer();
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    auto *addCaption = m_editor->control<QPushButton>("按钮1");
    QTest::mouseClick(addCaption, Qt::LeftButton);
    QTRY_COMPARE(composer->capturesRunning(), 1);
    QTRY_VERIFY(QGuiApplication::overrideCursor()
                && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor);

    m_editor->control<QPlainTextEdit>("编辑框3")->setPlainText(QStringLiteral("第二个"));
    const int releases = m_editor->document().probe().releases;
    auto *balloon = m_editor->control<caption::BalloonTip>("气球提示框1");
    const QPoint at(60, 60); // away from the first balloon, which reaches up from (500, 500)
    auto *picture = m_editor->control<PictureBox>("图片框1");
    const QPoint pointer = Desktop::screenPoint(picture, at);
    if (pressOnPicture) {
        Desktop::movePointer(composer, pointer);
        QWidget *under = QApplication::widgetAt(pointer);
        QVERIFY(under);
        QTest::mousePress(under, Qt::LeftButton, {}, under->mapFromGlobal(pointer));
        QCOMPARE(balloon->tipPosition(), pointer);
    } else {
        QTest::mouseClick(addCaption, Qt::LeftButton);
    }
    QCOMPARE(balloon->text(), QStringLiteral("第二个"));
    QVERIFY2(shown.wait(60000), "the second caption's composite");
    QTRY_COMPARE(composer->capturesRunning(), 0);
    QCOMPARE(shown.size(), 1);
    // The first never stored a composite for the second to replace.
    QCOMPARE(m_editor->document().probe().releases, releases);
    QTRY_VERIFY(!QGuiApplication::overrideCursor());
    const QByteArray gif = m_editor->document().probe().composite.value();
    QVERIFY(gif.startsWith("GIF89a"));
    // The composite the document keeps is the second caption's.
    QCOMPARE(m_editor->document().captions().last().text, QStringLiteral("第二个"));
    if (pressOnPicture) {
        // The second balloon is the one on every frame: its pointer at the press.
        const QImage first = QImage::fromData(gif, "GIF");
        const qreal ratio = picture->devicePixelRatioF();
        const QPoint inPointer = at + insidePointer(balloon->shownPlacement());
        QVERIFY(near(first.pixelColor((QPointF(inPointer) * ratio).toPoint()),
                     caption::BalloonTip::fillColor(), 8));
    }
}

// Closing the window while an animation is encoded ends the program's work at once.
void tst_AnimatedCaption::closingStopsEncode()
{
    import(slowToEncode());
    auto *composer = m_editor->composer();
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_COMPARE(composer->capturesRunning(), 1);
    QElapsedTimer closing;
    closing.start();
    m_editor->exit();
    // The whole encode takes several seconds; it stops at its next frame.
    QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_AnimatedCaption::tooBigAnimation_data()
{
    QTest::addColumn<QByteArray>("gif");
    const int frames = codec::AnimationReader::MaxFrames + 1;
    QTest::newRow("too many frames")
        << gifOf(movingSquare({ 24, 24 }, frames, QList<int>(frames, 20), -1));
}

// Beyond the bound, the frame on screen as a still, said once.
void tst_AnimatedCaption::tooBigAnimation()
{
    QFETCH(QByteArray, gif);
    import(gif);
    const MessageBoxWatcher watcher;
    QVERIFY(m_editor->addCaption());
    QTRY_COMPARE(watcher.seen().size(), 1);
    QVERIFY(watcher.seen().first().text.contains(QStringLiteral("1000帧")));
    QVERIFY(m_editor->document().probe().composite.value().startsWith("\xFF\xD8\xFF"));
}

QTEST_MAIN(tst_AnimatedCaption)
#include "tst_animatedcaption.moc"
