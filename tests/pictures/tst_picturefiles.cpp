/*
 * Clicks the editor's own buttons to import, caption and save pictures, then compares the bytes
 * held by the two picture boxes with those in files on disk. Each test and data row gets a fresh
 * window and a fresh temporary folder. In place of a real file dialog, most tests install a
 * chooser that returns a path, so it must be set before the click that asks for one. Results that
 * may come after the click are polled with the QTRY macros, while refusals are checked through the
 * message boxes a watcher has seen. One test leaves the real dialog in place and types into it
 * from a timer.
 */
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "caption/compositepicture.h"
#include "pictures/picturebox.h"
#include "pictures/picturefiles.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"
#include "platform/fonts.h"
#include "shell/mainwindow.h"
#include "support/editorfixture.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocalServer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <zlib.h>

using pictures::PictureBox;
using platform::FileDialog;

// What a bad import is given.
enum class Made { File, Folder, Pipe, Socket, Nothing };
// Lets QVariant carry the enum, which addColumn and QFETCH rely on. The macro has to stand outside
// any namespace and after the enum's definition.
Q_DECLARE_METATYPE(Made)

namespace {

// Builds one PNG chunk: length, type, data, checksum. The length counts the data alone while the
// checksum covers type and data, so an empty chunk such as IEND takes 4 + 4 + 0 + 4 = 12 bytes.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    // QDataStream writes integers big-endian by default, which is the byte order PNG uses.
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray body = QByteArray(type, 4) + data;
    // Written raw, because streaming a QByteArray with << would put an extra length in front of
    // it.
    out.writeRawData(body.constData(), body.size());
    out << quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    return chunk;
}

// A tiny PNG whose header claims 100000 × 100000 pixels.
QByteArray hugeClaimPng()
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // Width, height and five single bytes make the 13 bytes an IHDR must have. The claim comes to
    // 10,000,000,000 pixels, about 40 GB at four bytes each.
    out << quint32(100000) << quint32(100000) << quint8(8) << quint8(2) << quint8(0) << quint8(0)
        << quint8(0);
    // qCompress puts a four-byte length before its zlib stream, and mid(4) drops it because IDAT
    // holds the bare stream. The checksums are right, so it is not a bad checksum that gets this
    // file refused.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

QByteArray fileBytes(const QString &path)
{
    return platform::readWholeFile(path);
}

// Replaces whatever the file held. The file is closed on return, so the bytes have left Qt's
// buffer before a test uses the path.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_PictureFiles : public QObject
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
    void badImport_data();
    void badImport();
    void failingSave_data();
    void failingSave();
    void realDialog();
    void saveProposesNewName_data();
    void saveProposesNewName();

private:
    // The dialog answers every question with this path, or cancels with none.
    void answer(const std::optional<QString> &path);
    void addCaption();

    // Rebuilt by init() for each test and data row, so no import or caption carries over to the
    // next.
    std::unique_ptr<EditorFixture> m_editor;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The kinds of question the chooser from answer() was asked, in order. A test that sets its
    // own chooser adds nothing here.
    QList<FileDialog::Kind> m_asked;
    // The bytes both picture boxes hold until something is imported or captioned.
    QByteArray m_sample;
    QImage m_sampleImage;
};

// Runs once before the tests. If a check fails here, Qt Test runs none of them, as they all start
// from the sample.
void tst_PictureFiles::initTestCase()
{
    m_sample = platform::readWholeFile(QStringLiteral(":/assets/sample.bmp"));
    QVERIFY(m_sampleImage.loadFromData(m_sample));
}

void tst_PictureFiles::init()
{
    // The folder's name has a space and Chinese characters, so each path made inside it tests
    // both. QTemporaryDir replaces the X's to make the name unique.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/表情 图片-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_asked.clear();
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_PictureFiles::cleanup()
{
    // The window goes first, so it no longer exists when its folder is deleted.
    m_editor.reset();
    m_dir.reset();
}

void tst_PictureFiles::answer(const std::optional<QString> &path)
{
    // The path is captured by value, because the chooser is called on a later click, after
    // answer() has returned and its argument may be gone.
    m_editor->control<FileDialog>("通用对话框1")->setChooser([this, path](FileDialog::Kind kind) {
        m_asked << kind;
        return path;
    });
}

void tst_PictureFiles::addCaption()
{
    // The spy is connected before the click, so a signal sent during the click is counted too.
    QSignalSpy shown(m_editor->composer(), &caption::CaptionComposer::compositeShown);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 1);
}

void tst_PictureFiles::importThenSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("animated");
    const QString data = QStringLiteral(MOCHAN_TEST_DATA);
    QTest::newRow("JPEG") << encoded(m_sampleImage, "JPG") << QStringLiteral("照片 一.jpg")
                          << false;
    QTest::newRow("PNG") << encoded(m_sampleImage, "PNG") << QStringLiteral("截图 ü.png") << false;
    QTest::newRow("GIF") << fileBytes(data + "/still.gif") << QStringLiteral("静止.gif") << false;
    QTest::newRow("animated GIF") << fileBytes(data + "/animated.gif")
                                  << QStringLiteral("动画 图.gif") << true;
    QTest::newRow("sample BMP") << m_sample << QStringLiteral("样本.bmp") << false;
}

void tst_PictureFiles::importThenSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(bool, animated);
    // Stops a row whose picture could not be encoded or read, before an empty file is imported in
    // its place.
    QVERIFY(!bytes.isEmpty());
    const QString source = m_dir->filePath(name);
    QVERIFY(writeBytes(source, bytes));

    answer(source);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    // Only this comparison waits. Once the first box holds the bytes, the second must hold them as
    // well.
    QTRY_COMPARE(m_editor->control<PictureBox>("图片框1")->picture(), bytes);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), bytes);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->isAnimated(), animated);

    // The name ends in .jpg for every row, so a GIF or BMP that comes back byte for byte shows
    // that saving does not convert to suit the suffix.
    const QString target = m_dir->filePath(QStringLiteral("保存 的 表情.jpg"));
    answer(target);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_COMPARE(fileBytes(target), bytes);
    // Each click asked exactly one question, the import first.
    QCOMPARE(m_asked, (QList<FileDialog::Kind> { FileDialog::Open, FileDialog::Save }));
}

void tst_PictureFiles::cancelChangesNothing()
{
    answer(std::nullopt);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QCOMPARE(m_asked, (QList<FileDialog::Kind> { FileDialog::Open, FileDialog::Save }));
    QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), m_sample);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), m_sample);
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// The sample is a BMP saved here under a .jpg name, and its bytes must still arrive unchanged.
void tst_PictureFiles::saveWithoutImportWritesSample()
{
    const QString target = m_dir->filePath(QStringLiteral("表情.jpg"));
    answer(target);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_COMPARE(fileBytes(target), m_sample);
}

void tst_PictureFiles::saveAfterCaptionWritesCapture()
{
    addCaption();
    const QString target = m_dir->filePath(QStringLiteral("表情.jpg"));
    answer(target);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_COMPARE(fileBytes(target), m_editor->composite().current().value());
    const QByteArray saved = fileBytes(target);
    // FF D8 are the bytes every JPEG starts with, so the capture is a JPEG whatever was imported
    // before.
    QVERIFY(saved.startsWith("\xFF\xD8"));
}

void tst_PictureFiles::importAfterCaptionKeepsCompositeAndBalloon()
{
    addCaption();
    auto *balloon = m_editor->control<caption::BalloonTip>("气球提示框1");
    // The composite and the balloon's state are noted before the import, to be compared
    // afterwards.
    const QByteArray composite = m_editor->composite().current().value();
    const QRect balloonGeometry = balloon->geometry();
    const bool balloonVisible = balloon->isVisible();

    // Mirrored so that its bytes differ from the sample's. Otherwise the wait below could succeed
    // before the import had happened.
    const QByteArray png = encoded(m_sampleImage.mirrored(), "PNG");
    const QString source = m_dir->filePath(QStringLiteral("新的.png"));
    QVERIFY(writeBytes(source, png));
    answer(source);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);

    QTRY_COMPARE(m_editor->control<PictureBox>("图片框1")->picture(), png);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);
    QVERIFY(m_editor->control("图片框2")->isVisible());
    QCOMPARE(m_editor->composite().current().value(), composite);
    QCOMPARE(balloon->geometry(), balloonGeometry);
    QCOMPARE(balloon->isVisible(), balloonVisible);
}

void tst_PictureFiles::badImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Made>("made");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize");

    const QByteArray jpeg = encoded(m_sampleImage, "JPG");
    // The defaults let a row name only what matters to it. A sparseSize of 0 leaves the file as
    // long as its bytes.
    const auto row = [](const char *what, const QString &name, Made made,
                        const QByteArray &bytes = {}, qint64 sparseSize = 0) {
        QTest::newRow(what) << name << made << bytes << sparseSize;
    };
    row("empty file", QStringLiteral("空.jpg"), Made::File);
    // The first half still begins as a proper JPEG, so the damage shows only where the data runs
    // out.
    row("truncated JPEG", QStringLiteral("半张.jpg"), Made::File, jpeg.left(jpeg.size() / 2));
    row("text named .jpg", QStringLiteral("文字.jpg"), Made::File,
        QByteArray("这不是图片, just text\n"));
    // Starts with a whole JPEG and is then stretched to one byte over the limit, so only its size
    // is wrong.
    row("over the bound", QStringLiteral("巨大.jpg"), Made::File, jpeg,
        pictures::PictureFiles::MaxImportBytes + 1);
    row("claims 100000 x 100000", QStringLiteral("巨幅.png"), Made::File, hugeClaimPng());
    row("folder", QStringLiteral("文件夹.jpg"), Made::Folder);
    row("missing", QStringLiteral("不存在.jpg"), Made::Nothing);
    // None of these may hold up the window: a pipe with no writer, a socket, an endless device.
    row("named pipe", QStringLiteral("管道.gif"), Made::Pipe);
    row("socket", QStringLiteral("套接字.png"), Made::Socket);
    row("endless device", QStringLiteral("/dev/zero"), Made::Nothing);
}

void tst_PictureFiles::badImport()
{
    QFETCH(QString, name);
    QFETCH(Made, made);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    const QString path = name.startsWith('/') ? name : m_dir->filePath(name);
    // Declared outside the switch so that it goes on listening during the import. Closing the
    // server would remove the socket's file.
    QLocalServer socket;
    switch (made) {
    case Made::File: {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        if (sparseSize > 0)
            QVERIFY(file.resize(sparseSize)); // a hole: no disk is used
        break;
    }
    case Made::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Made::Pipe:
        // mkfifo wants the path in the file system's own encoding, which matters for the Chinese
        // names used here.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Made::Socket:
        // Given an absolute path, QLocalServer puts the socket exactly there. A bare name would
        // land in the system's temporary folder.
        QVERIFY(socket.listen(path));
        break;
    case Made::Nothing:
        break;
    }
    // Makes the two boxes hold different pictures, the sample and the composite, so the checks at
    // the end can tell that neither was replaced.
    addCaption();
    const QByteArray composite = m_editor->composite().current().value();

    answer(path);
    // Has to exist before the click, so that it sees the message whenever it comes.
    const MessageBoxWatcher watcher;
    QElapsedTimer answered;
    answered.start();
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    // The window answers at once, and the message follows within a moment.
    QVERIFY(answered.elapsed() < 500);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.seen().size(), 1, 2000);
    // The wait above starts counting after the click, while this clock includes it. A click of 400
    // ms and a message 1700 ms later would pass the wait but fail here at 2100 ms.
    QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));

    QCOMPARE(watcher.seen().first().icon, QMessageBox::Warning);
    QCOMPARE(watcher.seen().first().title, QStringLiteral("墨蝉QQ表情编辑器"));
    QVERIFY2(watcher.seen().first().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(watcher.seen().first().text));
    QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), m_sample);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), composite);
    QCOMPARE(m_editor->composite().current().value(), composite);
}

// The long name in the last row is 83 characters of three UTF-8 bytes plus ".jpg", 253 bytes in
// all. That fits the usual Linux limit of 255, but a few more characters do not.
void tst_PictureFiles::failingSave_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Made>("made");
    QTest::addColumn<QString>("reason"); // in Chinese, whatever the system's language
    QTest::newRow("missing folder") << QStringLiteral("没有的文件夹/表情.jpg") << Made::Nothing
                                    << QStringLiteral("文件或它所在的文件夹不存在");
    QTest::newRow("folder as the name")
        << QStringLiteral("一个文件夹") << Made::Folder << QStringLiteral("这是一个文件夹");
    // On Linux this device can be opened, but every write to it fails for lack of space.
    QTest::newRow("device that is full")
        << QStringLiteral("/dev/full") << Made::Nothing << QStringLiteral("磁盘已满");
    // A pipe with no reader would hold the save up for good.
    QTest::newRow("named pipe") << QStringLiteral("管道.jpg") << Made::Pipe
                                << QStringLiteral("这不是普通文件");
    // The replacement is written beside the target under a longer name, which is too long.
    QTest::newRow("replacement fails")
        << QString(83, QChar(0x8868)) + ".jpg" << Made::File << QStringLiteral("系统报告了错误");
}

void tst_PictureFiles::failingSave()
{
    QFETCH(QString, target);
    QFETCH(Made, made);
    QFETCH(QString, reason);
    const QString path = target.startsWith('/') ? target : m_dir->filePath(target);
    // Stands in the target before the save in the last row, and must still be there after the
    // failure.
    const QByteArray before("the user's earlier picture");
    if (made == Made::Folder)
        QVERIFY(QDir().mkdir(path));
    else if (made == Made::Pipe)
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (made == Made::File)
        QVERIFY(writeBytes(path, before));

    answer(path);
    const MessageBoxWatcher watcher;
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);

    QTRY_COMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().first().icon, QMessageBox::Warning);
    QVERIFY(watcher.seen().first().text.contains(QDir::toNativeSeparators(path)));
    QVERIFY2(watcher.seen().first().text.contains(reason), qPrintable(watcher.seen().first().text));
    if (made == Made::File)
        QCOMPARE(fileBytes(path), before);
    // Hidden files are listed so that a leftover temporary file would be found. Folders and pipes
    // are not, so the count is 1 where the row made a file and otherwise 0.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(left.size() == int(made == Made::File), qPrintable(left.join(' ')));
}

// Sets no chooser, so the real dialog opens. It runs its own event loop, in which the timer goes
// on firing and can do the typing.
void tst_PictureFiles::realDialog()
{
    const QByteArray png = encoded(m_sampleImage.mirrored(true, false), "PNG");
    const QString source = m_dir->filePath(QStringLiteral("用户的 图片.png"));
    QVERIFY(writeBytes(source, png));

    // Types a path into the open dialog and presses Return, as a user would.
    QStringList filters, titles, suffixes, offered;
    QString typed;
    // True from filling in the name until the queued key press is done, so that ticks in between
    // do not disturb it.
    bool typing = false;
    int shows = 1; // how many times the dialog has been opened
    QTimer typist;
    typist.setInterval(20);
    connect(&typist, &QTimer::timeout, this, [&] {
        // While a message box is open over the dialog, that box is the active modal widget, the
        // cast gives null and the tick does nothing.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || typing)
            return;
        typing = true;
        // Records each opening once, though many ticks may see the same dialog. It comes before
        // the typing, which would overwrite the offered name.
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
                // An open popup, such as the list of name completions, would take the Return meant
                // for the dialog.
                if (QWidget *popup = QApplication::activePopupWidget())
                    popup->close();
                // While it lists its folder the dialog may select a file of its own choice;
                // then type again.
                if (dialog->selectedFiles().value(0).startsWith(typed))
                    QTest::keyClick(edit, Qt::Key_Return);
                // Cleared even if Return was not pressed, so the next tick tries again.
                typing = false;
            },
            Qt::QueuedConnection);
    });
    typist.start();

    typed = source;
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    QTRY_COMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);

    shows = 2;
    // The dialog adds its default suffix to this, so its selected file is 导出.png. That is why the
    // typist checks only how the selected path starts.
    typed = m_dir->filePath(QStringLiteral("导出"));
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    // The bytes are written unchanged: a name typed without a suffix gets theirs.
    QTRY_COMPARE(fileBytes(m_dir->filePath(QStringLiteral("导出.png"))), png);

    // Saving over an existing file asks first.
    shows = 3;
    const MessageBoxWatcher watcher;
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    // Checked without waiting: the question belongs to the dialog, so it must have been seen by
    // the time the click returns.
    QCOMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().first().buttons, QMessageBox::Yes | QMessageBox::No);

    QCOMPARE(titles, QStringList(3, QStringLiteral("墨蝉QQ表情编辑器")));
    QCOMPARE(filters, QStringList(3, QStringLiteral("图片文件(*.jpg ; *.gif)")));
    // One entry per opening: the import, then two saves that take their suffix from the imported
    // PNG.
    QCOMPARE(suffixes, QStringList({ "jpg", "png", "png" }));
    // Before the user types, a save offers a new name, never the imported file.
    QCOMPARE(offered.value(1), QStringLiteral("用户的 图片-表情.png"));
}

// The suffix follows the bytes to be saved: png for the import, bmp for the sample, jpg once a
// caption has made a composite.
void tst_PictureFiles::saveProposesNewName_data()
{
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("captioned");
    QTest::addColumn<QString>("proposal"); // in the imported file's folder, if there is one
    QTest::newRow("imported PNG") << true << false << QStringLiteral("photo-表情.png");
    QTest::newRow("imported PNG, captioned") << true << true << QStringLiteral("photo-表情.jpg");
    QTest::newRow("sample") << false << false << QStringLiteral("表情.bmp");
    QTest::newRow("sample, captioned") << false << true << QStringLiteral("表情.jpg");
}

// The save dialog never offers the imported file itself, and names what it writes.
void tst_PictureFiles::saveProposesNewName()
{
    QFETCH(bool, imported);
    QFETCH(bool, captioned);
    QFETCH(QString, proposal);
    const QByteArray png = encoded(m_sampleImage, "PNG");
    const QString original = m_dir->filePath(QStringLiteral("photo.png"));
    QVERIFY(writeBytes(original, png));
    if (imported) {
        answer(original);
        QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
        QTRY_COMPARE(m_editor->control<PictureBox>("图片框2")->picture(), png);
        // After an import the proposal is a full path beside the original. Without one it stays a
        // bare name.
        proposal = m_dir->filePath(proposal);
    }
    if (captioned)
        addCaption();

    auto *dialog = m_editor->control<FileDialog>("通用对话框1");
    QString offered;
    // Accepts whatever the dialog proposes, noting it at the moment of the question, so the save
    // goes to the proposed file.
    dialog->setChooser([&offered, dialog](FileDialog::Kind) {
        offered = dialog->proposal();
        return offered;
    });
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);
    QCOMPARE(offered, proposal);
    if (imported) {
        // The second box holds what should be saved in both imported rows: the PNG itself, or the
        // composite once captioned.
        QTRY_COMPARE(fileBytes(proposal), m_editor->control<PictureBox>("图片框2")->picture());
        QCOMPARE(fileBytes(original), png);
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_PictureFiles)
#include "tst_picturefiles.moc"
