/*
 * Times two programs from spawn to first frame and to exit, and takes their peak memory from the
 * kernel's accounting. Each run spawns the program with its standard output on a pipe, waits for
 * the line carrying its frame time, closes its window by title and reaps it. Runs that fail at any
 * of these steps are counted and left out of the medians.
 */
#include "startupbench.h"

#include "tools/windowcontrol/windowcontrol.h"

#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

struct Sample
{
    double firstFrameMs = 0;
    double exitMs = 0;
    double peakRssMiB = 0;
    bool ok = false;
};

// Reads the program's "first-frame <ns>" line, waiting at most 20 s.
qint64 firstFrameStamp(int fd)
{
    // Read a byte at a time, with the 20 s limit starting anew for each byte. A timeout, an error
    // or the end of the pipe gives 0, which runOnce() takes as failure.
    QByteArray line;
    char c;
    while (!line.endsWith('\n')) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 20000) <= 0 || read(fd, &c, 1) != 1)
            return 0;
        line += c;
    }
    return line.startsWith("first-frame ") ? line.mid(12).trimmed().toLongLong() : 0;
}

Sample runOnce(const char *program, const QString &title)
{
    Sample sample;
    int out[2];
    if (pipe(out) != 0)
        return sample;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char *argv[] = { const_cast<char *>(program), nullptr };

    pid_t pid = 0;
    const qint64 start = monotonicNs();
    const bool spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or a child that dies without printing would
    // never show as end of file.
    close(out[1]);
    if (!spawned) {
        close(out[0]);
        return sample;
    }
    const qint64 firstFrame = firstFrameStamp(out[0]);
    close(out[0]);

    tools::WindowControl windows;
    std::optional<uint32_t> window;
    // Looks for the window for about 2 s: 200 tries, 10 ms apart.
    for (int tries = 0; tries < 200 && !(window = windows.findByTitle(title)); ++tries)
        QThread::msleep(10);
    if (window)
        windows.requestClose(*window);
    else
        kill(pid, SIGTERM);

    int status = 0;
    rusage usage {};
    // wait4() reports the usage of this child alone, where getrusage() would mix all the children
    // reaped so far. Linux gives ru_maxrss in KiB.
    wait4(pid, &status, 0, &usage);
    sample.exitMs = double(monotonicNs() - start) / 1e6;
    // The child's stamp and start can be subtracted because the steady clock is shared by all
    // processes on the machine. Without a stamp the result is meaningless, and ok stays false.
    sample.firstFrameMs = double(firstFrame - start) / 1e6;
    sample.peakRssMiB = double(usage.ru_maxrss) / 1024.0;
    sample.ok = firstFrame > 0 && window && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return sample;
}

} // namespace

QList<Row> startupRows(int runs)
{
    QList<double> frame[2], exit[2], rss[2];
    int failures = 0;
    for (int i = 0; i < runs; ++i) {
        // Side by side, so that the state of the machine weighs on both alike.
        const Sample samples[2] = { runOnce(EDITOR_STARTUP, QStringLiteral("墨蝉表情编辑器")),
                                    runOnce(FLOOR_STARTUP, QStringLiteral("floor")) };
        for (int which = 0; which < 2; ++which) {
            // A failed run drops out of that program's samples only, so the two medians may rest
            // on different numbers of runs.
            if (!samples[which].ok) {
                ++failures;
                continue;
            }
            frame[which] << samples[which].firstFrameMs;
            exit[which] << samples[which].exitMs;
            rss[which] << samples[which].peakRssMiB;
        }
    }
    if (failures)
        std::fprintf(stderr, "start-up: %d runs failed\n", failures);
    return {
        { QStringLiteral("start-up to first frame on screen (median)"), percentile(frame[0], 0.5),
          percentile(frame[1], 0.5), QStringLiteral("ms") },
        { QStringLiteral("start, close at first frame, clean exit (median)"),
          percentile(exit[0], 0.5), percentile(exit[1], 0.5), QStringLiteral("ms") },
        { QStringLiteral("peak resident memory (median)"), percentile(rss[0], 0.5),
          percentile(rss[1], 0.5), QStringLiteral("MiB") },
    };
}

} // namespace bench
