// Drives a window on the X display from outside, for the scripts:
//   mochan-xtool wait TITLE [SECONDS]   wait until a window with that title is on screen
//   mochan-xtool shot TITLE FILE        save a picture of that window
//   mochan-xtool close TITLE            ask that window to close
//   mochan-xtool owner SELECTION [SECONDS]  wait until a program owns that selection
#include "tools/windowcontrol/windowcontrol.h"

#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: mochan-xtool wait|shot|close TITLE [ARG], or owner SELECTION [SECONDS]\n");
        return 2;
    }
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString title = QString::fromLocal8Bit(argv[2]);
    tools::WindowControl windows;
    if (!windows.isConnected()) {
        std::fprintf(stderr, "mochan-xtool: no X display\n");
        return 1;
    }

    const int seconds = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 30;
    const QDeadlineTimer deadline(seconds * 1000);
    if (command == QLatin1String("owner")) {
        while (!windows.selectionHasOwner(argv[2])) {
            if (deadline.hasExpired())
                return 1;
            QThread::msleep(20);
        }
        return 0;
    }
    if (command == QLatin1String("wait")) {
        while (!windows.findByTitle(title)) {
            if (deadline.hasExpired())
                return 1;
            QThread::msleep(50);
        }
        // Let the first frame reach the screen.
        QThread::msleep(300);
        return 0;
    }
    const auto window = windows.findByTitle(title);
    if (!window) {
        std::fprintf(stderr, "mochan-xtool: no window titled %s\n", argv[2]);
        return 1;
    }
    if (command == QLatin1String("shot") && argc > 3)
        return windows.picture(*window).save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
    if (command == QLatin1String("close"))
        return windows.requestClose(*window) ? 0 : 1;
    std::fprintf(stderr, "mochan-xtool: unknown command\n");
    return 2;
}
