#include "caption/compositepicture.h"
#include "platform/fonts.h"
#include "shell/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::mapDesignFonts();

    // Outlives the window, so capture workers still finishing at exit find it.
    caption::CompositePicture composite;
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&composite] { composite.releaseAtExit(); });

    shell::MainWindow window(composite);
    window.show();
    app.exec();
    return 0;
}
