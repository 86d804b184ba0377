/*
 * Times captions on animated GIFs in the real editor window and sets the resulting file beside
 * what FFmpeg and gifsicle make of the same frames, one table row for a source. A source is first
 * written as a GIF, which AnimatedEditor opens and presses repeatedly; the screen reader it
 * installs keeps what the latest press captured. From that capture composedFrames() rebuilds the
 * frames as they were before encoding, and these go to the peers as PNGs and to fidelityOf() as
 * the reference for the three GIFs. A press must therefore come before composedFrames(), and the
 * last one must be the balloon's.
 */
#include "animationbench.h"

#include "benchsources.h"
#include "caption/captioncomposer.h"
#include "codec/animationreader.h"
#include "codec/fidelity.h"
#include "codec/gifencoder.h"
#include "composite/animatedcomposite.h"
#include "document/picturedocument.h"
#include "pictures/picturebox.h"
#include "pictures/picturetransfer.h"
#include "platform/paintwait.h"
#include "shell/editor.h"
#include "stats.h"
#include "support/desktop.h"
#include "support/files.h"

#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstdio>

namespace bench {

namespace {

// In the cover's pixels, taken in turn by i % 4: presses 3, 4 and 5 go to the fourth, first and
// second point. The text and the balloon of one round share a point, as both are given the same i.
const QPoint pressPoints[] = { { 200, 120 }, { 250, 160 }, { 180, 90 }, { 280, 140 } };
// 80 ms a frame is 12.5 frames a second, the rate written into the lavfi sources and their
// durations below, so a change here has to be made there too. GIF counts delays in hundredths of a
// second, and 80 ms is a whole 8 of them.
constexpr int DelayMs = 80;

// Numbers the files from 0000 with four digits, the pattern %04d.png that ffmpegArguments() reads.
// FFmpeg follows the numbers until one is missing, so a folder must not hold a longer sequence
// from before; callers give each sequence a folder of its own.
void writeFrames(const QList<QImage> &frames, const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < frames.size(); ++i)
        frames[i].save(QStringLiteral("%1/%2.png").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
}

// The frame rate stands before -i because it belongs to the input. The division is in doubles:
// 1000.0 / 80 gives 12.5, where whole numbers would give 12 and stretch the animation. With -v
// error, the text runMs() prints on a failure is down to the errors.
QStringList ffmpegArguments(const QString &folder, const QString &filter, const QString &out)
{
    return { "-v",
             "error",
             "-y",
             "-framerate",
             QString::number(1000.0 / DelayMs),
             "-i",
             folder + "/%04d.png",
             "-lavfi",
             filter,
             "-loop",
             "0",
             out };
}

// Distinct from codec::Fidelity, which is why the codec's is written out in full below. The
// minimum starts high and the maximum at 0, so that the first frame compared can move them.
struct Fidelity
{
    double psnr = 99;
    double minPsnr = 99;
    double maxMeanDifference = 0;
};

// Against the frames given (each shown DelayMs), outside the balloon, frame by frame as they show
// in time (an optimiser may merge frames that are alike into one shown longer): the PSNR of all
// frames together (their mean squared error), the worst frame's, and the largest mean
// difference.
Fidelity fidelityOf(const QByteArray &gif, const QList<QImage> &frames, const QRegion &outside)
{
    // Steps through the reference frames at a fixed 80 ms and lets the GIF catch up. With GIF
    // delays of 80 and 160 ms, the first frame shows until 80 and the second until 240, so
    // reference frames 1 and 2 (at 80 and 160 ms) are both compared with the second.
    Fidelity result;
    codec::AnimationReader reader(gif);
    codec::Fidelity::Sum all;
    QImage shown;
    int shownUntilMs = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const int atMs = int(i) * DelayMs;
        while (atMs >= shownUntilMs) {
            int delayMs = 0;
            shown = reader.next(&delayMs);
            // A GIF that cannot be read, or ends before the last reference frame, gets the worst
            // figures as a whole, so a truncated file does not gain from the frames it left out.
            if (shown.isNull())
                return { 0, 0, 255 };
            // The clock has to move on with each frame read: with a delay of 0 the loop would run
            // through the frames at one instant until none were left.
            shownUntilMs += std::max(delayMs, 10);
        }
        const auto f = codec::Fidelity::of(frames[i], shown, outside);
        result.minPsnr = std::min(result.minPsnr, f.psnr);
        result.maxMeanDifference = std::max(result.maxMeanDifference, f.meanDifference);
        // The errors are pooled here and turned into one PSNR after the loop. An average of the
        // frames' own PSNRs would let near-perfect frames hide a poor one.
        all.add(frames[i], shown, outside);
    }
    result.psnr = all.result().psnr;
    return result;
}

// The whole editor, driven by pointer events as a user would. The screen reader's lambda holds
// this object's address, so the object must stay where it was made.
class AnimatedEditor
{
public:
    AnimatedEditor()
        : m_window(m_editor.window())
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window) || !Desktop::waitUntilPlaced(&m_window))
            std::fprintf(stderr, "the editor window was not shown\n");
        // Both boxes are looked up by object name, so these strings must match the names the
        // window gives them. 图片框1 holds the opened picture; 图片框2 is the cover that is pressed and
        // shows the composite.
        m_picture = m_window.findChild<pictures::PictureBox *>(QStringLiteral("图片框1"));
        m_cover = m_window.findChild<pictures::PictureBox *>(QStringLiteral("图片框2"));
        m_composer = m_window.findChild<caption::CaptionComposer *>();
        // Captures with the composer's own time limit and hands the result on unchanged, keeping a
        // copy with its scene. Each press overwrites the last copy, so composedFrames() speaks of
        // the latest press alone.
        m_composer->setScreenReader([this](const platform::CaptureScene &scene) {
            const platform::CapturedArea captured
                = platform::captureScene(scene, caption::CaptionComposer::MaxScreenWaitMs);
            m_captured = captured;
            m_scene = scene;
            return captured;
        });
    }

    void open(const QString &path)
    {
        // wait() runs the event loop and counts a signal that arrives while it waits. The presses
        // that follow need the new picture, so nothing goes on until pictureChanged has come or
        // ten seconds are over.
        QSignalSpy imported(&m_editor.document(), &document::PictureDocument::pictureChanged);
        m_window.open(path);
        if (!imported.wait(10000))
            std::fprintf(stderr, "%s was not imported\n", qPrintable(path));
    }

    // From the press to the composite on screen, in ms.
    double caption(int i)
    {
        const QPoint at = pressPoints[i % 4];
        // The pointer is moved before the clock starts, so its travel is not part of the figure.
        Desktop::movePointer(m_composer, m_cover, at);
        QEventLoop loop;
        qint64 end = 0;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        // Connected before the press so that the signal cannot be missed. compositeShown does not
        // stop the clock itself: a PaintWait on the cover follows it, and the time is taken in
        // that wait's callback.
        const auto connection = QObject::connect(
            &m_editor.document(), &document::PictureDocument::compositeShown, &loop, [&] {
                new platform::PaintWait(
                    { m_cover }, 1000,
                    [&] {
                        end = monotonicNs();
                        loop.quit();
                    },
                    m_cover);
            });
        const qint64 begin = monotonicNs();
        QTest::mousePress(m_cover, Qt::LeftButton, {}, at);
        loop.exec();
        QObject::disconnect(connection);
        // end stays 0 if the composite never came, and the press then counts as the full 120
        // seconds. It weighs on the median as a slow press instead of passing for a quick one.
        return end ? double(end - begin) / 1e6 : 120000.0;
    }

    QByteArray composite() const { return m_cover->picture(); }
    void setStyle(balloon::CaptionStyle style) { m_composer->setStyle(style); }
    bool plays() const { return m_cover->isAnimated(); }

    // The frames the last composite was made from.
    QList<QImage> composedFrames(QRegion *balloon) const
    {
        // Decodes the opened picture again, not the composite, and sets each frame into the
        // captured surroundings. The result is free of the encoder's palette, which is what makes
        // it fit to judge the encoder by.
        const composite::AnimatedComposite::Box box = m_composer->animationOf(m_picture, m_scene);
        QList<QImage> frames;
        codec::AnimationReader reader(m_picture->picture());
        for (QImage frame = reader.next(nullptr); !frame.isNull(); frame = reader.next(nullptr))
            frames << box.composed(frame, m_captured);
        *balloon = m_captured.foreground;
        return frames;
    }

private:
    // Must stay above m_window, a reference taken from the editor in the initialiser list; members
    // are initialised in the order they are declared.
    shell::Editor m_editor;
    shell::MainWindow &m_window;
    pictures::PictureBox *m_picture;
    pictures::PictureBox *m_cover;
    caption::CaptionComposer *m_composer;
    platform::CapturedArea m_captured;
    platform::CaptureScene m_scene;
};

// With lavfi set, count gives the length of the clip: 30 / 12.5 is 2.4 seconds. With frames given,
// it only decides how many presses the source gets.
struct Source
{
    QString name;
    QString lavfi; // an FFmpeg source, or empty for the frames below
    int count = 0;
    QList<QImage> frames;
};

} // namespace

void printAnimationTables(int runs, const QString &filter)
{
    QTemporaryDir work;
    AnimatedEditor editor;
    // A still caption's time, against which the animated ones are set.
    const QString still = work.filePath(QStringLiteral("still.png"));
    generatedFrames(1).first().save(still);
    QList<double> stillMs;
    editor.open(still);
    for (int i = 0; i < runs; ++i)
        stillMs << editor.caption(i);
    std::printf("\nstill caption, press to composite on screen: median %.1f ms, 95th "
                "percentile %.1f ms; %d runs\n",
                percentile(stillMs, 0.5), percentile(stillMs, 0.95), runs);

    const QList<Source> sources = {
        { QStringLiteral("moving gradient, 12 frames"), {}, 12, generatedFrames(12) },
        { QStringLiteral("moving gradient, 150 frames"), {}, 150, generatedFrames(150) },
        { QStringLiteral("testsrc2"), QStringLiteral("testsrc2=size=336x200:rate=12.5"), 30, {} },
        { QStringLiteral("mandelbrot"),
          QStringLiteral("mandelbrot=size=336x200:rate=12.5"),
          30,
          {} },
        { QStringLiteral("life"),
          QStringLiteral("life=size=336x200:rate=12.5:mold=10:ratio=0.1:"
                         "life_color=#00ff00:death_color=#c83232"),
          30,
          {} },
        { QStringLiteral("smptehdbars"),
          QStringLiteral("smptehdbars=size=336x200:rate=12.5"),
          12,
          {} },
        { QStringLiteral("photograph, disc moving, 336 x 200"),
          {},
          20,
          photographFrames({ 336, 200 }, 20, false) },
        { QStringLiteral("photograph, panning, 500 x 362 (scaled down by the box)"),
          {},
          20,
          photographFrames({ 500, 362 }, 20, true) },
    };
    std::printf("\nSources: GIFs as animations are usually made (FFmpeg, palettegen/paletteuse). "
                "Peers are given the frames as the screen shows them, balloon included; PSNR is "
                "against those frames outside the balloon, all frames together (worst frame).\n\n");
    std::printf("| source | frames | press to playing, median ms | goal ms | editor bytes | "
                "editor PSNR dB | editor encode ms | FFmpeg bytes | FFmpeg PSNR dB | FFmpeg ms | "
                "gifsicle bytes | gifsicle PSNR dB | gifsicle ms | a peer smaller and as "
                "faithful | 底部文字 press to playing, median ms |\n"
                "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    int index = 0;
    for (const Source &source : sources) {
        // Case matters here, and an empty filter is contained in any name, so it lets all sources
        // through.
        if (!source.name.contains(filter))
            continue;
        const QString folder = work.filePath(QStringLiteral("source%1").arg(index));
        // index goes up here, so the files made further down carry the next number: source0.gif
        // belongs with composed1, ffmpeg1.gif and gifsicle1.gif.
        const QString gif = work.filePath(QStringLiteral("source%1.gif").arg(index++));
        if (source.lavfi.isEmpty()) {
            writeFrames(source.frames, folder);
            runMs("ffmpeg",
                  ffmpegArguments(folder, "split[a][b];[a]palettegen[p];[b][p]paletteuse", gif));
        } else {
            runMs("ffmpeg",
                  { "-v", "error", "-y", "-t", QString::number(source.count / 12.5), "-f", "lavfi",
                    "-i", source.lavfi, "-filter_complex",
                    "[0:v]split[a][b];[a]palettegen[p];[b][p]paletteuse", "-loop", "0", gif });
        }
        // Long animations take fewer presses, but at least five: of 31 runs, the 150-frame source
        // gets 10.
        const int n = source.count > 100 ? std::max(5, runs / 3) : runs;
        // A text across the picture's bottom in place of the balloon, press by press in turn,
        // so that the state of the machine weighs on both alike; the balloon's last.
        QList<double> animatedMs, textMs;
        editor.open(gif);
        for (int i = 0; i < n; ++i) {
            editor.setStyle(balloon::CaptionStyle::BottomText);
            textMs << editor.caption(i);
            editor.setStyle(balloon::CaptionStyle::Balloon);
            animatedMs << editor.caption(i);
        }
        const QByteArray ours = editor.composite();
        if (!editor.plays())
            std::printf("%s: the cover does not play the composite\n", qPrintable(source.name));

        QRegion balloon;
        const QList<QImage> composed = editor.composedFrames(&balloon);
        // Fidelity is measured on the picture alone, with the balloon cut out of the frame.
        // first() needs at least one composed frame.
        const QRegion outside = QRegion(composed.first().rect()) - balloon;
        const QString given = work.filePath(QStringLiteral("composed%1").arg(index));
        writeFrames(composed, given);

        // The same frames through the encoder alone, for its time.
        const qint64 start = monotonicNs();
        // Two passes over the frames: the palette has to have seen them all before the first is
        // written, as one set of colours serves the whole animation. Both passes and finish() are
        // inside the time taken.
        codec::GifEncoder encoder(composed.first().size(), -1, balloon);
        encoder.expectFrames(int(composed.size()));
        for (const QImage &frame : composed)
            encoder.addToPalette(frame);
        for (const QImage &frame : composed)
            encoder.write(frame, DelayMs);
        encoder.finish();
        const double oursEncodeMs = double(monotonicNs() - start) / 1e6;

        const QString ffmpegOut = work.filePath(QStringLiteral("ffmpeg%1.gif").arg(index));
        const double ffmpegMs = runMs(
            "ffmpeg",
            ffmpegArguments(given, "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse",
                            ffmpegOut));
        // gifsicle optimises a GIF: it is given the frames each with a palette of its own, and
        // brings them down to one palette of 256 colours.
        const QString perFrame = work.filePath(QStringLiteral("perframe%1.gif").arg(index));
        // This step's time is added to gifsicle's own in the table, since gifsicle starts from a
        // GIF and cannot read the PNGs.
        const double perFrameMs
            = runMs("ffmpeg",
                    ffmpegArguments(given,
                                    "split[a][b];[a]palettegen=stats_mode=single[p];"
                                    "[b][p]paletteuse=new=1:dither=none",
                                    perFrame));
        const QString gifsicleOut = work.filePath(QStringLiteral("gifsicle%1.gif").arg(index));
        const double gifsicleMs
            = runMs("gifsicle", { "-O3", "--colors", "256", perFrame, "-o", gifsicleOut });

        const QByteArray ffmpegGif = fileBytes(ffmpegOut), gifsicleGif = fileBytes(gifsicleOut);
        const Fidelity f = fidelityOf(ours, composed, outside);
        const Fidelity ff = fidelityOf(ffmpegGif, composed, outside);
        const Fidelity gs = fidelityOf(gifsicleGif, composed, outside);
        QStringList beaten;
        // A peer counts only if it is strictly smaller and its pooled PSNR is no lower. At 90 kB
        // and 38 dB against 100 kB and 37 dB it is named; at 90 kB and 36 dB it is not.
        if (ffmpegGif.size() < ours.size() && ff.psnr >= f.psnr)
            beaten << QStringLiteral("FFmpeg");
        if (gifsicleGif.size() < ours.size() && gs.psnr >= f.psnr)
            beaten << QStringLiteral("gifsicle");
        // The goal is a still caption's median plus the quicker peer's encoding time: with 40 ms,
        // FFmpeg at 300 and gifsicle at 250 + 100, it is 340 ms.
        std::printf("| %s | %lld | %.0f | %.0f | %lld | %.1f (%.1f) | %.0f | %lld | %.1f (%.1f) | "
                    "%.0f | %lld | %.1f (%.1f) | %.0f | %s | %.0f |\n",
                    qPrintable(source.name), static_cast<long long>(composed.size()),
                    percentile(animatedMs, 0.5),
                    percentile(stillMs, 0.5) + std::min(ffmpegMs, perFrameMs + gifsicleMs),
                    static_cast<long long>(ours.size()), f.psnr, f.minPsnr, oursEncodeMs,
                    static_cast<long long>(ffmpegGif.size()), ff.psnr, ff.minPsnr, ffmpegMs,
                    static_cast<long long>(gifsicleGif.size()), gs.psnr, gs.minPsnr,
                    perFrameMs + gifsicleMs,
                    beaten.isEmpty() ? "none" : qPrintable(beaten.join(QStringLiteral(", "))),
                    percentile(textMs, 0.5));
        std::fflush(stdout);
    }
}

} // namespace bench
