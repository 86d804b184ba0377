#include "codec/animationreader.h"
#include "codec/gifencoder.h"
#include "composite/animatedcomposite.h"
#include "composite/compositejob.h"

#include <QTest>

using composite::AnimatedComposite;
using composite::CompositeJob;

// A caption's composite made from what the screen showed, without widgets: a still JPEG, or an
// animated GIF of every frame with the balloon over each, stopped wherever it is cancelled.
class tst_CompositeJob : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stillIsJpeg();
    void animationIsGif();
    void cancelledAtEveryStage_data();
    void cancelledAtEveryStage();
    void heldBytesBound();

private:
    AnimatedComposite::Box box() const;

    QByteArray m_animation; // frames of 40 × 30, drawn centred in a 60 × 50 box
    platform::CapturedArea m_captured;
};

namespace {

constexpr int Frames = 4;
constexpr QSize BoxSize(60, 50);
const QColor Background(239, 239, 239);
const QColor Balloon(255, 255, 225);

QList<QImage> reread(const QByteArray &gif)
{
    codec::AnimationReader reader(gif);
    QList<QImage> frames;
    for (QImage frame = reader.next(nullptr); !frame.isNull(); frame = reader.next(nullptr))
        frames << frame.convertToFormat(QImage::Format_RGB32);
    return frames;
}

} // namespace

void tst_CompositeJob::initTestCase()
{
    codec::GifEncoder encoder({ 40, 30 }, -1);
    QList<QImage> frames;
    for (int i = 0; i < Frames; ++i) {
        QImage frame(40, 30, QImage::Format_RGB32);
        frame.fill(QColor(40 * i, 200 - 40 * i, 90));
        frames << frame;
        encoder.addToPalette(frame);
    }
    for (const QImage &frame : frames)
        QVERIFY(encoder.write(frame, 100));
    m_animation = encoder.finish();
    QVERIFY(codec::AnimationReader(m_animation).isAnimation());

    // The screen showed the first frame with a balloon over the box's top left corner.
    m_captured.foreground = QRegion(0, 0, 20, 12);
    QImage screen = box().layout.painted(frames.first(), Background, {});
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            screen.setPixel(x, y, Balloon.rgb());
    m_captured.image = screen;
}

AnimatedComposite::Box tst_CompositeJob::box() const
{
    return { m_animation, composite::FrameLayout(BoxSize, 1.0, 1.0), Background, {} };
}

void tst_CompositeJob::stillIsJpeg()
{
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const CompositeJob::Result made = CompositeJob(m_captured, std::nullopt, cancelled).run();
    QVERIFY(made.bytes.startsWith("\xFF\xD8\xFF"));
    QCOMPARE(QImage::fromData(made.bytes).size(), BoxSize);
    QVERIFY(!made.tooBig && !made.cancelled);

    // Nothing captured, nothing made.
    const CompositeJob::Result none = CompositeJob({}, std::nullopt, cancelled).run();
    QVERIFY(none.bytes.isEmpty());
}

// Every frame as the box paints it, the balloon over each alike.
void tst_CompositeJob::animationIsGif()
{
    const auto cancelled = std::make_shared<std::atomic<bool>>(false);
    const CompositeJob::Result made = CompositeJob(m_captured, box(), cancelled).run();
    QVERIFY(made.bytes.startsWith("GIF89a"));
    const QList<QImage> frames = reread(made.bytes);
    QCOMPARE(frames.size(), Frames);
    codec::AnimationReader source(m_animation);
    for (const QImage &frame : frames) {
        const QImage painted = box()
                                   .layout.painted(source.next(nullptr), Background, {})
                                   .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), BoxSize);
        QCOMPARE(frame.pixel(5, 5), Balloon.rgb());
        QCOMPARE(frame.pixel(30, 25), painted.pixel(30, 25));
        QCOMPARE(frame.pixel(55, 45), Background.rgb());
    }
}

// The palette pass asks once a frame, the writing pass once a frame: a cancel at any of those
// points ends the encoding with nothing made; one asked after the last changes nothing.
void tst_CompositeJob::cancelledAtEveryStage_data()
{
    QTest::addColumn<int>("askedBeforeCancel");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("before the first frame") << 0 << true;
    QTest::newRow("during the palette pass") << 2 << true;
    QTest::newRow("before the writing pass") << Frames << true;
    QTest::newRow("during the writing pass") << Frames + 2 << true;
    QTest::newRow("at the last frame") << 2 * Frames - 1 << true;
    QTest::newRow("never") << 2 * Frames << false;
}

void tst_CompositeJob::cancelledAtEveryStage()
{
    QFETCH(int, askedBeforeCancel);
    QFETCH(bool, cancelled);
    int asked = 0;
    AnimatedComposite composite(box(), [&] { return asked++ >= askedBeforeCancel; });
    const AnimatedComposite::Outcome outcome = composite.make(m_captured);
    QCOMPARE(outcome == AnimatedComposite::Outcome::Cancelled, cancelled);
    QCOMPARE(composite.gif().isEmpty(), cancelled);
    if (!cancelled)
        QCOMPARE(asked, 2 * Frames);

    // The job hands nothing on once cancelled.
    const auto flag = std::make_shared<std::atomic<bool>>(cancelled);
    const CompositeJob::Result made = CompositeJob(m_captured, box(), flag).run();
    QCOMPARE(made.cancelled, cancelled);
    QCOMPARE(made.bytes.isEmpty(), cancelled);
}

// Beyond the bound on held frames they are composed again for the writing pass: the same file.
void tst_CompositeJob::heldBytesBound()
{
    AnimatedComposite held(box(), [] { return false; });
    AnimatedComposite composedAgain(
        box(), [] { return false; }, BoxSize.width() * 4);
    QCOMPARE(held.make(m_captured), AnimatedComposite::Outcome::Animated);
    QCOMPARE(composedAgain.make(m_captured), AnimatedComposite::Outcome::Animated);
    QCOMPARE(composedAgain.gif(), held.gif());
}

QTEST_GUILESS_MAIN(tst_CompositeJob)
#include "tst_compositejob.moc"
