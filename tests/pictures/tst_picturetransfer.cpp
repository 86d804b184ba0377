/*
 * Drives the editor's import and save buttons with files on disk and compares bytes: an imported
 * picture is shown and saved exactly as it was read, while a captioned one is saved as the
 * composed JPEG. Each test gets its own folder and editor from init(), and cleanup() removes both.
 * Most tests set the file dialog's answer before the click that opens it; realDialog() operates
 * the Qt dialog itself from a timer. Results may arrive after the click returns, so they are
 * polled for.
 */
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "document/picturedocument.h"
#include "pictures/picturebox.h"
#include "pictures/picturetransfer.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"
#include "platform/fonts.h"
#include "shell/mainwindow.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using pictures::PictureBox;
using platform::FileDialog;

class tst_PictureTransfer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void importThenSave_data();
    void importThenSave();
    void cancelChangesNothing();
    void saveWithoutImportWritesSample();
    void saveAfterCaptionWritesCapture();
    void importAfterCaptionKeepsCompositeAndBalloon();
    void realDialog();
    void saveProposesNewName_data();
    void saveProposesNewName();

private:
    std::unique_ptr<EditorFixture> m_editor;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kinds of the dialogs opened so far, in order, added by the answers the tests set up.
    QList<FileDialog::Kind> m_asked;
    // The picture the editor shows until something is imported or captioned. Its decoded form
    // below is the source the tests encode their own files from.
    QByteArray m_sample;
    QImage m_sampleImage;
};

void tst_PictureTransfer::initTestCase()
{
    m_sample = platform::readWholeFile(QStringLiteral(":/assets/sample.bmp"));
    QVERIFY(m_sampleImage.loadFromData(m_sample));
}

void tst_PictureTransfer::init()
{
    // The space and the Chinese characters put every path in the folder through non-ASCII
    // handling; QTemporaryDir replaces the X's to make the name unique.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/表情 图片-XXXXXX"));
    QVERIFY(m_dir->isValid());
    // One test object serves all tests and rows, so the log of the previous one would still be
    // here.
    m_asked.clear();
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_PictureTransfer::cleanup()
{
    // The editor goes before the folder, so that nothing in it still uses a file there when
    // QTemporaryDir deletes them.
    m_editor.reset();
    m_dir.reset();
}

void tst_PictureTransfer::importThenSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("animated");
    // The macro must expand to a string literal, the path of the test data folder.
    const QString data = QStringLiteral(MOCHAN_TEST_DATA);
    QTest::newRow("JPEG") << encoded(m_sampleImage, "JPG") << QStringLiteral("照片 一.jpg")
                          << false;
    QTest::newRow("PNG") << encoded(m_sampleImage, "PNG") << QStringLiteral("截图 ü.png") << false;
    QTest::newRow("GIF") << fileBytes(data + "/still.gif") << QStringLiteral("静止.gif") << false;
    // The only row whose picture must be reported as animated after the import.
    QTest::newRow("animated GIF") << fileBytes(data + "/animated.gif")
                                  << QStringLiteral("动画 图.gif") << true;
    QTest::newRow("sample BMP") << m_sample << QStringLiteral("样本.bmp") << false;
}

void tst_PictureTransfer::importThenSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(bool, animated);
    // An empty array means that encoding or reading the test file failed, which would make the
    // comparisons below meaningless.
    QVERIFY(!bytes.isEmpty());
    const QString source = m_dir->filePath(name);
    QVERIFY(writeBytes(source, bytes));

    // Set before the click, since the click is what makes the dialog ask.
    m_editor->answer(source, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    QTRY_COMPARE(m_editor->control<PictureBox>("图片框1")->picture(), bytes);
    // Checked without waiting: once the first box shows the picture, the second must show it too.
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), bytes);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->isAnimated(), animated);

    // The target ends in .jpg in each row, yet the bytes must come out unchanged: the PNG row
    // leaves PNG data under this name. Saving does not convert to suit the suffix.
    const QString target = m_dir->filePath(QStringLiteral("保存 的 表情.jpg"));
    m_editor->answer(target, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_COMPARE(fileBytes(target), bytes);
    QCOMPARE(m_asked, (QList<FileDialog::Kind> { FileDialog::Open, FileDialog::Save }));
}

void tst_PictureTransfer::cancelChangesNothing()
{
    // One answer serves both dialogs, so the import and the save are each cancelled.
    m_editor->answer(std::nullopt, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QCOMPARE(m_asked, (QList<FileDialog::Kind> { FileDialog::Open, FileDialog::Save }));
    QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), m_sample);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), m_sample);
    // A cancelled save must not leave even an empty file.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

void tst_PictureTransfer::saveWithoutImportWritesSample()
{
    const QString target = m_dir->filePath(QStringLiteral("表情.jpg"));
    m_editor->answer(target, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    // The sample is a BMP and is written as such, although the chosen name ends in .jpg.
    QTRY_COMPARE(fileBytes(target), m_sample);
}

void tst_PictureTransfer::saveAfterCaptionWritesCapture()
{
    QVERIFY(m_editor->addCaption());
    const QString target = m_dir->filePath(QStringLiteral("表情.jpg"));
    m_editor->answer(target, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    // value() relies on the caption having produced a composite, which addCaption() was checked
    // for above.
    QTRY_COMPARE(fileBytes(target), m_editor->document().probe().composite.value());
    const QByteArray saved = fileBytes(target);
    // FF D8 opens every JPEG, so this proves the format apart from the match with the composite.
    QVERIFY(saved.startsWith("\xFF\xD8"));
}

void tst_PictureTransfer::importAfterCaptionKeepsCompositeAndBalloon()
{
    QVERIFY(m_editor->addCaption());
    auto *balloon = m_editor->control<caption::BalloonTip>("气球提示框1");
    // Taken before the import, for comparison afterwards.
    const QByteArray composite = m_editor->document().probe().composite.value();
    const QRect balloonGeometry = balloon->geometry();
    const bool balloonVisible = balloon->isVisible();

    // Mirrored, so that the new picture differs from the one already shown.
    const QByteArray png = encoded(m_sampleImage.mirrored(), "PNG");
    const QString source = m_dir->filePath(QStringLiteral("新的.png"));
    QVERIFY(writeBytes(source, png));
    m_editor->answer(source, &m_asked);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);

    QTRY_COMPARE(m_editor->control<PictureBox>("图片框1")->picture(), png);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);
    QVERIFY(m_editor->control("图片框2")->isVisible());
    // The boxes now show the new picture, but the document still holds the composite made from the
    // old one.
    QCOMPARE(m_editor->document().probe().composite.value(), composite);
    QCOMPARE(balloon->geometry(), balloonGeometry);
    QCOMPARE(balloon->isVisible(), balloonVisible);
}

void tst_PictureTransfer::realDialog()
{
    const QByteArray png = encoded(m_sampleImage.mirrored(true, false), "PNG");
    // A picture without a suffix opens by its typed name: no suffix is added on opening.
    const QString source = m_dir->filePath(QStringLiteral("用户的 图片"));
    QVERIFY(writeBytes(source, png));

    // Types a path into the open dialog and presses Return, as a user would.
    QStringList filters, titles, suffixes, offered;
    // The timer's lambda reads this by reference, so it must be set before the click that opens a
    // dialog.
    QString typed;
    // True from a tick until its queued key press has finished, so that ticks do not type over
    // each other.
    bool typing = false;
    int shows = 1; // how many times the dialog has been opened
    QTimer typist;
    typist.setInterval(20);
    // A timer keeps firing inside a modal dialog's event loop, even while the click that opened it
    // has not returned. The cast yields null for a message box, so the overwrite question is left
    // to the watcher.
    connect(&typist, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || typing)
            return;
        typing = true;
        // Records each opening once. With shows at 1 the first tick finds an empty list and fills
        // it; later ticks find one entry and skip this, until shows becomes 2. It has to happen
        // before the typing below, which replaces the offered name.
        if (titles.size() < shows) {
            titles << dialog->windowTitle();
            filters << dialog->nameFilters();
            suffixes << dialog->defaultSuffix();
            offered << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        }
        // A file still selected in the list would win over the typed name, as it does when
        // the user clicks into the name field and types.
        dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"))->clearSelection();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        edit->setText(typed);
        // Pressed from the event loop: a box the dialog opens then runs beside other timers.
        QMetaObject::invokeMethod(
            edit,
            [dialog, edit, &typing, &typed] {
                // The name field's completer may have opened a popup, which would take the Return
                // key in place of the dialog.
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                // While it lists its folder the dialog may select a file of its own choice;
                // then type again.
                if (dialog->selectedFiles().value(0).startsWith(typed))
                    QTest::keyClick(edit, Qt::Key_Return);
                // Reached whether or not Return was pressed, so a later tick tries again if the
                // dialog had chosen another file.
                typing = false;
            },
            Qt::QueuedConnection);
    });
    typist.start();

    typed = source;
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    QTRY_COMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);

    // Raised before the click, or the timer would not record the new dialog.
    shows = 2;
    typed = m_dir->filePath(QStringLiteral("导出"));
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    // The bytes are written unchanged: a name typed without a suffix gets theirs.
    QTRY_COMPARE(fileBytes(m_dir->filePath(QStringLiteral("导出.png"))), png);

    // Saving over an existing file asks first.
    shows = 3;
    const MessageBoxWatcher watcher;
    // The name typed is still the one just saved, which now exists with the suffix added.
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.seen().size(), 1, 10000); // the overwrite question
    QCOMPARE(watcher.seen().first().buttons, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(titles, QStringList(3, QStringLiteral("墨蝉QQ表情编辑器")));
    QCOMPARE(filters, QStringList(3, QStringLiteral("图片文件(*.jpg ; *.gif)")));
    // Opening sets no suffix, while both saves take that of the picture's own format. Index 1 in
    // the next check is the first save.
    QCOMPARE(suffixes, QStringList({ "", "png", "png" }));
    // Before the user types, a save offers a new name, never the imported file.
    QCOMPARE(offered.value(1), QStringLiteral("用户的 图片-表情.png"));
}

void tst_PictureTransfer::saveProposesNewName_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("captioned");
    QTest::addColumn<int>("chat"); // the export window's row, or -1 for the main window
    QTest::addColumn<QString>("proposal"); // in the imported file's folder, if there is one
    // The suffix follows the bytes to be written: an untouched PNG keeps .png, a captioned picture
    // is a JPEG, and the plain sample is a BMP.
    QTest::newRow("imported PNG") << true << false << -1 << QStringLiteral("photo-表情.png");
    QTest::newRow("imported PNG, captioned")
        << true << true << -1 << QStringLiteral("photo-表情.jpg");
    QTest::newRow("sample") << false << false << -1 << QStringLiteral("表情.bmp");
    QTest::newRow("sample, captioned") << false << true << -1 << QStringLiteral("表情.jpg");
    // The export window saves the same way, its chat in the name.
    QTest::newRow("imported PNG, sticker")
        << true << true << 1 << QStringLiteral("photo-Telegram.webp");
    QTest::newRow("sample, sticker") << false << false << 1 << QStringLiteral("表情-Telegram.webp");
}

// The save dialog never offers the imported file itself, and names what it writes.
void tst_PictureTransfer::saveProposesNewName()
{
    QFETCH(bool, imported);
    QFETCH(bool, captioned);
    QFETCH(int, chat);
    QFETCH(QString, proposal);
    const QByteArray png = encoded(m_sampleImage, "PNG");
    const QString original = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(writeBytes(original, png));
    if (imported) {
        m_editor->answer(original, &m_asked);
        QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
        QTRY_COMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);
        // Imported rows expect a full path beside the original; the sample rows keep the bare
        // name.
        proposal = m_dir->filePath(proposal);
    }
    // Captioned after the import, because importing puts the new picture in the box in place of
    // the composite.
    if (captioned)
        QVERIFY(m_editor->addCaption());

    auto *dialog = m_editor->control<FileDialog>("通用对话框1");
    auto *saveButton = m_editor->control<QPushButton>("按钮3");
    // What the save has to write, read once the import and the caption are done.
    QByteArray saved = m_editor->control<PictureBox>("图片框2")->picture();
    if (chat >= 0) {
        exporting::ExportWindow *window = m_editor->openExport(chat);
        QVERIFY(window);
        // The spy records only signals emitted after it is built. Making the sticker gets up to
        // two minutes.
        QSignalSpy ready(window, &exporting::ExportWindow::stickerReady);
        QVERIFY2(ready.wait(120000), "a sticker made");
        // The caller owns the returned data, hence the unique_ptr.
        const std::unique_ptr<QMimeData> offers(window->offers());
        QVERIFY(offers);
        saved = offers->data(QStringLiteral("image/webp"));
        // The export window has a dialog and a button of its own. Swapping them in here lets the
        // steps below serve both windows.
        dialog = window->findChild<FileDialog *>();
        saveButton = window->findChild<QPushButton *>(QStringLiteral("saveButton"));
    }
    QString offered;
    // Accepts whatever name is proposed, and keeps it for the check.
    dialog->setChooser([&offered, dialog](FileDialog::Kind) {
        offered = dialog->proposal();
        return offered;
    });
    QTest::mouseClick(saveButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(offered, proposal, 10000); // the name the save dialog offers
    if (imported) {
        QTRY_COMPARE(fileBytes(proposal), saved);
        // The save went to the new name and left the imported file as it was.
        QCOMPARE(fileBytes(original), png);
        // A second save offers a name that is still free.
        offered.clear();
        QTest::mouseClick(saveButton, Qt::LeftButton);
        // With photo-表情.png now taken, the second proposal is photo-表情-2.png.
        const QFileInfo first(proposal);
        QTRY_COMPARE_WITH_TIMEOUT(
            offered,
            first.dir().filePath(first.completeBaseName() + QStringLiteral("-2.") + first.suffix()),
            10000);
    }
}

QTEST_MAIN(tst_PictureTransfer)
#include "tst_picturetransfer.moc"
