// Prints the editor's figures beside those of a floor program built from bare Qt, measured side
// by side in one run so that the state of the machine weighs on both alike.
#include "animationbench.h"
#include "captionbench.h"
#include "memorybench.h"
#include "platform/fonts.h"
#include "startupbench.h"
#include "stickerbench.h"

#include <QApplication>
#include <QSysInfo>
#include <cstdio>

namespace {

void print(const QList<bench::Row> &rows)
{
    for (const bench::Row &row : rows) {
        const QString floor
            = row.floor > 0 ? QString::number(row.floor, 'f', 1) : QStringLiteral("–");
        const QString ratio
            = row.floor > 0 ? QString::number(row.editor / row.floor, 'f', 2) : QStringLiteral("–");
        std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(row.measure),
                    qPrintable(QString::number(row.editor, 'f', 1)), qPrintable(floor),
                    qPrintable(ratio), qPrintable(row.unit));
        std::fflush(stdout);
    }
}

} // namespace

// mochan-bench [RUNS] [latency|startup|stickers|memory|animation [SOURCE]]: with "latency", only
// the idle add-caption latency, for the desktops other than the bare X server; with "startup", only
// the start-up figures; with "stickers", only the export's stickers (of the sources or chats whose
// names hold SOURCE, if given; a further "ours" leaves the peers out); with "memory", each chat's
// sticker of a GIF that decodes to gigabytes, with the peak memory (of the chats whose names hold
// SOURCE, if given); with "animation", only the animated captions' figures (of the sources whose
// names hold SOURCE, if given).
int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(15, QByteArray(argv[1]).toInt()) : 31;
    const bool latencyOnly = argc > 2 && QByteArray(argv[2]) == "latency";
    if (argc > 2 && QByteArray(argv[2]) == "stickers") {
        QApplication app(argc, argv);
        platform::mapDesignFonts();
        bench::printStickerTable(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString(),
                                 argc > 4 && QByteArray(argv[4]) == "ours");
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "memory") {
        QApplication app(argc, argv);
        platform::mapDesignFonts();
        bench::printExportMemoryTable(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "animation") {
        QApplication app(argc, argv);
        platform::mapDesignFonts();
        bench::printAnimationTables(runs, argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
        return 0;
    }
    std::printf(
        "| measure (%d runs each) | editor | floor | ratio | unit |\n|---|---|---|---|---|\n",
        runs);
    if (!latencyOnly)
        print(bench::startupRows(runs));
    if (argc > 2 && QByteArray(argv[2]) == "startup")
        return 0;

    QApplication app(argc, argv);
    platform::mapDesignFonts();
    print(bench::captionLatencyRows(runs, !latencyOnly));
    if (!latencyOnly)
        print(bench::steadyStateRows());
    return 0;
}
