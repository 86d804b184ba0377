#include "shell/editor.h"

#include "platform/fileio.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "platform/paintwait.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTimer>

namespace shell {

namespace {

// The icon is no part of the window's first frame: it follows once that is on the screen.
void setIconOnceShown(QWidget *window)
{
    new platform::PaintWait(
        { window }, 10000,
        [window] {
            QTimer::singleShot(0, window, [window] {
                QIcon icon;
                for (int size : { 16, 24, 32 })
                    icon.addFile(QStringLiteral(":/assets/icon-%1.png").arg(size),
                                 QSize(size, size));
                window->setWindowIcon(icon);
            });
        },
        window);
}

} // namespace

Editor::Editor()
    : m_document(platform::readWholeFile(QStringLiteral(":/assets/sample.bmp")))
{
    platform::mapDesignFonts();
    platform::useChinese();
    // After the exit hook, finishing workers release their captures unstored.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_document,
                     &document::PictureDocument::releaseAtExit);
    m_window = std::make_unique<MainWindow>(&m_document);
    setIconOnceShown(m_window.get());
}

Editor::~Editor()
{
    close();
}

void Editor::close()
{
    m_document.releaseAtExit();
    m_window.reset();
}

} // namespace shell
