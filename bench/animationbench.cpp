#include "animationbench.h"

#include "caption/animatedcomposite.h"
#include "caption/captioncomposer.h"
#include "caption/compositepicture.h"
#include "pictures/animationreader.h"
#include "pictures/gifencoder.h"
#include "pictures/picturebox.h"
#include "pictures/picturefiles.h"
#include "platform/paintwait.h"
#include "shell/mainwindow.h"
#include "stats.h"
#include "support/desktop.h"
#include "support/files.h"

#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace bench {

namespace {

const QPoint pressPoints[] = { { 200, 120 }, { 250, 160 }, { 180, 90 }, { 280, 140 } };
constexpr int DelayMs = 80;

// A moving gradient with a moving disc, as many stickers are.
QList<QImage> generatedFrames(int count)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame(336, 200, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient gradient(QPointF(i * 7 % 336, 0), QPointF(336 - i * 5 % 336, 200));
        gradient.setColorAt(0, QColor::fromHsv(i * 3 % 360, 160, 240));
        gradient.setColorAt(1, QColor::fromHsv((i * 3 + 150) % 360, 200, 120));
        painter.fillRect(frame.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 230, 60));
        painter.drawEllipse(QPointF(40 + i * 11 % 256, 100 + 60 * std::sin(i / 4.0)), 30, 30);
        frames << frame;
    }
    return frames;
}

double runMs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    const qint64 start = monotonicNs();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    return double(monotonicNs() - start) / 1e6;
}

void writeFrames(const QList<QImage> &frames, const QString &folder)
{
    QDir().mkpath(folder);
    for (int i = 0; i < frames.size(); ++i)
        frames[i].save(QStringLiteral("%1/%2.png").arg(folder).arg(i, 4, 10, QLatin1Char('0')));
}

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

struct Fidelity
{
    double minPsnr = 99;
    double maxMeanDifference = 0;
};

// Against the frames given, outside the balloon.
Fidelity fidelityOf(const QByteArray &gif, const QList<QImage> &frames, const QRegion &outside)
{
    Fidelity result;
    pictures::AnimationReader reader(gif);
    for (const QImage &expected : frames) {
        const QImage frame = reader.next(nullptr);
        if (frame.isNull())
            return { 0, 255 };
        const auto f = pictures::GifEncoder::fidelity(expected, frame, outside);
        result.minPsnr = std::min(result.minPsnr, f.psnr);
        result.maxMeanDifference = std::max(result.maxMeanDifference, f.meanDifference);
    }
    return result;
}

class AnimatedEditor
{
public:
    AnimatedEditor()
        : m_window(m_composite)
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window) || !Desktop::waitUntilPlaced(&m_window))
            std::fprintf(stderr, "the editor window was not shown\n");
        m_picture = m_window.findChild<pictures::PictureBox *>(QStringLiteral("图片框1"));
        m_cover = m_window.findChild<pictures::PictureBox *>(QStringLiteral("图片框2"));
        m_composer = m_window.findChild<caption::CaptionComposer *>();
        m_composer->setScreenReader([this](const platform::CaptureScene &scene) {
            const platform::CapturedArea captured
                = platform::captureScene(scene, caption::CaptionComposer::MaxScreenWaitMs);
            m_captured = captured;
            return captured;
        });
    }

    void open(const QString &path)
    {
        QSignalSpy imported(m_window.findChild<pictures::PictureFiles *>(),
                            &pictures::PictureFiles::pictureImported);
        m_window.open(path);
        imported.wait(10000);
    }

    // From the press to the composite on screen, in ms.
    double caption(int i)
    {
        const QPoint at = pressPoints[i % 4];
        Desktop::movePointer(m_composer, Desktop::screenPoint(m_cover, at));
        QEventLoop loop;
        qint64 end = 0;
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        const auto connection
            = QObject::connect(m_composer, &caption::CaptionComposer::compositeShown, &loop, [&] {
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
        return end ? double(end - begin) / 1e6 : 120000.0;
    }

    QByteArray composite() const { return m_cover->picture(); }
    bool plays() const { return m_cover->isAnimated(); }

    // The frames the last composite was made from.
    QList<QImage> composedFrames(QRegion *balloon) const
    {
        const caption::AnimatedComposite composite({ m_picture->picture(),
                                                     m_picture->layout(),
                                                     m_picture->palette().window().color(),
                                                     {} },
                                                   [] { return false; });
        QList<QImage> frames;
        pictures::AnimationReader reader(m_picture->picture());
        for (QImage frame = reader.next(nullptr); !frame.isNull(); frame = reader.next(nullptr))
            frames << composite.composed(frame, m_captured);
        *balloon = m_captured.foreground;
        return frames;
    }

private:
    caption::CompositePicture m_composite;
    shell::MainWindow m_window;
    pictures::PictureBox *m_picture;
    pictures::PictureBox *m_cover;
    caption::CaptionComposer *m_composer;
    platform::CapturedArea m_captured;
};

void printRow(const QString &measure, double value, const QString &unit)
{
    std::printf("| %s | %.1f | %s |\n", qPrintable(measure), value, qPrintable(unit));
}

} // namespace

void printAnimationTables(int runs)
{
    QTemporaryDir work;
    AnimatedEditor editor;
    for (const int count : { 12, 150 }) {
        const int n = count > 100 ? std::max(5, runs / 3) : runs;
        const QList<QImage> frames = generatedFrames(count);
        const QString sourceFrames = work.filePath(QStringLiteral("source%1").arg(count));
        writeFrames(frames, sourceFrames);
        // The source as animations are usually made: FFmpeg, its own palette, dithered.
        const QString source = work.filePath(QStringLiteral("source%1.gif").arg(count));
        runMs(
            "ffmpeg",
            ffmpegArguments(sourceFrames, "split[a][b];[a]palettegen[p];[b][p]paletteuse", source));
        const QString still = work.filePath(QStringLiteral("still%1.png").arg(count));
        frames.first().save(still);

        QList<double> animatedMs, stillMs;
        editor.open(still);
        for (int i = 0; i < n; ++i)
            stillMs << editor.caption(i);
        editor.open(source);
        for (int i = 0; i < n; ++i)
            animatedMs << editor.caption(i);
        const QByteArray ours = editor.composite();

        QRegion balloon;
        const QList<QImage> composed = editor.composedFrames(&balloon);
        const QRegion outside = QRegion(composed.first().rect()) - balloon;
        const QString given = work.filePath(QStringLiteral("composed%1").arg(count));
        writeFrames(composed, given);

        // The same frames through the encoder alone, for its time.
        const qint64 start = monotonicNs();
        pictures::GifEncoder encoder(composed.first().size(), -1, balloon);
        for (const QImage &frame : composed)
            encoder.addToPalette(frame);
        for (const QImage &frame : composed)
            encoder.write(frame, DelayMs);
        encoder.finish();
        const double oursEncodeMs = double(monotonicNs() - start) / 1e6;

        const QString ffmpegOut = work.filePath(QStringLiteral("ffmpeg%1.gif").arg(count));
        const double ffmpegMs = runMs(
            "ffmpeg",
            ffmpegArguments(given, "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse",
                            ffmpegOut));
        // gifsicle optimises a GIF: it is given the frames each with a palette of its own.
        const QString perFrame = work.filePath(QStringLiteral("perframe%1.gif").arg(count));
        const double perFrameMs
            = runMs("ffmpeg",
                    ffmpegArguments(given,
                                    "split[a][b];[a]palettegen=stats_mode=single[p];"
                                    "[b][p]paletteuse=new=1:dither=none",
                                    perFrame));
        const QString gifsicleOut = work.filePath(QStringLiteral("gifsicle%1.gif").arg(count));
        const double gifsicleMs = runMs("gifsicle", { "-O3", perFrame, "-o", gifsicleOut });

        const double sourceBytes = double(QFileInfo(source).size());
        std::printf("\n%d frames, 336 x 200, source GIF %.0f bytes; %d runs\n", count, sourceBytes,
                    n);
        std::printf("| measure | value | unit |\n|---|---|---|\n");
        printRow(QStringLiteral("still caption, press to composite on screen, median"),
                 percentile(stillMs, 0.5), QStringLiteral("ms"));
        printRow(QStringLiteral("still caption, press to composite on screen, 95th percentile"),
                 percentile(stillMs, 0.95), QStringLiteral("ms"));
        printRow(QStringLiteral("animated caption, press to composite playing, median"),
                 percentile(animatedMs, 0.5), QStringLiteral("ms"));
        printRow(QStringLiteral("animated caption, press to composite playing, 95th percentile"),
                 percentile(animatedMs, 0.95), QStringLiteral("ms"));
        printRow(QStringLiteral("goal: still median + faster peer's encode"),
                 percentile(stillMs, 0.5) + std::min(ffmpegMs, perFrameMs + gifsicleMs),
                 QStringLiteral("ms"));
        if (!editor.plays())
            std::printf("the cover does not play the composite\n");

        std::printf("\n| encoder, same %d frames | bytes | × source | min PSNR dB | max MAD | "
                    "encode ms |\n|---|---|---|---|---|---|\n",
                    count);
        const auto line = [&](const char *name, const QByteArray &gif, double ms) {
            const Fidelity f = fidelityOf(gif, composed, outside);
            std::printf("| %s | %lld | %.2f | %.1f | %.2f | %.0f |\n", name,
                        static_cast<long long>(gif.size()), double(gif.size()) / sourceBytes,
                        f.minPsnr, f.maxMeanDifference, ms);
        };
        line("editor (libimagequant + cgif)", ours, oursEncodeMs);
        line("FFmpeg palettegen/paletteuse", fileBytes(ffmpegOut), ffmpegMs);
        line("gifsicle -O3 (on per-frame palettes)", fileBytes(gifsicleOut),
             perFrameMs + gifsicleMs);
        std::fflush(stdout);
    }
}

} // namespace bench
