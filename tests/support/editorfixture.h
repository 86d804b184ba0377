#pragma once

#include "caption/captioncomposer.h"
#include "document/picturedocument.h"
#include "exporting/exportwindow.h"
#include "platform/filedialog.h"
#include "shell/editor.h"
#include "support/desktop.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// The editor as the program starts it (shell::Editor), shown; on exit() or destruction it goes
// as at the program's exit: exit hook first, then the window.
class EditorFixture
{
public:
    EditorFixture() { m_editor.window().show(); }

    [[nodiscard]] bool waitForExposed()
    {
        if (!QTest::qWaitForWindowExposed(&m_editor.window()))
            return false;
        // A Wayland compositor's window manager may move the window again once it is active:
        // it is made active before it is left to settle, as a user's first press would.
        if (Desktop::isRootlessXwayland()) {
            m_editor.window().activateWindow();
            if (!QTest::qWaitForWindowActive(&m_editor.window()))
                return false;
        }
        return Desktop::waitUntilPlaced(&m_editor.window());
    }

    void exit() { m_editor.close(); }

    template<typename T = QWidget> T *control(const char *name) const
    {
        return m_editor.window().findChild<T *>(QString::fromUtf8(name));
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
    [[nodiscard]] bool addCaption()
    {
        QSignalSpy shown(&document(), &document::PictureDocument::compositeShown);
        QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
        return shown.wait(10000);
    }

    // A left press on the picture at a point of the cover, as a user makes it: the pointer
    // there first, so that a caption at the pointer pops up at the press.
    void pressOnPicture(QPoint at) const
    {
        QWidget *cover = control("图片框2");
        Desktop::movePointer(composer(), cover, at);
        QTest::mousePress(cover, Qt::LeftButton, {}, at);
    }

    // Opens 导出表情 as Ctrl+E does, on the chat of the row; null without the action or window.
    exporting::ExportWindow *openExport(int targetRow) const
    {
        QAction *action = nullptr;
        for (QAction *each : window().actions()) {
            if (each->text() == QStringLiteral("导出表情…"))
                action = each;
        }
        if (!action || !action->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+E"))))
            return nullptr;
        action->trigger();
        auto *exporting = window().findChild<exporting::ExportWindow *>();
        if (exporting)
            exporting->findChild<QListWidget *>(QStringLiteral("targetList"))
                ->setCurrentRow(targetRow);
        return exporting;
    }

    shell::MainWindow &window() const { return m_editor.window(); }
    document::PictureDocument &document() { return m_editor.document(); }
    caption::CaptionComposer *composer() const
    {
        return m_editor.window().findChild<caption::CaptionComposer *>();
    }

private:
    shell::Editor m_editor;
};
