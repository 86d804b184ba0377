/*
 * Measures what exporting one large animation costs in memory and time, target by target. A single
 * GIF is generated once and handed to a fresh job for each target, which runs under a local event
 * loop while a timer probes how often that loop gets its turn. The settings the finished sticker
 * reports then drive one streamed encode as the floor. Both peaks come from the same process-wide
 * counter in /proc, so it is reset just before each piece of work and read before the next reset.
 */
#include "memorybench.h"

#include "codec/animationreader.h"
#include "codec/gifencoder.h"
#include "exporting/stickerjob.h"
#include "platform/memory.h"
#include "stats.h"
#include "sticker/paintedframes.h"
#include "sticker/stickerencoder.h"
#include "support/stickersources.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cstdio>

namespace bench {

namespace {

constexpr int Frames = 600;
constexpr QSize Size(800, 800);

QByteArray bigGif()
{
    codec::FrameStream frames;
    frames.size = Size;
    frames.delays = QList<int>(Frames, 40);
    // Each frame is drawn as it is handed to take, so the stream itself holds none of the 600. A
    // false from take ends the pass at once and is passed on.
    frames.pass = [](const codec::FrameStream::Take &take) {
        for (int i = 0; i < Frames; ++i) {
            if (!take(i, movingShapes(Size.width(), i)))
                return false;
        }
        return true;
    };
    const std::atomic<bool> cancelled = false;
    return codec::GifEncoder::encode(frames, 16, cancelled);
}

// Gives the first number after the field name: "VmRSS: 2048 kB" yields 2048. The field must
// include its colon, since parsing starts right behind it. The result is -1 when no line begins
// with the field.
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The peak resident size counts from now on.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// The floor: the least work that makes the same sticker, one encode at the settings the search
// chose, each frame decoded and painted as it is encoded and none held.
qint64 oneEncodeBytes(const QByteArray &gif, const sticker::Target &target,
                      const QList<balloon::Caption> &captions, const sticker::Sticker &made)
{
    const std::atomic<bool> cancelled = false;
    const codec::FrameStream picture = codec::AnimationReader::stream(gif, &cancelled);
    const sticker::StickerSearch search(target, captions, sticker::LongAnimation::SpeedUp);
    const sticker::StickerPainter painter(target, picture.size, captions);
    sticker::FrameBudget none(0);
    sticker::PaintedFrames painted(picture, painter, cancelled, none);
    // Rebuilds the chosen rendition from the sticker's own minFrameMs and scale on the same played
    // timing, so that the caller can compare the size returned with the job's.
    const codec::FrameStream frames
        = painted.at(search.asPlayed(picture).atMostEvery(made.minFrameMs), made.scale);
    return sticker::StickerEncoder::encode(made.format, frames, made.quality, cancelled).size();
}

} // namespace

void printExportMemoryTable(const QString &filter)
{
    const QByteArray gif = bigGif();
    const QList<balloon::Caption> captions { balloon::Caption {
        QStringLiteral("你好,贴纸"), 11, QPoint(250, 150), QSize(336, 200) } };
    std::printf("source: %d frames of %d × %d, %lld bytes\n\n", Frames, Size.width(), Size.height(),
                static_cast<long long>(gif.size()));
    std::printf("| target | bytes | limit | encodes | ms | floor ms | resident before MiB | peak "
                "MiB | floor peak MiB | longest GUI wait ms |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const sticker::Target &target : sticker::targets()) {
        if (!filter.isEmpty() && !target.name.contains(filter))
            continue;
        exporting::StickerJob job;
        QEventLoop loop;
        sticker::Sticker made;
        QObject::connect(&job, &exporting::StickerJob::finished, &loop,
                         [&](const sticker::Sticker &sticker) {
                             made = sticker;
                             loop.quit();
                         });
        QElapsedTimer sinceTick;
        qint64 longestWait = 0;
        QTimer ping;
        // restart() returns the time since the previous tick and starts again, so this keeps the
        // largest gap between ticks. A loop that is never held up shows about 50 ms.
        QObject::connect(&ping, &QTimer::timeout,
                         [&] { longestWait = std::max(longestWait, sinceTick.restart()); });
        const qint64 before = statusKb("VmRSS:");
        resetPeak();
        const qint64 start = monotonicNs();
        sinceTick.start();
        ping.start(50);
        job.start(gif, captions, target, sticker::LongAnimation::SpeedUp);
        loop.exec();
        ping.stop();
        const double ms = double(monotonicNs() - start) / 1e6;
        // Must be read before the reset below, which discards the job's high mark.
        const qint64 peak = statusKb("VmHWM:");

        resetPeak();
        const qint64 floorStart = monotonicNs();
        // When nothing fitted there are no settings to repeat, so the floor's encode is skipped
        // and its time is close to 0.
        const qint64 floorBytes = made.ok ? oneEncodeBytes(gif, target, captions, made) : 0;
        const double floorMs = double(monotonicNs() - floorStart) / 1e6;
        platform::returnFreedMemory();
        if (floorBytes != made.bytes.size())
            std::printf("(the floor's encode gave %lld bytes)\n",
                        static_cast<long long>(floorBytes));
        // VmHWM does not fall when memory is given back, so read here it still holds the floor's
        // peak. The /proc figures are in KiB, hence the division by 1024.
        std::printf("| %s | %s | %lld | %lld | %.0f | %.0f | %.0f | %.0f | %.0f | %lld |\n",
                    qPrintable(target.name),
                    made.ok ? qPrintable(QString::number(made.bytes.size())) : "none fits",
                    static_cast<long long>(made.limit),
                    static_cast<long long>(made.attempts.size()), ms, floorMs, before / 1024.0,
                    peak / 1024.0, statusKb("VmHWM:") / 1024.0,
                    static_cast<long long>(longestWait));
        std::fflush(stdout);
    }
}

} // namespace bench
