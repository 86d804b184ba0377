/*
 * Offers the editor pictures, files, links and text by clipboard and by drop, and checks whether
 * it imports them, warns or leaves them to the caption box; then copies out of the picture's menu
 * and reads the clipboard back. Content from another program is held by an xclip process that
 * lives until cleanup, since an X selection lasts only as long as its owner. Reading back also
 * goes through xclip, with the event loop kept running, because the editor's own process has to
 * answer the request. Imports and copies finish on later turns of that loop, so the tests wait for
 * them before they compare.
 */
#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "pictures/picturebox.h"
#include "pictures/pictureoutlet.h"
#include "pictures/picturetransfer.h"
#include "platform/fileio.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using pictures::PictureBox;

// What another program offers, and how.
enum class Offer {
    // The Paste values go on the clipboard and are taken through the picture's menu; the Drop
    // values are sent as drag events and leave the clipboard alone.
    PastePng,
    PasteFileUrl,
    PasteBitmap,
    PasteGif,
    PasteText,
    PasteGarbage,
    PasteNothing,
    DropFile,
    DropJpeg,
    DropGif,
    DropTwoFiles,
    DropText,
    DropLink,
    DropLinkOnPicture
};
// What the editor makes of it.
enum class Result { Imported, Warned, Inserted };
// QTest keeps the columns of a data table by meta-type, so both enums need one.
Q_DECLARE_METATYPE(Offer)
Q_DECLARE_METATYPE(Result)

namespace {

QImage testImage()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 90));
    // One yellow pixel in every third column, on row x % 40 to stay within the 40 rows: column 39
    // gets row 39, column 42 row 2.
    for (int x = 0; x < 60; x += 3)
        image.setPixelColor(x, x % 40, Qt::yellow);
    return image;
}

} // namespace

// The clipboard as another program sees it (xclip, a separate X client), drops as Qt delivers
// them, and the picture's menu.
class tst_Clipboard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pasteAndDrop_data();
    void pasteAndDrop();
    // Not last: the job it waits for has long ended when the program exits.
    void oldCopiesRemovedAtStart();
    void menuCopiesComposite();
    void copyAnimationAsFile();

private:
    // Runs xclip on the clipboard, serving our own selection meanwhile; its output.
    QByteArray xclip(const QStringList &arguments, const QString &input = {});
    // Opens the picture's menu with a right press and picks an entry; the entries' texts.
    QStringList pickFromMenu(int entry);

    std::unique_ptr<EditorFixture> m_editor;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_owner; // an xclip that holds the clipboard
};

void tst_Clipboard::init()
{
    // The last test's folder is deleted here, after cleanup has already closed the editor that
    // opened files in it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_Clipboard::cleanup()
{
    // Set only by the tests that let an xclip own the clipboard. Killed here, or it would go on
    // holding the selection into the next test.
    if (m_owner) {
        m_owner->kill();
        m_owner->waitForFinished();
        m_owner.reset();
    }
    m_editor.reset();
}

QByteArray tst_Clipboard::xclip(const QStringList &arguments, const QString &input)
{
    QProcess process;
    process.start(QStringLiteral("xclip"), QStringList { "-selection", "clipboard" } + arguments);
    // A failure comes back as text, so that the caller's comparison fails and prints the reason.
    if (!process.waitForStarted())
        return "xclip did not start";
    // Null, the default, means no input at all; an empty string that is not null would still close
    // the channel, which xclip reads as the end of its input.
    if (!input.isNull()) {
        process.write(input.toUtf8());
        process.closeWriteChannel();
    }
    // The event loop runs meanwhile, so this program can answer for its own selection.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
        return "xclip did not finish";
    return process.readAllStandardOutput();
}

QStringList tst_Clipboard::pickFromMenu(int entry)
{
    QStringList texts;
    // Queued before the press, because the menu may run its own event loop inside mousePress, and
    // then nothing after that call runs until the menu closes.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Separators are left out, so an entry's number counts only what can be picked: 0 copies
        // the picture, 1 pastes. The number has to lie within this list, as value() gives a null
        // pointer past its end.
        QList<QAction *> actions;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                actions << action, texts << action->text();
        // Closed before the action runs, as a user's pick closes it; closing alone triggers
        // nothing.
        menu->close();
        actions.value(entry)->trigger();
    });
    // Through the window, as the window system delivers a press: Qt makes the menu event.
    const QPoint at = m_editor->control("图片框2")->mapTo(&m_editor->window(), QPoint(100, 80));
    QTest::mousePress(m_editor->window().windowHandle(), Qt::RightButton, {}, at);
    QTest::mouseRelease(m_editor->window().windowHandle(), Qt::RightButton, {}, at);
    // The menu runs modally inside the press, or from the event loop right after it.
    if (!QTest::qWaitFor([&] { return !texts.isEmpty(); }, 5000))
        qWarning("the picture's menu did not open");
    // Empty when no menu opened, which a caller can compare against.
    return texts;
}

// QTest runs pasteAndDrop once for each row, with init and cleanup around each, so no row sees the
// picture or clipboard owner of another.
void tst_Clipboard::pasteAndDrop_data()
{
    QTest::addColumn<Offer>("offer");
    QTest::addColumn<Result>("result");
    QTest::newRow("paste PNG from another program") << Offer::PastePng << Result::Imported;
    QTest::newRow("paste file URL") << Offer::PasteFileUrl << Result::Imported;
    QTest::newRow("paste bare bitmap") << Offer::PasteBitmap << Result::Imported;
    QTest::newRow("paste animated GIF, every frame") << Offer::PasteGif << Result::Imported;
    QTest::newRow("paste text") << Offer::PasteText << Result::Warned;
    // Offered under the type image/png, so the refusal has to come from the bytes and not from the
    // type.
    QTest::newRow("paste undecodable PNG") << Offer::PasteGarbage << Result::Warned;
    QTest::newRow("paste empty clipboard") << Offer::PasteNothing << Result::Warned;
    QTest::newRow("drop one file") << Offer::DropFile << Result::Imported;
    QTest::newRow("drop JPEG data") << Offer::DropJpeg << Result::Imported;
    QTest::newRow("drop animated GIF data") << Offer::DropGif << Result::Imported;
    QTest::newRow("drop two files") << Offer::DropTwoFiles << Result::Warned;
    QTest::newRow("drop text on the caption box") << Offer::DropText << Result::Inserted;
    // The same link is dropped in this row and the next; only the place decides whether it becomes
    // text or a warning.
    QTest::newRow("drop web link on the caption box") << Offer::DropLink << Result::Inserted;
    QTest::newRow("drop web link on the picture") << Offer::DropLinkOnPicture << Result::Warned;
}

// The first switch either fills the clipboard or fills data. Whether data has formats then decides
// between the menu's paste and a run of drag events, and the second switch checks the outcome.
void tst_Clipboard::pasteAndDrop()
{
    QFETCH(Offer, offer);
    QFETCH(Result, result);
    const QImage image = testImage();
    const QByteArray png = encoded(image, "PNG"), jpeg = encoded(image, "JPG");
    const QByteArray gif
        = platform::readWholeFile(QStringLiteral(MOCHAN_TEST_DATA "/animated.gif"));
    QVERIFY(!gif.isEmpty());
    const QString file = m_dir->filePath(QStringLiteral("贴图.png"));
    QVERIFY(writeBytes(file, png));
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *cover = m_editor->control<PictureBox>("图片框2");
    auto *edit = m_editor->control<QPlainTextEdit>("编辑框3");
    const QByteArray before = cover->picture();
    const QString caption = edit->toPlainText();

    const auto hold = [&](const char *type, const QString &path) {
        m_owner = std::make_unique<QProcess>();
        // With -quiet xclip stays in the foreground; otherwise it would go on in a child process
        // that killing m_owner does not reach.
        m_owner->start("xclip", { "-selection", "clipboard", "-quiet", "-t", type, "-i", path });
        QVERIFY(m_owner->waitForStarted());
        // xclip takes the selection some time after it starts, and a paste before that would find
        // the old contents.
        QTRY_VERIFY(clipboard->mimeData()->hasFormat(QString::fromLatin1(type)));
    };
    QByteArray expected = png;
    const QUrl link(QStringLiteral("https://www.mochan-studio.cn/表情.gif"));
    // Made before the offer, so a warning that opens during the paste or drop itself is seen too.
    const MessageBoxWatcher watcher;
    QMimeData data;
    switch (offer) {
    case Offer::PasteGarbage: {
        QVERIFY(writeBytes(file, "not a picture at all"));
        hold("image/png", file);
        break;
    }
    case Offer::PastePng:
        hold("image/png", file);
        break;
    case Offer::PasteGif: {
        const QString path = m_dir->filePath(QStringLiteral("动画.gif"));
        QVERIFY(writeBytes(path, gif));
        hold("image/gif", path);
        expected = gif;
        break;
    }
    case Offer::PasteFileUrl: {
        const QString list = m_dir->filePath(QStringLiteral("list"));
        // Lines in a text/uri-list end in CR LF.
        QVERIFY(writeBytes(list, QUrl::fromLocalFile(file).toEncoded() + "\r\n"));
        hold("text/uri-list", list);
        break;
    }
    case Offer::PasteBitmap:
        // Only pixels are offered here, with no file's bytes to keep, so the check further down
        // compares images instead of bytes.
        clipboard->setImage(image);
        break;
    case Offer::PasteText:
        clipboard->setText(QStringLiteral("只是文字"));
        break;
    case Offer::PasteNothing:
        clipboard->clear();
        break;
    case Offer::DropFile:
        data.setUrls({ QUrl::fromLocalFile(file) });
        break;
    case Offer::DropTwoFiles:
        // The same good picture twice: it is the number of files that is refused, not what they
        // hold.
        data.setUrls({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(file) });
        break;
    case Offer::DropJpeg:
        // The assignment inside the call also sets the bytes that the import is checked against.
        data.setData(QStringLiteral("image/jpeg"), expected = jpeg);
        break;
    case Offer::DropGif:
        data.setData(QStringLiteral("image/gif"), expected = gif);
        break;
    case Offer::DropText:
        data.setText(QStringLiteral("只是文字"));
        break;
    case Offer::DropLink:
    case Offer::DropLinkOnPicture:
        // As a browser drags a link: its address as a URL and as text.
        data.setUrls({ link });
        data.setText(link.toString());
        break;
    }
    // Nothing in data means the offer is on the clipboard, and entry 1 of the menu pastes it.
    if (data.formats().isEmpty()) {
        pickFromMenu(1);
    } else {
        // Onto the caption box, which would otherwise take a dropped file as its path's text,
        // or onto the picture.
        QWidget *target = offer == Offer::DropLinkOnPicture
            ? &m_editor->window()
            : edit->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"));
        // In the target's own coordinates: the window's for the picture, the viewport's for the
        // caption box.
        const QPoint at = offer == Offer::DropLinkOnPicture ? QPoint(100, 300) : QPoint(50, 50);
        // The enter has to come first: Qt notes the widget that accepts it and hands the move and
        // the drop to that one.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        // Holds for the refused offers as well: the editor takes the drop and then warns.
        QVERIFY(drop.isAccepted());
    }

    switch (result) {
    case Result::Imported:
        QTRY_VERIFY(cover->picture() != before);
        if (offer == Offer::PasteBitmap)
            QCOMPARE(QImage::fromData(cover->picture()).convertToFormat(image.format()), image);
        else
            QCOMPARE(cover->picture(), expected);
        QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), cover->picture());
        // An animation shows once a worker has decoded its first frame.
        QTRY_VERIFY(cover->showsPicture());
        // Only the two GIF offers set expected to gif, so the stills are checked for not being
        // animated.
        QCOMPARE(cover->isAnimated(), expected == gif);
        QCOMPARE(watcher.seen().size(), 0);
        break;
    case Result::Warned:
        // One warning exactly, and the picture is compared after it, when the offer has been dealt
        // with.
        QTRY_COMPARE(watcher.seen().size(), 1);
        QCOMPARE(cover->picture(), before);
        break;
    case Result::Inserted:
        // Text stays the text box's, and nothing is imported.
        QTRY_VERIFY(edit->toPlainText() != caption);
        // For the link this is its address, which was offered as text beside the URL.
        QVERIFY(edit->toPlainText().contains(data.text()));
        QCOMPARE(cover->picture(), before);
        QCOMPARE(watcher.seen().size(), 0);
        break;
    }
}

void tst_Clipboard::menuCopiesComposite()
{
    QSignalSpy shown(&m_editor->document(), &document::PictureDocument::compositeShown);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 1);
    const QByteArray composite = m_editor->document().probe().composite.value();

    const QStringList texts = pickFromMenu(0);
    QCOMPARE(texts,
             QStringList({ "复制图片", "粘贴图片", "撤销", "重做", "再添加一条信息", "文字样式",
                           "导入图片…", "保存图片…", "导出表情…" }));
    // A right press adds no caption and leaves the balloon alone.
    QCOMPARE(shown.size(), 1);
    QVERIFY(!m_editor->control("气球提示框1")->isVisible());
    QCOMPARE(m_editor->document().probe().composite.value(), composite);

    // The picture is decoded on a worker first.
    QList<QByteArray> targets;
    // Asked again until the copy is there. The list is assigned inside the condition so that a
    // failure prints the last one received.
    QTRY_VERIFY2((targets = xclip({ "-o", "-t", "TARGETS" }).split('\n')).contains("image/jpeg")
                     && targets.contains("image/png"),
                 targets.join(' ').constData());
    // The JPEG has to be the document's composite byte for byte. The PNG is another encoding of
    // it, so only its size is compared.
    QCOMPARE(xclip({ "-o", "-t", "image/jpeg" }), composite);
    QCOMPARE(QImage::fromData(xclip({ "-o", "-t", "image/png" }), "PNG").size(),
             QImage::fromData(composite).size());
}

// Chat programs keep an animation whole only as a file: it goes on the clipboard as one too.
void tst_Clipboard::copyAnimationAsFile()
{
    const QByteArray gif
        = platform::readWholeFile(QStringLiteral(MOCHAN_TEST_DATA "/animated.gif"));
    const QString path = m_dir->filePath(QStringLiteral("动画.gif"));
    QVERIFY(writeBytes(path, gif));
    auto *cover = m_editor->control<PictureBox>("图片框2");
    m_editor->window().open(path);
    QTRY_VERIFY(cover->isAnimated());

    auto *files = m_editor->window().findChild<pictures::PictureTransfer *>();
    // Set up before the menu is used, so the signal cannot be missed; reading the clipboard before
    // it came could find the old contents.
    QSignalSpy copied(files, &pictures::PictureTransfer::copied);
    pickFromMenu(0);
    QTRY_COMPARE(copied.size(), 1);

    const QList<QByteArray> targets = xclip({ "-o", "-t", "TARGETS" }).split('\n');
    for (const char *type :
         { "image/gif", "image/png", "text/uri-list", "x-special/gnome-copied-files" })
        QVERIFY2(targets.contains(type), type);
    QCOMPARE(xclip({ "-o", "-t", "image/gif" }), gif);
    // Trimmed of the line end that closes a text/uri-list, which would otherwise become part of
    // the URL.
    const QUrl url(QString::fromUtf8(xclip({ "-o", "-t", "text/uri-list" }).trimmed()));
    // The file offered is a copy in the editor's own folder, not the one that was opened from
    // m_dir.
    QVERIFY2(url.toLocalFile().startsWith(pictures::PictureOutlet::copiesFolder()),
             qPrintable(url.toString()));
    QVERIFY(url.toLocalFile().endsWith(QStringLiteral(".gif")));
    QCOMPARE(platform::readWholeFile(url.toLocalFile()), gif);
    // The verb, a line feed and the URL, with no line end after it, unlike the text/uri-list.
    QCOMPARE(xclip({ "-o", "-t", "x-special/gnome-copied-files" }), "copy\n" + url.toEncoded());
    // The first frame, for programs that take only images.
    QCOMPARE(QImage::fromData(xclip({ "-o", "-t", "image/png" }), "PNG").size(),
             QImage::fromData(gif).size());
}

void tst_Clipboard::oldCopiesRemovedAtStart()
{
    const QDir folder(pictures::PictureOutlet::copiesFolder());
    QVERIFY(QDir().mkpath(folder.path()));
    const QString old = folder.filePath(QStringLiteral("表情-old.gif"));
    const QString fresh = folder.filePath(QStringLiteral("表情-fresh.gif"));
    for (const QString &name : { old, fresh }) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("GIF89a");
        // Written out before the time is set: bytes still in the buffer would reach the file at
        // closing and make it new again.
        file.flush();
        if (name == old)
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-2),
                                     QFileDevice::FileModificationTime));
    }
    // init's editor started before these files existed, so another start is needed. It is built
    // before the old one is destroyed.
    m_editor = std::make_unique<EditorFixture>();
    QTRY_VERIFY(!QFileInfo::exists(old));
    // Looked at only once the old copy is gone, so the removal has already been at work.
    QVERIFY(QFileInfo::exists(fresh));
    // The folder is not the test's temporary one, so nothing else here would clear this file away.
    QFile::remove(fresh);
}

QTEST_MAIN(tst_Clipboard)
#include "tst_clipboard.moc"
