#pragma once

#include "caption/captioncomposer.h"
#include "caption/compositepicture.h"
#include "platform/filedialog.h"
#include "platform/fonts.h"
#include "platform/language.h"
#include "shell/mainwindow.h"
#include "support/desktop.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The editor's window as the program starts it, with its composite picture; on exit() or
// destruction it goes as at the program's exit: exit hook first, then the window.
class EditorFixture
{
public:
    EditorFixture()
    {
        platform::mapDesignFonts();
        platform::useChinese();
        m_window = std::make_unique<shell::MainWindow>(m_composite);
        m_window->show();
    }
    ~EditorFixture() { exit(); }
    EditorFixture(const EditorFixture &) = delete;
    EditorFixture &operator=(const EditorFixture &) = delete;

    [[nodiscard]] bool waitForExposed()
    {
        return QTest::qWaitForWindowExposed(m_window.get())
            && Desktop::waitUntilPlaced(m_window.get());
    }

    void exit()
    {
        m_composite.releaseAtExit();
        m_window.reset();
    }

    template<typename T = QWidget> T *control(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromUtf8(name));
    }

    // The file dialog answers every question with this path, or cancels with none; what it was
    // asked goes to asked.
    void answer(const std::optional<QString> &path,
                QList<platform::FileDialog::Kind> *asked = nullptr) const
    {
        control<platform::FileDialog>("通用对话框1")
            ->setChooser([path, asked](platform::FileDialog::Kind kind) {
                if (asked)
                    *asked << kind;
                return path;
            });
    }

    // Adds a caption at the fixed point and waits until its composite shows.
    [[nodiscard]] bool addCaption() const
    {
        QSignalSpy shown(composer(), &caption::CaptionComposer::compositeShown);
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        return shown.wait(10000);
    }

    shell::MainWindow &window() const { return *m_window; }
    caption::CompositePicture &composite() { return m_composite; }
    caption::CaptionComposer *composer() const
    {
        return m_window->findChild<caption::CaptionComposer *>();
    }

private:
    caption::CompositePicture m_composite;
    std::unique_ptr<shell::MainWindow> m_window;
};
