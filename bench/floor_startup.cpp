// The floor for start-up: one 352 × 416 window showing the same Chinese welcome text and the same
// embedded picture in labels, printing the same line as the editor's benchmark build when its
// first frame is on the screen.
#include "platform/linebreaks.h"
#include "platform/paintwait.h"
#include "shell/studio.h"
#include "stats.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("floor"));
    window.setFixedSize(352, 416);
    auto *text = new QLabel(platform::normalizeLineBreaks(studio::welcomeText()), &window);
    text->setGeometry(16, 24, 320, 104);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *label = new QLabel(&window);
    label->setGeometry(8, 208, 336, 200);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setPixmap(QPixmap(QStringLiteral(":/assets/sample.bmp")));
    window.show();
    new platform::PaintWait(
        { &window }, 10000,
        [] {
            std::printf("first-frame %lld\n", static_cast<long long>(bench::monotonicNs()));
            std::fflush(stdout);
        },
        &window);
    return app.exec();
}
