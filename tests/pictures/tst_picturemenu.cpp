/*
 * Presses shortcut keys in a live editor window and checks what each one does, then checks that
 * the menu's actions carry the same keys. A data row gives the keys, where the focus is, what the
 * clipboard holds and the expected effect; the shared test body builds that state, sends the keys
 * to the focused widget and branches on the effect. Each row gets a new editor, which has to be
 * the active window before focus or shortcuts can work. The editor's file dialog gets a chooser
 * that notes what was asked and cancels.
 */
#include "codec/pictureformat.h"
#include "exporting/exportwindow.h"
#include "pictures/picturebox.h"
#include "pictures/picturemenu.h"
#include "platform/filedialog.h"
#include "support/editorfixture.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QAction>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using pictures::PictureBox;
using platform::FileDialog;

// Where the keyboard is when the keys are pressed.
enum class Focus { Picture, EmptySelection, Selection };
// What the clipboard holds before.
enum class Holds { Nothing, Text, Picture };
// What the keys must do.
enum class Effect {
    OpensExport,
    OpenDialog,
    SaveDialog,
    Help,
    CopiesPicture,
    CopiesText,
    ImportsPicture,
    PastesText,
    EditsText
};
// Data columns and QFETCH go through Qt's meta-type system, which these enums join here.
Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Holds)
Q_DECLARE_METATYPE(Effect)

// The keyboard as a desktop program's users expect it, with the menu showing the same keys.
class tst_PictureMenu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Runs after each data row too, so typed text, focus and pictures do not carry over. The
    // clipboard does, since it belongs to the application.
    void cleanup() { m_editor.reset(); }
    void keys_data();
    void keys();
    void menuShowsShortcuts();

private:
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_PictureMenu::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
    m_editor->window().activateWindow();
    // The window system grants activation in its own time, so it is waited for. In an inactive
    // window setFocus() gives no widget the keyboard, and focusWidget() could be null when the
    // keys are sent.
    QTRY_VERIFY(m_editor->window().isActiveWindow());
}

void tst_PictureMenu::keys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<Holds>("holds");
    QTest::addColumn<Effect>("effect");
    // A standard key resolves to the first binding of the platform the test runs on, so the "Ctrl"
    // in the row names is only a label.
    const QKeySequence copy(QKeySequence::Copy), paste(QKeySequence::Paste);
    QTest::newRow("Ctrl+O imports") << QKeySequence(QKeySequence::Open) << Focus::Picture
                                    << Holds::Nothing << Effect::OpenDialog;
    QTest::newRow("Ctrl+S saves") << QKeySequence(QKeySequence::Save) << Focus::EmptySelection
                                  << Holds::Nothing << Effect::SaveDialog;
    const QKeySequence exporting(QStringLiteral("Ctrl+E"));
    QTest::newRow("Ctrl+E exports from the picture")
        << exporting << Focus::Picture << Holds::Nothing << Effect::OpensExport;
    // Repeated from the text box because a focused editor may claim a key before a window shortcut
    // sees it.
    QTest::newRow("Ctrl+E exports from the caption box")
        << exporting << Focus::EmptySelection << Holds::Nothing << Effect::OpensExport;
    QTest::newRow("F1 helps") << QKeySequence(QKeySequence::HelpContents) << Focus::Picture
                              << Holds::Nothing << Effect::Help;
    QTest::newRow("copy on the picture")
        << copy << Focus::Picture << Holds::Nothing << Effect::CopiesPicture;
    // The text box has nothing to copy without a selection, so the keys copy the picture; the next
    // row shows that selected text wins.
    QTest::newRow("copy, nothing selected")
        << copy << Focus::EmptySelection << Holds::Nothing << Effect::CopiesPicture;
    QTest::newRow("copy, text selected")
        << copy << Focus::Selection << Holds::Nothing << Effect::CopiesText;
    // Focus is the same here as in the next row: what the clipboard holds decides between
    // importing and pasting.
    QTest::newRow("paste a picture into the caption box")
        << paste << Focus::EmptySelection << Holds::Picture << Effect::ImportsPicture;
    QTest::newRow("paste text into the caption box")
        << paste << Focus::EmptySelection << Holds::Text << Effect::PastesText;
    QTest::newRow("paste a picture on the picture")
        << paste << Focus::Picture << Holds::Picture << Effect::ImportsPicture;
    QTest::newRow("undo in the caption box")
        << QKeySequence(QKeySequence::Undo) << Focus::EmptySelection << Holds::Nothing
        << Effect::EditsText;
}

void tst_PictureMenu::keys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(Focus, focus);
    QFETCH(Holds, holds);
    QFETCH(Effect, effect);
    auto *edit = m_editor->control<QPlainTextEdit>("编辑框3");
    // This box only takes the focus; what is imported or copied is compared with the other one,
    // cover.
    auto *picture = m_editor->control<PictureBox>("图片框1");
    auto *cover = m_editor->control<PictureBox>("图片框2");
    QList<FileDialog::Kind> asked;
    // Returning nullopt cancels the dialog. The lambda refers to the local list, so it must not
    // run after this function has returned.
    m_editor->control<FileDialog>("通用对话框1")->setChooser([&asked](FileDialog::Kind kind) {
        asked << kind;
        return std::nullopt;
    });
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    const QByteArray png = encoded(image, "PNG");
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (holds == Holds::Text) {
        clipboard->setText(QStringLiteral("贴上的字"));
    } else if (holds == Holds::Picture) {
        auto *data = new QMimeData;
        // Raw PNG bytes rather than a QImage, so that the import can be compared byte for byte.
        data->setData(QStringLiteral("image/png"), png);
        // The clipboard takes ownership of data.
        clipboard->setMimeData(data);
    } else {
        // Needed because an earlier row may have left a text or picture behind.
        clipboard->clear();
    }

    // Typed first, so that there is something to undo.
    edit->setFocus();
    // The box may already hold text, so later checks compare with this instead of an empty string.
    const QString untyped = edit->toPlainText();
    // The cursor stands at the start of the text, so the letters land in front of what was there.
    QTest::keyClicks(edit, QStringLiteral("ok"));
    const QString typed = edit->toPlainText();
    if (focus == Focus::Picture) {
        picture->setFocus();
    } else if (focus == Focus::Selection) {
        // EmptySelection needs no branch: the box already has the focus, and typing leaves nothing
        // selected.
        edit->selectAll();
    }
    QTRY_COMPARE(picture->hasFocus(), focus == Focus::Picture);
    const QByteArray shown = cover->picture();

    // Built before the keys are pressed, so that it sees a box they open.
    const MessageBoxWatcher watcher;
    QTest::keySequence(QApplication::focusWidget(), keys);

    switch (effect) {
    case Effect::OpensExport: {
        auto *window = m_editor->window().findChild<exporting::ExportWindow *>();
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        // The shortcut must not also type or delete anything in the text box.
        QCOMPARE(edit->toPlainText(), typed);
        break;
    }
    case Effect::OpenDialog:
    case Effect::SaveDialog:
        // Comparing the whole list also catches a dialog that opens twice or a second one of
        // another kind.
        QCOMPARE(asked,
                 QList { effect == Effect::OpenDialog ? FileDialog::Open : FileDialog::Save });
        break;
    case Effect::Help:
        QCOMPARE(watcher.seen().size(), 1);
        QCOMPARE(watcher.seen().first().title, QStringLiteral("墨蝉QQ表情编辑器使用帮助:"));
        break;
    case Effect::CopiesPicture:
        QTRY_VERIFY(clipboard->mimeData()->hasImage());
        // With no text beside the picture, a program that takes both cannot paste the wrong one.
        QVERIFY(!clipboard->mimeData()->hasText());
        // The clipboard carries the shown bytes themselves, under the type that sniff() finds in
        // them, not a new encoding.
        QCOMPARE(clipboard->mimeData()->data(codec::PictureFormat::sniff(shown)->mimeType), shown);
        break;
    case Effect::CopiesText:
        QCOMPARE(clipboard->text(), typed);
        break;
    case Effect::ImportsPicture:
        // Polled, as the import need not be done when the key press returns.
        QTRY_COMPARE(cover->picture(), png);
        QCOMPARE(edit->toPlainText(), typed);
        break;
    case Effect::PastesText:
        // The cursor was behind the typed "ok", so the pasted text falls between it and the older
        // text.
        QCOMPARE(edit->toPlainText(), QStringLiteral("ok贴上的字") + untyped);
        QCOMPARE(cover->picture(), shown);
        break;
    case Effect::EditsText:
        // A single undo takes back both letters, because characters typed in a row merge into one
        // undo step.
        QCOMPARE(edit->toPlainText(), untyped);
        QCOMPARE(cover->picture(), shown);
        break;
    }
}

void tst_PictureMenu::menuShowsShortcuts()
{
    auto *menu = m_editor->window().findChild<pictures::PictureMenu *>();
    const struct
    {
        // A platform can bind several sequences to one standard key, and the loop below requires
        // every one of them in the action's shortcuts.
        QAction *action;
        QKeySequence::StandardKey key;
    } entries[] = { { menu->copy, QKeySequence::Copy },      { menu->paste, QKeySequence::Paste },
                    { menu->undo, QKeySequence::Undo },      { menu->redo, QKeySequence::Redo },
                    { menu->importing, QKeySequence::Open }, { menu->save, QKeySequence::Save } };
    for (const auto &entry : entries)
        for (const QKeySequence &keys : QKeySequence::keyBindings(entry.key))
            QVERIFY(entry.action->shortcuts().contains(keys));
    // Ctrl+Y redoes too, as on other desktops.
    QVERIFY(menu->redo->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    // Nothing to take back yet.
    QVERIFY(!menu->undo->isEnabled());
    QVERIFY(!menu->redo->isEnabled());
}

QTEST_MAIN(tst_PictureMenu)
#include "tst_picturemenu.moc"
