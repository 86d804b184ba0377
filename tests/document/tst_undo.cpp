/*
 * Drives a real editor window by mouse, keys and file opening, and checks that undo and redo bring
 * the cover's picture back byte for byte. A fresh editor is made before each test, and the keys go
 * to whichever widget has the focus, so a test must see that the picture has it and not the
 * caption box. The saved file is read back as well as the picture on screen, as the two could
 * part. The last test holds a capture at a semaphore, so that undo comes while the capture is
 * under way.
 */
#include "caption/captioncomposer.h"
#include "pictures/picturebox.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"
#include "support/desktop.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/pictures.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using caption::CaptionComposer;
using pictures::PictureBox;
using platform::FileDialog;

// Undo and redo of the picture, through real captions and imports.
class tst_Undo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_editor.reset(); }
    void undoAndRedoCaption();
    void undoImport();
    void undoWhileCapturing();

private:
    void press(QKeySequence::StandardKey key)
    {
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(key));
    }
    // Saves the cover's picture as the save button does; the bytes written.
    QByteArray saved();

    std::unique_ptr<EditorFixture> m_editor;
    QTemporaryDir m_dir;
    // Belongs to the editor in m_editor, so init looks it up anew for each test.
    PictureBox *m_cover = nullptr;
};

void tst_Undo::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
    m_editor->window().activateWindow();
    // QApplication::focusWidget() is null while none of the program's windows is active, and the
    // key presses are sent to it.
    QTRY_VERIFY(m_editor->window().isActiveWindow());
    m_cover = m_editor->control<PictureBox>("图片框2");
}

QByteArray tst_Undo::saved()
{
    const QString path = m_dir.filePath(QStringLiteral("表情.jpg"));
    // m_dir outlives a single save: a file left by the last one would end the wait below at once
    // and hand back old bytes.
    QFile::remove(path);
    m_editor->control<FileDialog>("通用对话框1")->setChooser([path](FileDialog::Kind) {
        return path;
    });
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QKeySequence::Save));
    // No file within 5 seconds gives empty bytes, which fail the caller's comparison.
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(path); }, 5000))
        return {};
    return platform::readWholeFile(path);
}

void tst_Undo::undoAndRedoCaption()
{
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    const QByteArray before = m_cover->picture();
    const QByteArray savedBefore = saved();
    QCOMPARE(savedBefore, before);

    m_editor->pressOnPicture({ 200, 120 });
    QTRY_COMPARE(shown.size(), 1);
    const QByteArray after = m_cover->picture();
    QVERIFY(after != before);
    // The click on the picture took the keyboard: undo takes the caption back.
    QVERIFY(m_editor->control("图片框1")->hasFocus());

    press(QKeySequence::Undo);
    // Compared with no wait: the picture has to be back by the time the key press returns.
    QCOMPARE(m_cover->picture(), before);
    QVERIFY(m_cover->isVisible());
    QCOMPARE(saved(), savedBefore);
    // No composite is kept that the screen does not show.
    QVERIFY(!m_editor->document().probe().composite);

    press(QKeySequence::Redo);
    QCOMPARE(m_cover->picture(), after);
    QCOMPARE(saved(), after);
    QCOMPARE(m_editor->document().probe().composite.value(), after);
}

void tst_Undo::undoImport()
{
    QImage image(50, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QByteArray png = encoded(image, "PNG");
    const QString path = m_dir.filePath(QStringLiteral("新.png"));
    QVERIFY(writeBytes(path, png));
    auto *picture = m_editor->control<PictureBox>("图片框1");
    const QByteArray sample = picture->picture();

    m_editor->window().open(path);
    QTRY_COMPARE(picture->picture(), png);
    picture->setFocus(); // not the caption box, whose own undo edits its text
    press(QKeySequence::Undo);
    QCOMPARE(picture->picture(), sample);
    QCOMPARE(m_cover->picture(), sample);
    press(QKeySequence::Redo);
    QCOMPARE(picture->picture(), png);
    QCOMPARE(m_cover->picture(), png);
}

// A capture still on its way when the user undoes never shows.
void tst_Undo::undoWhileCapturing()
{
    auto *composer = m_editor->composer();
    QSemaphore hold;
    // Runs on the capture's thread and blocks there, as the semaphore starts at zero; the test's
    // own thread stays free to press undo.
    composer->setScreenReader([&hold](const platform::CaptureScene &scene) {
        hold.acquire();
        return platform::captureScene(scene, CaptionComposer::MaxScreenWaitMs);
    });
    // Listening from before the press, so that even a composite shown briefly would be counted.
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    const QByteArray before = m_cover->picture();
    m_editor->pressOnPicture({ 150, 100 });
    QTRY_COMPARE(composer->capturesRunning(), 1);

    press(QKeySequence::Undo);
    QVERIFY(m_cover->isVisible());
    QVERIFY(!m_editor->control("气球提示框1")->isVisible());
    hold.release();
    // Its thread reaped, what it handed on has been dealt with.
    QTRY_COMPARE(composer->capturesRunning(), 0);
    QCOMPARE(shown.size(), 0);
    QCOMPARE(m_cover->picture(), before);
    QVERIFY(!m_editor->document().probe().composite);
}

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
