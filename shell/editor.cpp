#include "shell/editor.h"

#include "codec/stillreader.h"
#include "platform/fileio.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "platform/paintwait.h"

#include <QCoreApplication>
#include <QIcon>
#include <QResource>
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
                // Through the still reader, which reads a picture as the format it is: one of
                // unknown kind has Qt load every image plugin to ask whether it reads it.
                QIcon icon;
                for (int size : { 16, 24, 32 }) {
                    const QString path = QStringLiteral(":/assets/icon-%1.png").arg(size);
                    icon.addPixmap(QPixmap::fromImage(
                        codec::readStill(platform::readWholeFile(path), qint64(size) * size)));
                }
                window->setWindowIcon(icon);
            });
        },
        window);
}

// The sample picture is stored uncompressed, so that the document holds the program's own bytes
// in place rather than a copy.
QByteArray samplePicture()
{
    const QResource sample(QStringLiteral(":/assets/sample.bmp"));
    if (sample.compressionAlgorithm() != QResource::NoCompression)
        return sample.uncompressedData();
    return QByteArray::fromRawData(reinterpret_cast<const char *>(sample.data()), sample.size());
}

} // namespace

Editor::Editor()
    : m_document(samplePicture())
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
