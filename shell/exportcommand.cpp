/*
 * Makes stickers from the command line without a window. A run first reads and checks the files
 * and stops before making any sticker if a problem turns up; then it turns each pair of file and
 * chat into a job. A few threads take jobs from one shared counter, and each job reads its file,
 * lays the caption out in the main window's box, runs the search for the chat's target and writes
 * the result under a name built from file and chat. The threads share a budget for painted frames
 * and a lock for printing.
 */
#include "shell/exportcommand.h"

#include "balloon/balloonpainter.h"
#include "codec/animationreader.h"
#include "codec/pictureformat.h"
#include "composite/framelayout.h"
#include "pictures/picturecheck.h"
#include "pictures/picturetransfer.h"
#include "platform/fileio.h"
#include "platform/memory.h"
#include "shell/mainwindow.h"
#include "sticker/stickerfacts.h"
#include "sticker/stickersearch.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace shell {

namespace {

// Writes the line as UTF-8 whatever the locale, and flushes so that each sticker's line shows as
// soon as it is done, even when the output is a pipe.
void print(std::FILE *stream, const QString &line)
{
    const QByteArray text = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(text.constData(), 1, size_t(text.size()), stream);
    std::fflush(stream);
}

// The caption as the main window shows it on this picture: the picture fitted in the box, the
// balloon's tip where the command puts it, turned where it would leave the picture; or the text
// across the picture.
QList<balloon::Caption> captionOn(const ExportCommand &command, QSize picture)
{
    if (command.caption.isEmpty())
        return {};
    const QSize box = MainWindow::PictureSize;
    // Where the picture lies inside the box: the positions below are in box coordinates, not in
    // the picture's pixels.
    const QRect shown = composite::FrameLayout::fittedRect(QSizeF(picture), box);
    // By default the middle of the lower third.
    const QPoint at = command.at.value_or(QPoint(picture.width() / 2, picture.height() * 5 / 6));
    // Scales the point from picture pixels to the box. For a 672×400 picture shown at 336×200 from
    // the origin, the default point is (336, 333), and the tip comes to (168, 167), as 166.5
    // rounds up.
    const QPoint tip = shown.topLeft()
        + QPoint(int(std::lround(at.x() * double(shown.width()) / picture.width())),
                 int(std::lround(at.y() * double(shown.height()) / picture.height())));
    // A text across the picture has no tail, so its placement is 0 and --at gives only its height;
    // sideways it stays centred on the picture.
    if (command.style != balloon::CaptionStyle::Balloon) {
        const bool top = command.style == balloon::CaptionStyle::TopText;
        const QPoint middle(shown.center().x(),
                            command.at ? tip.y()
                                : top  ? shown.top()
                                       : shown.bottom());
        return { balloon::Caption { command.caption, 0, middle, box, command.style,
                                    command.edge } };
    }
    balloon::BalloonPainter painter;
    painter.setText(command.caption);
    const balloon::TailPlacement placement
        = balloon::BalloonShape::placementWithin(painter.bodySize(), command.placement, tip, shown);
    return { balloon::Caption { command.caption, placement.value(), tip, box } };
}

// The complete base name drops only the last suffix: cat.v2.gif becomes cat.v2-, then the chat's
// command and the suffix of the format the search settled on.
QString outputName(const QString &file, const sticker::Target &target, sticker::Format format)
{
    return QStringLiteral("%1-%2.%3")
        .arg(QFileInfo(file).completeBaseName(), target.command,
             codec::PictureFormat::of(format).suffix);
}

} // namespace

QString ExportCommand::chatsHelp()
{
    QStringList lines { QStringLiteral("Chats:") };
    for (const sticker::Target &target : sticker::targets()) {
        const QString animated = codec::PictureFormat::of(target.animated).suffix.toUpper();
        const QString still = codec::PictureFormat::of(target.still).suffix.toUpper();
        // In a target a limit of 0 stands for none, so its part is left out of the line.
        QString limits = target.maxBytes > 0 ? QStringLiteral("%1 (still %2)")
                                                   .arg(sticker::kilobytes(target.maxBytes),
                                                        sticker::kilobytes(target.maxStillBytes))
                                             : QStringLiteral("no limit");
        if (target.side > 0)
            limits += QStringLiteral(", %1 px").arg(target.side);
        else if (target.canvas == sticker::Target::Canvas::Within)
            limits += QStringLiteral(", %1×%2 px")
                          .arg(target.within.width())
                          .arg(target.within.height());
        if (target.maxMs > 0)
            limits += QStringLiteral(", %1 s").arg(target.maxMs / 1000.0);
        if (target.maxFrames > 0)
            limits
                += QStringLiteral(", %1 to %2 frames").arg(target.minFrames).arg(target.maxFrames);
        if (target.maxPlays > 0)
            limits += QStringLiteral(", 1 to %1 plays, all within that time").arg(target.maxPlays);
        // The negative width pads the command on the right to 15 places, which lines up the names.
        // A chat that takes only stills lists its still format on both sides of the slash.
        lines << QStringLiteral("  %1  %2  %3/%4, %5")
                     .arg(target.command, -15)
                     .arg(target.name, target.stillOnly ? still : animated, still, limits);
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int ExportCommand::run() const
{
    // Everything is checked before anything is written.
    QStringList problems;
    if (!QDir().mkpath(outputFolder))
        problems
            << QStringLiteral("无法创建文件夹“%1”").arg(QDir::toNativeSeparators(outputFolder));
    QHash<QString, QString> names; // a base name, and the file that has it
    for (const QString &file : files) {
        // The bytes serve only this check and are dropped with each turn, so the run never holds
        // all the files at once; the jobs read them again.
        QByteArray bytes;
        QString error;
        const QString shown = QDir::toNativeSeparators(file);
        if (!platform::readFile(file, pictures::PictureTransfer::MaxImportBytes, &bytes, &error)) {
            problems << QStringLiteral("无法读取“%1”:%2").arg(shown, error);
            continue;
        }
        if (pictures::PictureCheck::of(bytes).outcome
            != pictures::PictureCheck::Outcome::Showable) {
            problems << QStringLiteral("“%1”里没有可以导出的图片").arg(shown);
            continue;
        }
        const QString base = QFileInfo(file).completeBaseName();
        // Output names hold no folder and no original suffix: a/cat.gif and b/cat.png would both
        // be written as cat- and the chat.
        if (names.contains(base))
            problems << QStringLiteral("“%1”和“%2”的表情文件名相同")
                            .arg(QDir::toNativeSeparators(names[base]), shown);
        names.insert(base, file);
    }
    if (!problems.isEmpty()) {
        for (const QString &problem : std::as_const(problems))
            print(stderr, problem);
        return 1;
    }

    // One sticker a job, each core taking the next.
    struct Job
    {
        QString file;
        const sticker::Target *target;
    };
    std::vector<Job> jobs;
    for (const QString &file : files)
        for (const sticker::Target *target : targets)
            jobs.push_back({ file, target });
    // The post-increment hands each index to just one thread. An index past the end tells a thread
    // to stop.
    std::atomic<size_t> next = 0;
    std::atomic<bool> failed = false;
    // Nothing sets this: the export runs to its end, but the reader and the search ask for a flag.
    const std::atomic<bool> cancelled = false;
    std::mutex printing;
    sticker::FrameBudget budget(sticker::StickerSearch::HeldAtOnceBytes);
    // Captures by reference, so the threads must be joined before these locals go.
    const auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const Job &job = jobs[i];
            QByteArray bytes;
            QString error;
            QString line;
            bool written = false;
            if (platform::readFile(job.file, pictures::PictureTransfer::MaxImportBytes, &bytes,
                                   &error)) {
                const codec::FrameStream frames = codec::AnimationReader::stream(bytes, &cancelled);
                const sticker::Sticker made
                    = sticker::StickerSearch(
                          job.target->advisedFor(bytes), captionOn(*this, frames.size),
                          sticker::LongAnimation::SpeedUp, sticker::StickerSearch::Preview::None)
                          .run(frames, cancelled, {}, &budget);
                platform::returnFreedMemory();
                const QString facts = sticker::factsOf(made, sticker::LongAnimation::SpeedUp);
                if (made.ok) {
                    const QString out
                        = QDir(outputFolder)
                              .filePath(outputName(job.file, *job.target, made.format));
                    written = platform::writeFile(out, made.bytes, &error);
                    // arg() with several strings fills the places in one pass, so a file name that
                    // itself holds %2 is not filled in again.
                    line = written
                        ? QStringLiteral("%1  %2  %3  %4")
                              .arg(QDir::toNativeSeparators(job.file), job.target->command,
                                   QDir::toNativeSeparators(out), facts)
                        : QStringLiteral("%1  %2  无法保存“%3”:%4")
                              .arg(QDir::toNativeSeparators(job.file), job.target->command,
                                   QDir::toNativeSeparators(out), error);
                } else {
                    line = QStringLiteral("%1  %2  %3")
                               .arg(QDir::toNativeSeparators(job.file), job.target->command, facts);
                }
            } else {
                line = QStringLiteral("%1  %2  无法读取:%3")
                           .arg(QDir::toNativeSeparators(job.file), job.target->command, error);
            }
            failed = failed || !written;
            // Held just for the print, so that lines from two threads don't mix.
            const std::lock_guard guard(printing);
            print(written ? stdout : stderr, line);
        }
    };
    // However many cores the machine has: each search keeps both cores busy much of the time
    // and has encoders of its own, and the searches share one budget of painted frames.
    const size_t workers = std::min<size_t>(sticker::StickerSearch::SearchesAtOnce, jobs.size());
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread is a worker too: with one job no thread is started.
    for (size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
    return failed ? 1 : 0;
}

} // namespace shell
