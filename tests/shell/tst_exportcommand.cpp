/*
 * Runs the editor as a separate process with export arguments and judges it by its exit status,
 * its output and the files it leaves. Before each test init makes a fresh folder with three
 * pictures: an animated GIF, an opaque photo and a PNG with a clear margin. The tests pass their
 * arguments through run, then decode the stickers to check size, frames and pixels, or check that
 * a bad argument leaves no file behind.
 */
#include "platform/fileio.h"
#include "sticker/stickertarget.h"
#include "support/files.h"
#include "support/pictures.h"
#include "support/stickerfile.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// `mochan-editor --export` as a script runs it: no display, no platform chosen.
class tst_ExportCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void folderOfPictures();
    void textAcrossPicture();
    void badInput_data();
    void badInput();
    void helpListsChats();

private:
    struct Run
    {
        // Stays -1 unless the program ended by itself in time, so a crash or a timeout matches
        // neither 0 nor 1.
        int status = -1;
        QString out, error;
    };
    Run run(const QStringList &arguments) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_pictures;
};

void tst_ExportCommand::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QImage photo = diagonalGradient({ 400, 300 }, QColor(40, 110, 200), QColor(220, 180, 90));
    QImage clear(200, 200, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so the image is free to be encoded
    // below. The square covers pixels 50 to 149 each way and leaves a clear margin of 50, where a
    // white edge can show.
    QPainter(&clear).fillRect(50, 50, 100, 100, QColor(30, 160, 60));
    m_pictures = { m_dir->filePath(QStringLiteral("动画.gif")),
                   m_dir->filePath(QStringLiteral("照片.jpg")),
                   m_dir->filePath(QStringLiteral("贴纸.png")) };
    QVERIFY(writeBytes(m_pictures[0],
                       platform::readWholeFile(QStringLiteral(MOCHAN_TEST_DATA "/animated.gif"))));
    QVERIFY(writeBytes(m_pictures[1], encoded(photo, "JPG")));
    QVERIFY(writeBytes(m_pictures[2], encoded(clear, "PNG")));
}

tst_ExportCommand::Run tst_ExportCommand::run(const QStringList &arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Left in place, these would hand the program the display or platform of the desktop the test
    // runs on.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QString::fromLatin1(name));
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), arguments);
    Run result;
    // Also false when the program could not be started. After a timeout it is still running, and
    // QProcess kills it when run returns.
    const bool finished = editor.waitForFinished(150000);
    result.out = QString::fromUtf8(editor.readAllStandardOutput());
    // Kept whatever the end: a sanitizer's report says why it ended by a signal.
    result.error = QString::fromUtf8(editor.readAllStandardError());
    if (finished && editor.exitStatus() == QProcess::NormalExit)
        result.status = editor.exitCode();
    return result;
}

// One file a picture and a chat, each under the chat's limit and read back whole; a line for each.
void tst_ExportCommand::folderOfPictures()
{
    const QString out = m_dir->filePath(QStringLiteral("表情"));
    const QStringList chats { "wechat", "telegram-video", "signal" };
    // The chats travel as one argument joined by commas; the pictures follow as plain arguments at
    // the end.
    const Run done = run(QStringList { "--export", chats.join(','), "--caption", "你好",
                                       "--placement", "右下", "--output", out }
                         + m_pictures);
    QVERIFY2(done.status == 0, qPrintable(done.error));
    QCOMPARE(done.out.count(QLatin1Char('\n')), m_pictures.size() * chats.size());
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), m_pictures.size() * chats.size());
    for (const QString &picture : std::as_const(m_pictures)) {
        const bool animated = picture.endsWith(QStringLiteral(".gif"));
        for (const QString &chat : chats) {
            // The pointer is used unchecked, so the list of chats above may hold only names that
            // targetNamed knows.
            const sticker::Target &target = *sticker::targetNamed(chat);
            const sticker::Format format = target.formatFor(animated);
            const QString file
                = QDir(out).filePath(QStringLiteral("%1-%2.%3")
                                         .arg(QFileInfo(picture).completeBaseName(), chat,
                                              codec::PictureFormat::of(format).suffix));
            const QByteArray bytes = platform::readWholeFile(file);
            QVERIFY2(!bytes.isEmpty(), qPrintable(file));
            QVERIFY2(bytes.size() <= target.limitFor(animated), qPrintable(file));
            const DecodedSticker sticker = DecodedSticker::of(bytes, format);
            QVERIFY2(!sticker.images.isEmpty(), qPrintable(file));
            // An animation must keep more than one frame, and a still picture must come out as
            // exactly one.
            QCOMPARE(sticker.images.size() > 1, animated);
            QVERIFY2(done.out.contains(QDir::toNativeSeparators(file)), qPrintable(done.out));
            // The chat advises a white edge, and the sticker picture has clear pixels: it has
            // one, as the export window makes it by default.
            if (target.whiteEdgeAdvised && picture.endsWith(QStringLiteral(".png"))) {
                const QImage frame = sticker.images.first();
                const int middle = frame.height() / 2;
                int left = 0;
                // The square was painted as (30, 160, 60). The bounds leave room for colours
                // shifted by scaling and encoding, yet shut out white, whose red is high, and
                // clear pixels, whose green is 0.
                const auto green = [&](int x) {
                    const QRgb c = frame.pixel(x, middle);
                    return qGreen(c) > 120 && qRed(c) < 100;
                };
                while (left < frame.width() && !green(left))
                    ++left;
                const int edge = sticker::Target::whiteEdgeWidth(frame.size());
                // The lower bound keeps the sample two edge widths further out inside the frame;
                // the upper one shows that the square was found before the middle.
                QVERIFY2(left > 2 * edge && left < frame.width() / 2, qPrintable(file));
                // Half an edge width outside the square lies within the ring, and two widths
                // outside must be clear again. With an edge of 8 and the square found at 128, the
                // samples would be at 124 and 112.
                const QRgb ring = frame.pixel(left - edge / 2, middle);
                QVERIFY2(qAlpha(ring) > 240 && qRed(ring) > 215 && qBlue(ring) > 215,
                         qPrintable(file));
                QCOMPARE(qAlpha(frame.pixel(left - 2 * edge, middle)), 0);
            }
        }
    }
}

// --style and --edge: the caption's text across the bottom of the sticker, white letters edged
// in black, and nothing of it in the upper two thirds.
void tst_ExportCommand::textAcrossPicture()
{
    const QString out = m_dir->filePath(QStringLiteral("表情"));
    const Run done = run({ "--export", "wechat", "--caption", "再见", "--style", "底部文字",
                           "--edge", "白字黑边", "--output", out, m_pictures[1] });
    QVERIFY2(done.status == 0, qPrintable(done.error));
    const QImage sticker(QDir(out).filePath(QStringLiteral("照片-wechat.png")));
    QVERIFY(!sticker.isNull());
    const auto count = [&sticker](int from, int to) {
        int white = 0, black = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < sticker.width(); ++x) {
                const QRgb c = sticker.pixel(x, y);
                // Each comparison adds 0 or 1. The photo's gradient has green between 110 and 180,
                // far from both bounds, so its own pixels count as neither white nor black.
                white += qRed(c) > 235 && qGreen(c) > 235 && qBlue(c) > 235;
                black += qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20;
            }
        return std::pair(white, black);
    };
    const int third = sticker.height() / 3;
    // At a height of 240 this counts rows 160 to 239, and the check at the end counts rows 0 to
    // 159.
    const auto [white, black] = count(sticker.height() - third, sticker.height());
    QVERIFY2(white > 1000 && black > 1000,
             qPrintable(QStringLiteral("%1 %2").arg(white).arg(black)));
    QCOMPARE(count(0, sticker.height() - third), std::pair(0, 0));
}

void tst_ExportCommand::badInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList { "--export", "wechat", "没有这个文件.gif" }
                                  << "没有这个文件.gif";
    // A known chat stands beside the unknown one: the whole command must be refused, not carried
    // out for the half that is understood.
    QTest::newRow("unknown chat") << QStringList { "--export", "wechat,icq" } << "icq";
    QTest::newRow("unknown style")
        << QStringList { "--export", "wechat", "--caption", "你好", "--style", "竖排" } << "竖排";
    QTest::newRow("not a picture")
        << QStringList { "--export", "signal", "文字.png" } << "文字.png";
}

// A clear message, status 1, and nothing written: not even the stickers of the good pictures.
void tst_ExportCommand::badInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // Named as a picture but holding plain text, so only a look at its content can refuse it.
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("文字.png")), "这不是图片"));
    const QString out = m_dir->filePath(QStringLiteral("表情"));
    // In these rows only file names contain a dot, so they alone get the test's folder in front;
    // options, chats and captions pass unchanged.
    for (QString &argument : arguments)
        if (argument.contains(QLatin1Char('.')))
            argument = m_dir->filePath(argument);
    // The good pictures are added to every row, so there would be something to export if the bad
    // argument were passed over.
    const Run done = run(arguments + QStringList { "--output", out } + m_pictures);
    QCOMPARE(done.status, 1);
    QVERIFY2(done.error.contains(message), qPrintable(done.error));
    // The list is also empty when the folder was never made, so either outcome passes.
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
}

void tst_ExportCommand::helpListsChats()
{
    const Run done = run({ "--help" });
    QCOMPARE(done.status, 0);
    // Taken from the program's own table, so a chat added there is checked here without a change
    // to the test.
    for (const sticker::Target &target : sticker::targets())
        QVERIFY2(done.out.contains(target.command), qPrintable(target.command));
    QVERIFY(done.out.contains(QStringLiteral("500 KB")));
    QVERIFY(done.out.contains(QStringLiteral("--export")));
}

QTEST_GUILESS_MAIN(tst_ExportCommand)
#include "tst_exportcommand.moc"
