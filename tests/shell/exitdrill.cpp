// The editor closing its window while captures are still on their way: once the first frame is
// on screen it adds three captions at once, then closes the window after the number of
// milliseconds given as its argument. It prints how many capture threads were running then.
#include "caption/captioncomposer.h"
#include "platform/paintwait.h"
#include "shell/startup.h"

#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    const int delayMs = argc > 1 ? std::atoi(argv[1]) : 0;
    // The delay is the drill's own argument, not a file for the editor to open.
    int editorArguments = 1;
    return shell::runEditor(editorArguments, argv, [delayMs](QWidget &window) {
        auto *composer = window.findChild<caption::CaptionComposer *>();
        new platform::PaintWait(
            { &window }, 5000,
            [&window, composer, delayMs] {
                composer->addAtFixedPoint();
                composer->addAtPointer();
                composer->addAtFixedPoint();
                QTimer::singleShot(delayMs, &window, [&window, composer] {
                    std::printf("in-flight %d\n", composer->capturesRunning());
                    std::fflush(stdout);
                    window.close();
                });
            },
            &window);
    });
}
