/*
 * Compares the sticker search with a pipeline of command-line encoders, over a few generated
 * animations and the sticker targets. For each pair the source is painted once at full quality;
 * those frames are both the peer's input and the reference against which both results are scored.
 * The search itself starts from the unpainted source, so its time includes painting. Peer writes
 * its input to a temporary folder, which must outlive it, and then searches its encoder's quality
 * setting for a file within the limit. One table row is printed and flushed per pair.
 */
#include "stickerbench.h"

#include "benchsources.h"
#include "codec/fidelity.h"
#include "stats.h"
#include "sticker/paintedframes.h"
#include "sticker/stickerencoder.h"
#include "sticker/stickerpainter.h"
#include "sticker/stickersearch.h"
#include "support/stickerfile.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace bench {

namespace {

using sticker::Format;

struct Source
{
    QString name;
    codec::HeldFrames frames;
};

codec::HeldFrames timedFrames(const QList<QImage> &images, int delayMs)
{
    codec::HeldFrames frames;
    for (const QImage &image : images) {
        frames.images << image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        frames.delays << delayMs;
    }
    return frames;
}

// A disc moving over a band on a clear ground, as cartoon stickers are.
QList<QImage> cartoonFrames(int count)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 3));
        painter.setBrush(QColor(240, 140, 30));
        painter.drawRoundedRect(20, 150, 200, 40, 12, 12);
        painter.setBrush(QColor(40, 90, 220));
        // The disc's centre travels right from x = 50 while it rises and falls along half a sine
        // wave. With 30 frames it is at (50, 110) in frame 0 and near (120, 60) in frame 15.
        painter.drawEllipse(QPointF(50 + 140.0 * i / count, 110 - 50 * std::sin(i * 3.14 / count)),
                            32, 32);
        frames << image;
    }
    return frames;
}

// A frame over mid grey, as a chat's background shows a clear sticker.
QImage overGrey(const QImage &frame, QSize size)
{
    // Scaling to the size asked for lets a sticker encoded at a smaller scale be compared pixel by
    // pixel with the full-size frames, so the loss from shrinking counts against it.
    QImage shown(size, QImage::Format_RGB32);
    shown.fill(QColor(128, 128, 128));
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown.rect(), frame);
    return shown;
}

// The PSNR over all frames of the file against the frames given, each compared with the file's
// frame showing at its start.
double psnrOf(const DecodedSticker &file, const codec::HeldFrames &given)
{
    if (file.images.isEmpty())
        return 0;
    codec::Fidelity::Sum all;
    int startMs = 0;
    for (qsizetype i = 0; i < given.images.size(); ++i) {
        qsizetype shown = 0;
        // Advances to the file's frame on screen at startMs; until is the time at which the frame
        // shown ends. With file durations of 100 and 100 ms, a given frame starting at 80 is
        // matched with frame 0, and one starting at 100 with frame 1, as an end time belongs to
        // the next frame. Past the end of the file its last frame stays.
        for (int until = file.durations.value(0);
             shown + 1 < file.images.size() && until <= startMs;
             until += file.durations.value(shown))
            ++shown;
        const QSize size = given.images[i].size();
        all.add(overGrey(given.images[i], size), overGrey(file.images[shown], size));
        startMs += given.delays[i];
    }
    // Identical pictures have no finite PSNR, so the figure is capped at 99 dB to keep it
    // printable and comparable.
    return std::min(99.0, all.result().psnr);
}

struct Outcome
{
    QByteArray bytes; // empty if nothing fitted
    int encodes = 0;
    double ms = 0;
};

// The peer: FFmpeg's encoders (and gifsicle for GIF) given the same frames, with a halving
// search over their own quality setting, from best to worst.
class Peer
{
public:
    // Writes the frames as numbered PNG files with a concat list giving each one's duration in
    // seconds: 80 ms becomes 0.08. A delay of 0 is written as 1 ms, so that no frame has an empty
    // duration. This happens before search() starts its clock, so the peer's time does not include
    // it.
    Peer(const QString &folder, const codec::HeldFrames &frames, Format format, qint64 limit)
        : m_folder(folder)
        , m_format(format)
        , m_limit(limit)
        , m_frames(frames)
    {
        QFile list(m_folder + QStringLiteral("/frames.ffconcat"));
        list.open(QIODevice::WriteOnly);
        list.write("ffconcat version 1.0\n");
        for (qsizetype i = 0; i < frames.images.size(); ++i) {
            const QString name = QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0'));
            frames.images[i].save(m_folder + QLatin1Char('/') + name);
            // Each file read in milliseconds: its own default of 25 frames a second would round
            // every time to 40 ms.
            list.write(QStringLiteral("file '%1'\noption framerate 1000\nduration %2\n")
                           .arg(name)
                           .arg(std::max(1, frames.delays[i]) / 1000.0)
                           .toUtf8());
        }
    }

    // Tries the best setting first and is done after one encode if that fits. Otherwise it tries
    // the worst, and if that fails too the outcome stays empty after two encodes. Only with one
    // end failing and the other fitting is there a boundary to close in on.
    Outcome search()
    {
        Outcome outcome;
        const qint64 start = monotonicNs();
        // (best, worst) of the setting each encoder has.
        const auto [best, worst] = range();
        // The base GIF does not depend on the setting, so it is made once, inside the timed part.
        // If that fails, the search ends with no bytes and no encodes counted.
        if (m_format == Format::Gif && !prepareGif()) {
            outcome.ms = double(monotonicNs() - start) / 1e6;
            return outcome;
        }
        // An empty result stands for a failed encode and for a file over the limit alike; the
        // search treats both as not fitting. A limit of 0 means there is none.
        const auto tryAt = [&](int setting) {
            ++outcome.encodes;
            const QByteArray bytes = encode(setting);
            return !bytes.isEmpty() && (m_limit == 0 || bytes.size() <= m_limit) ? bytes
                                                                                 : QByteArray();
        };
        outcome.bytes = tryAt(best);
        if (outcome.bytes.isEmpty() && !(outcome.bytes = tryAt(worst)).isEmpty()) {
            int fits = worst, fails = best;
            // Throughout the loop fits is a setting that fitted, with its file in outcome.bytes,
            // and fails is one that did not. The absolute differences let it work whichever end is
            // numerically larger. It stops within a sixteenth of the range: for GIF, 200 / 16
            // gives 12, so if every middle fits it tries 100, 50, 25 and 12, six encodes with the
            // two ends.
            while (std::abs(fits - fails) > std::max(1, std::abs(worst - best) / 16)) {
                const int middle = (fits + fails) / 2;
                const QByteArray bytes = tryAt(middle);
                if (bytes.isEmpty()) {
                    fails = middle;
                } else {
                    fits = middle;
                    outcome.bytes = bytes;
                }
            }
        }
        outcome.ms = double(monotonicNs() - start) / 1e6;
        return outcome;
    }

private:
    // Pairs are ordered best first, not smallest first: a higher WebP quality is better, while a
    // higher lossy or crf value is worse. The values 101 and 257 lie one past the encoders' own
    // scales and are caught in encode() as the lossless and the unreduced case.
    std::pair<int, int> range() const
    {
        switch (m_format) {
        case Format::Gif:
            return { 0, 200 }; // gifsicle --lossy
        case Format::WebP:
            return { 101, 0 }; // quality; 101 lossless
        case Format::WebM:
            return { 4, 63 }; // crf
        case Format::Png:
        case Format::Apng:
            break;
        }
        return { 257, 8 }; // colours; 257 all
    }

    QStringList input() const
    {
        return { "-v",     "error", "-y",
                 "-safe",  "0",     "-f",
                 "concat", "-i",    m_folder + "/frames.ffconcat" };
    }

    // Builds one palette from all the frames and keeps a transparent entry, since GIF has no
    // partial transparency. Each later gifsicle run starts from this file, so the losses of
    // different settings do not add up.
    bool prepareGif()
    {
        return runMs("ffmpeg",
                     input()
                         + QStringList { "-lavfi",
                                         "split[a][b];[a]palettegen=reserve_transparent=1:"
                                         "stats_mode=full[p];[b][p]paletteuse=alpha_threshold=128",
                                         "-fps_mode", "passthrough", "-loop", "0",
                                         m_folder + "/base.gif" })
            >= 0;
    }

    QByteArray encode(int setting)
    {
        const QString out = m_folder + "/peer." + codec::PictureFormat::of(m_format).suffix;
        // Removing the previous result first makes sure that a failed run leaves nothing to read.
        // Otherwise the last setting's file would be taken for this one's.
        QFile::remove(out);
        // A single frame needs the still encoders and an explicit limit of one output frame; the
        // animated variants are chosen for anything longer.
        const bool still = m_frames.images.size() == 1;
        QStringList arguments = input();
        if (still)
            arguments << "-frames:v"
                      << "1";
        switch (m_format) {
        case Format::Gif:
            runMs("gifsicle",
                  { "-O3", QStringLiteral("--lossy=%1").arg(setting), m_folder + "/base.gif", "-o",
                    out });
            break;
        case Format::WebP:
            arguments << "-c:v" << (still ? "libwebp" : "libwebp_anim") << "-loop"
                      << "0";
            if (setting > 100)
                arguments << "-lossless"
                          << "1";
            else
                arguments << "-lossless"
                          << "0"
                          << "-quality" << QString::number(setting);
            runMs("ffmpeg",
                  arguments << "-fps_mode"
                            << "passthrough" << out);
            break;
        case Format::WebM:
            runMs("ffmpeg",
                  arguments << "-c:v"
                            << "libvpx-vp9"
                            << "-pix_fmt"
                            << "yuva420p"
                            << "-b:v"
                            << "0"
                            << "-crf" << QString::number(setting) << "-deadline"
                            << "good"
                            << "-cpu-used"
                            << "4"
                            << "-row-mt"
                            << "1"
                            << "-an"
                            << "-fps_mode"
                            << "passthrough" << out);
            break;
        case Format::Png:
        case Format::Apng:
            // At 257 the palette filter is left out and the frames keep all their colours. Below
            // that they are reduced to the given number and turned back to rgba, so colours are
            // lost but the pixel format stays the same.
            if (setting <= 256)
                arguments << "-lavfi"
                          << QStringLiteral("split[a][b];[a]palettegen=max_colors=%1:"
                                            "reserve_transparent=1[p];[b][p]paletteuse,format=rgba")
                                 .arg(setting);
            arguments << "-pix_fmt"
                      << "rgba"
                      << "-c:v" << (still ? "png" : "apng");
            if (!still)
                arguments << "-plays"
                          << "0"
                          << "-f"
                          << "apng";
            runMs("ffmpeg",
                  arguments << "-fps_mode"
                            << "passthrough" << out);
            break;
        }
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_folder;
    Format m_format;
    qint64 m_limit;
    codec::HeldFrames m_frames;
};

} // namespace

// A row is printed when the filter occurs in the source's name or in the target's; an empty filter
// lets all through. With oursOnly no peer is run, and its columns show "none fits" and zeros.
void printStickerTable(const QString &filter, bool oursOnly)
{
    const QList<balloon::Caption> captions { balloon::Caption {
        QStringLiteral("你好,贴纸"), 11, QPoint(250, 150), QSize(336, 200) } };
    const QList<Source> sources {
        { QStringLiteral("cartoon on clear, 240 × 240, 30 frames"),
          timedFrames(cartoonFrames(30), 100) },
        { QStringLiteral("moving gradient, 336 × 200, 60 frames"),
          timedFrames(generatedFrames(60), 80) },
        { QStringLiteral("photograph, panning, 400 × 300, 40 frames"),
          timedFrames(photographFrames({ 400, 300 }, 40, true), 80) },
    };
    std::printf("| source | target | limit | ours bytes | ours PSNR dB | ours encodes | ours ms | "
                "one encode ms | peer bytes | peer PSNR dB | peer encodes | peer ms | a peer "
                "smaller and as "
                "faithful |\n|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Source &source : sources) {
        for (const sticker::Target &target : sticker::targets()) {
            if (!filter.isEmpty() && !source.name.contains(filter) && !target.name.contains(filter))
                continue;
            const sticker::StickerSearch search(target, captions, sticker::LongAnimation::SpeedUp);
            // The full-quality rendition: every frame the target plays, at its full size.
            const codec::FrameStream picture
                = codec::FrameStream::of(source.frames.images, source.frames.delays);
            const sticker::FrameTiming timing = search.asPlayed(picture);
            const sticker::StickerPainter painter(target, picture.size, captions);
            const std::atomic<bool> cancelled = false;
            sticker::FrameBudget budget(sticker::PaintedFrames::MaxHeldBytes);
            // Held in memory because it is read three times: by the scoring of both results and by
            // the peer's constructor. The timing is the one the target plays, so both sides are
            // judged on the same frames.
            const codec::HeldFrames full
                = sticker::PaintedFrames(picture, painter, cancelled, budget)
                      .at(timing, 1.0)
                      .held(QSize(1 << 15, 1 << 15), std::numeric_limits<qint64>::max());
            const Format format = target.formatFor(timing.isAnimated());
            const qint64 limit = target.limitFor(timing.isAnimated());

            const qint64 start = monotonicNs();
            // Timed on its own, after the reference frames are made, so their painting is not
            // charged to it.
            const sticker::Sticker ours = search.run(picture, cancelled);
            const double oursMs = double(monotonicNs() - start) / 1e6;
            const double oursPsnr
                = ours.ok ? psnrOf(DecodedSticker::of(ours.bytes, format), full) : 0;
            // The floor: the frames painted and encoded once, at the settings the search chose.
            double floorMs = 0;
            if (ours.ok) {
                const qint64 floorStart = monotonicNs();
                sticker::PaintedFrames painted(picture, painter, cancelled, budget);
                // Uses the scale and frame interval the search settled on, and sets the loop count
                // for targets that limit the number of plays, as that count depends on the total
                // time of the thinned frames.
                codec::FrameStream frames
                    = painted.at(timing.atMostEvery(ours.minFrameMs), ours.scale);
                if (target.maxPlays > 0)
                    frames.loopCount = target.loopCountFor(frames.totalMs());
                sticker::StickerEncoder::encode(format, frames, ours.quality, cancelled);
                floorMs = double(monotonicNs() - floorStart) / 1e6;
            }

            QTemporaryDir folder;
            const Outcome peer
                = oursOnly ? Outcome() : Peer(folder.path(), full, format, limit).search();
            const double peerPsnr
                = peer.bytes.isEmpty() ? 0 : psnrOf(DecodedSticker::of(peer.bytes, format), full);
            // The peer wins if it alone produced a file, or if its file is strictly smaller with a
            // PSNR at least as high. Against 200000 bytes at 38.0 dB, 190000 bytes at 37.9 dB does
            // not count.
            const bool beaten = !peer.bytes.isEmpty()
                && (!ours.ok || (peer.bytes.size() < ours.bytes.size() && peerPsnr >= oursPsnr));
            const auto bytes = [](bool made, qint64 count) {
                return made ? QString::number(count) : QStringLiteral("none fits");
            };
            // The temporaries behind qPrintable() live until the end of this full expression, so
            // the pointers stay valid for the whole call but could not be stored beforehand.
            std::printf(
                "| %s | %s | %s | %s | %.1f | %lld | %.0f | %.0f | %s | %.1f | %d | %.0f | %s "
                "|\n",
                qPrintable(source.name), qPrintable(target.name),
                limit ? qPrintable(QString::number(limit)) : "none",
                qPrintable(bytes(ours.ok, ours.bytes.size())), oursPsnr,
                static_cast<long long>(ours.attempts.size()), oursMs, floorMs,
                qPrintable(bytes(!peer.bytes.isEmpty(), peer.bytes.size())), peerPsnr, peer.encodes,
                peer.ms, beaten ? "yes" : "none");
            std::fflush(stdout);
        }
    }
}

} // namespace bench
