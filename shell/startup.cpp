#include "shell/startup.h"

#include "caption/compositepicture.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "platform/windowsystem.h"
#include "shell/mainwindow.h"

#include <QApplication>

namespace shell {

int runEditor(int &argc, char **argv, const std::function<void(QWidget &window)> &whenShown)
{
    platform::preferX11();
    QApplication app(argc, argv);
    platform::mapDesignFonts();
    platform::useChinese();

    // Outlives the window, so capture workers still finishing at exit find it.
    caption::CompositePicture composite;
    // The exit hook: after it, finishing workers release their captures unstored.
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&composite] { composite.releaseAtExit(); });

    MainWindow window(composite);
    window.show();
    if (whenShown)
        whenShown(window);
    app.exec();
    return 0;
}

} // namespace shell
