// The editor as shipped, printing one line when its first frame is on the screen:
//   first-frame <steady clock ns>
#include "platform/paintwait.h"
#include "shell/startup.h"
#include "stats.h"

#include <QWidget>
#include <cstdio>

int main(int argc, char *argv[])
{
    return shell::runEditor(argc, argv, [](QWidget &window) {
        new platform::PaintWait(
            { &window }, 10000,
            [] {
                std::printf("first-frame %lld\n", static_cast<long long>(bench::monotonicNs()));
                std::fflush(stdout);
            },
            &window);
    });
}
