/*
 * Gives the import and save buttons paths they must refuse, and checks that each brings one
 * warning naming the path and leaves pictures and files as they were. A data row says what to put
 * at the path, and the test body creates it before pressing the button. The helpers build files
 * that are small on disk but claim enormous pictures. Imports are also timed, because a read that
 * blocks would freeze the window.
 */
#include "caption/captioncomposer.h"
#include "codec/gifencoder.h"
#include "pictures/picturebox.h"
#include "pictures/picturetransfer.h"
#include "platform/filedialog.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QDataStream>
#include <QElapsedTimer>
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
Q_DECLARE_METATYPE(Made)

namespace {

// Builds one PNG chunk: the length of the data alone, the four-letter type, the data, and a CRC-32
// over type and data but not the length. QDataStream writes big-endian by default, as PNG
// requires.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    QDataStream out(&chunk, QIODevice::WriteOnly);
    out << quint32(data.size());
    const QByteArray body = QByteArray(type, 4) + data;
    // Written raw, because streaming a QByteArray with << would put a length of its own in front.
    out.writeRawData(body.constData(), body.size());
    out << quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    return chunk;
}

// A tiny PNG whose header claims 100000 × 100000 pixels.
QByteArray hugeClaimPng()
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // Thirteen bytes, the fixed size of this header. At 8 bits for each of three colours, the
    // claimed picture would need 30 GB once decoded.
    out << quint32(100000) << quint32(100000) << quint8(8) << quint8(2) << quint8(0) << quint8(0)
        << quint8(0);
    // qCompress() puts a four-byte length before the zlib stream; mid(4) drops it, since IDAT
    // holds the bare stream. It unpacks to just 64 bytes.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

// A small animated GIF whose frames are composed on a 5000 × 5000 logical screen: 100 MiB of
// canvas for a player to hold.
QByteArray hugeCanvasGif()
{
    codec::GifEncoder encoder({ 24, 24 }, -1);
    QList<QImage> frames;
    for (const QColor colour : { QColor(Qt::red), QColor(Qt::blue) }) {
        QImage frame(24, 24, QImage::Format_RGB32);
        frame.fill(colour);
        frames << frame;
        // The encoder sees the colours of both frames before the first is written, hence the two
        // loops.
        encoder.addToPalette(frame);
    }
    for (const QImage &frame : frames)
        encoder.write(frame, 50);
    QByteArray gif = encoder.finish();
    // Bytes 6 to 9 of a GIF hold the logical screen's width and height, low byte first: 5000 is
    // 0x1388, stored as 88 13. Four bytes replace four, so the rest of the file stays in place and
    // the frames remain 24 x 24.
    const char size[] = { char(5000 & 0xff), char(5000 >> 8), char(5000 & 0xff), char(5000 >> 8) };
    return gif.replace(6, 4, size, 4);
}

} // namespace

// What cannot be imported or saved: each answered at once with a message in Chinese, and
// nothing changed.
class tst_RefusedFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void badImport_data();
    void badImport();
    void failingSave_data();
    void failingSave();

private:
    std::unique_ptr<EditorFixture> m_editor;
    std::unique_ptr<QTemporaryDir> m_dir;
    // What the first picture box must still show after a refused import, even with a caption
    // added.
    QByteArray m_sample;
    QImage m_sampleImage;
};

void tst_RefusedFiles::initTestCase()
{
    m_sample = platform::readWholeFile(QStringLiteral(":/assets/sample.bmp"));
    QVERIFY(m_sampleImage.loadFromData(m_sample));
}

void tst_RefusedFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/表情 图片-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_RefusedFiles::cleanup()
{
    m_editor.reset();
    m_dir.reset();
}

void tst_RefusedFiles::badImport_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Made>("made");
    QTest::addColumn<QByteArray>("bytes");
    // Zero leaves the file as long as its bytes; a larger value extends it to that size.
    QTest::addColumn<qint64>("sparseSize");

    const QByteArray jpeg = encoded(m_sampleImage, "JPG");
    const auto row = [](const char *what, const QString &name, Made made,
                        const QByteArray &bytes = {}, qint64 sparseSize = 0) {
        QTest::newRow(what) << name << made << bytes << sparseSize;
    };
    row("empty file", QStringLiteral("空.jpg"), Made::File);
    // The start of the file is a proper JPEG, so looking at its first bytes is not enough to
    // refuse it.
    row("truncated JPEG", QStringLiteral("半张.jpg"), Made::File, jpeg.left(jpeg.size() / 2));
    row("text named .jpg", QStringLiteral("文字.jpg"), Made::File,
        QByteArray("这不是图片, just text\n"));
    // Begins with a complete JPEG and is one byte over the limit, so that the size is what rules
    // it out.
    row("over the bound", QStringLiteral("巨大.jpg"), Made::File, jpeg,
        pictures::PictureTransfer::MaxImportBytes + 1);
    row("claims 100000 x 100000", QStringLiteral("巨幅.png"), Made::File, hugeClaimPng());
    row("animation on a 5000 x 5000 canvas", QStringLiteral("巨幅动画.gif"), Made::File,
        hugeCanvasGif());
    row("folder", QStringLiteral("文件夹.jpg"), Made::Folder);
    row("missing", QStringLiteral("不存在.jpg"), Made::Nothing);
    // None of these may hold up the window: a pipe with no writer, a socket, an endless device.
    row("named pipe", QStringLiteral("管道.gif"), Made::Pipe);
    row("socket", QStringLiteral("套接字.png"), Made::Socket);
    // Made::Nothing because the device already exists; the absolute path is used as it stands.
    row("endless device", QStringLiteral("/dev/zero"), Made::Nothing);
}

void tst_RefusedFiles::badImport()
{
    QFETCH(QString, name);
    QFETCH(Made, made);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    const QString path = name.startsWith('/') ? name : m_dir->filePath(name);
    // Declared outside the switch so that it goes on listening until the test ends; closing the
    // server removes the socket file.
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
        // Opening a pipe for reading normally blocks until a writer appears, and here none ever
        // does.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Made::Socket:
        QVERIFY(socket.listen(path));
        break;
    case Made::Nothing:
        break;
    }
    // Gives the document a composite, so that the checks at the end can tell whether the refused
    // import disturbed it.
    QVERIFY(m_editor->addCaption());
    const QByteArray composite = m_editor->document().probe().composite.value();

    m_editor->answer(path);
    const MessageBoxWatcher watcher;
    QElapsedTimer answered;
    // Started before the click, so that a read blocking inside the click handler counts as well.
    answered.start();
    QTest::mouseClick(m_editor->control<QPushButton>("按钮2"), Qt::LeftButton);
    // The window answers at once, and the message follows within a moment.
    QVERIFY(answered.elapsed() < 500);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.seen().size(), 1, 2000);
    QVERIFY2(answered.elapsed() < 2000, qPrintable(QString::number(answered.elapsed())));

    QCOMPARE(watcher.seen().first().icon, QMessageBox::Warning);
    QCOMPARE(watcher.seen().first().title, QStringLiteral("墨蝉QQ表情编辑器"));
    QVERIFY2(watcher.seen().first().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(watcher.seen().first().text));
    // After a caption the two boxes differ: the first keeps the sample and the second shows the
    // composite. Both must survive.
    QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), m_sample);
    QCOMPARE(m_editor->control<PictureBox>("图片框2")->picture(), composite);
    QCOMPARE(m_editor->document().probe().composite.value(), composite);
}

// Each row pairs a target with the reason its message must give. The long name in the last row is
// 83 characters of three bytes in UTF-8 plus ".jpg", 253 bytes in all: it fits the usual limit of
// 255, but leaves no room for a longer temporary name beside it.
void tst_RefusedFiles::failingSave_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<Made>("made");
    QTest::addColumn<QString>("reason"); // in Chinese, whatever the system's language
    QTest::newRow("missing folder") << QStringLiteral("没有的文件夹/表情.jpg") << Made::Nothing
                                    << QStringLiteral("文件或它所在的文件夹不存在");
    QTest::newRow("folder as the name")
        << QStringLiteral("一个文件夹") << Made::Folder << QStringLiteral("这是一个文件夹");
    // On Linux, writes to this device fail with "no space left".
    QTest::newRow("device that is full")
        << QStringLiteral("/dev/full") << Made::Nothing << QStringLiteral("磁盘已满");
    // A pipe with no reader would hold the save up for good.
    QTest::newRow("named pipe") << QStringLiteral("管道.jpg") << Made::Pipe
                                << QStringLiteral("这不是普通文件");
    // The replacement is written beside the target under a longer name, which is too long.
    QTest::newRow("replacement fails")
        << QString(83, QChar(0x8868)) + ".jpg" << Made::File << QStringLiteral("路径或文件名太长");
}

void tst_RefusedFiles::failingSave()
{
    QFETCH(QString, target);
    QFETCH(Made, made);
    QFETCH(QString, reason);
    const QString path = target.startsWith('/') ? target : m_dir->filePath(target);
    // Stands in the target beforehand in the Made::File row, and must still be there after the
    // failed replacement.
    const QByteArray before("the user's earlier picture");
    if (made == Made::Folder)
        QVERIFY(QDir().mkdir(path));
    else if (made == Made::Pipe)
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (made == Made::File)
        QVERIFY(writeBytes(path, before));

    m_editor->answer(path);
    const MessageBoxWatcher watcher;
    QTest::mouseClick(m_editor->control<QPushButton>("按钮3"), Qt::LeftButton);

    QTRY_COMPARE(watcher.seen().size(), 1);
    QCOMPARE(watcher.seen().first().icon, QMessageBox::Warning);
    QVERIFY(watcher.seen().first().text.contains(QDir::toNativeSeparators(path)));
    QVERIFY2(watcher.seen().first().text.contains(reason), qPrintable(watcher.seen().first().text));
    if (made == Made::File)
        QCOMPARE(fileBytes(path), before);
    // Hidden files are listed too, so a temporary file left behind would show. Folders and pipes
    // do not count as files here, so one entry is expected for Made::File and none otherwise.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(left.size() == int(made == Made::File), qPrintable(left.join(' ')));
}

QTEST_MAIN(tst_RefusedFiles)
#include "tst_refusedfiles.moc"
