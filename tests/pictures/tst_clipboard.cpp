#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "pictures/picturebox.h"
#include "support/editorfixture.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using pictures::PictureBox;

namespace {

QImage testImage()
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(20, 160, 90));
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
    void menuCopiesComposite();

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
    m_dir = std::make_unique<QTemporaryDir>();
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_Clipboard::cleanup()
{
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
    if (!process.waitForStarted())
        return "xclip did not start";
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
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QList<QAction *> actions;
        for (QAction *action : menu->actions())
            if (!action->isSeparator())
                actions << action, texts << action->text();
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
    return texts;
}

void tst_Clipboard::pasteAndDrop_data()
{
    QTest::addColumn<QString>("offer");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<bool>("warned");
    QTest::newRow("paste PNG from another program") << "paste png" << true << false;
    QTest::newRow("paste file URL") << "paste uri" << true << false;
    QTest::newRow("paste bare bitmap") << "paste bitmap" << true << false;
    QTest::newRow("paste text") << "paste text" << false << true;
    QTest::newRow("paste undecodable PNG") << "paste garbage" << false << true;
    QTest::newRow("paste empty clipboard") << "paste nothing" << false << true;
    QTest::newRow("drop one file") << "drop uri" << true << false;
    QTest::newRow("drop JPEG data") << "drop jpeg" << true << false;
    QTest::newRow("drop two files") << "drop two" << false << true;
    QTest::newRow("drop text") << "drop text" << false << false;
}

void tst_Clipboard::pasteAndDrop()
{
    QFETCH(QString, offer);
    QFETCH(bool, imported);
    QFETCH(bool, warned);
    const QImage image = testImage();
    const QByteArray png = encoded(image, "PNG"), jpeg = encoded(image, "JPG");
    const QString file = m_dir->filePath(QStringLiteral("贴图.png"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
    out.close();
    QClipboard *clipboard = QGuiApplication::clipboard();
    auto *cover = m_editor->control<PictureBox>("图片框2");
    const QByteArray before = cover->picture();

    const auto hold = [&](const char *type, const QString &path) {
        m_owner = std::make_unique<QProcess>();
        m_owner->start("xclip", { "-selection", "clipboard", "-quiet", "-t", type, "-i", path });
        QVERIFY(m_owner->waitForStarted());
        QTRY_VERIFY(clipboard->mimeData()->hasFormat(QString::fromLatin1(type)));
    };
    QByteArray expected = png;
    const MessageBoxWatcher watcher;
    if (offer == "paste png" || offer == "paste garbage") {
        if (offer == "paste garbage") {
            QFile bad(file);
            QVERIFY(bad.open(QIODevice::WriteOnly) && bad.write("not a picture at all") > 0);
        }
        hold("image/png", file);
    } else if (offer == "paste uri") {
        const QString list = m_dir->filePath(QStringLiteral("list"));
        QFile uris(list);
        QVERIFY(uris.open(QIODevice::WriteOnly));
        uris.write(QUrl::fromLocalFile(file).toEncoded() + "\r\n");
        uris.close();
        hold("text/uri-list", list);
    } else if (offer == "paste bitmap") {
        clipboard->setImage(image);
    } else if (offer == "paste text") {
        clipboard->setText(QStringLiteral("只是文字"));
    } else if (offer == "paste nothing") {
        clipboard->clear();
    }
    if (offer.startsWith("paste")) {
        pickFromMenu(1);
    } else {
        QMimeData data;
        if (offer == "drop uri")
            data.setUrls({ QUrl::fromLocalFile(file) });
        else if (offer == "drop two")
            data.setUrls({ QUrl::fromLocalFile(file), QUrl::fromLocalFile(file) });
        else if (offer == "drop jpeg")
            data.setData(QStringLiteral("image/jpeg"), expected = jpeg);
        else
            data.setText(QStringLiteral("只是文字"));
        // Onto the caption box, which would otherwise take a dropped file as its path's text.
        QWidget *target = m_editor->control<QWidget>("编辑框3");
        target = target->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport"));
        QDragEnterEvent enter({ 50, 50 }, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent drop({ 50, 50 }, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        // Text stays the text box's.
        if (offer != "drop text")
            QVERIFY(drop.isAccepted());
    }

    if (imported) {
        QTRY_VERIFY(cover->picture() != before);
        if (offer == "paste bitmap")
            QCOMPARE(QImage::fromData(cover->picture()).convertToFormat(image.format()), image);
        else
            QCOMPARE(cover->picture(), expected);
        QCOMPARE(m_editor->control<PictureBox>("图片框1")->picture(), cover->picture());
    } else {
        QTest::qWait(100);
        QCOMPARE(cover->picture(), before);
    }
    QTRY_COMPARE(watcher.seen().size(), warned ? 1 : 0);
}

void tst_Clipboard::menuCopiesComposite()
{
    QSignalSpy shown(m_editor->composer(), &caption::CaptionComposer::compositeShown);
    QTest::mouseClick(m_editor->control<QPushButton>("按钮1"), Qt::LeftButton);
    QTRY_COMPARE(shown.size(), 1);
    const QByteArray composite = m_editor->composite().current().value();

    const QStringList texts = pickFromMenu(0);
    QCOMPARE(texts,
             QStringList({ "复制图片", "粘贴图片", "撤销", "重做", "导入图片…", "保存图片…" }));
    // A right press adds no caption and leaves the balloon alone.
    QCOMPARE(shown.size(), 1);
    QVERIFY(!m_editor->control("气球提示框1")->isVisible());
    QCOMPARE(m_editor->composite().current().value(), composite);

    const QList<QByteArray> targets = xclip({ "-o", "-t", "TARGETS" }).split('\n');
    QVERIFY2(targets.contains("image/jpeg") && targets.contains("image/png"),
             targets.join(' ').constData());
    QCOMPARE(xclip({ "-o", "-t", "image/jpeg" }), composite);
    QCOMPARE(QImage::fromData(xclip({ "-o", "-t", "image/png" }), "PNG").size(),
             QImage::fromData(composite).size());
}

QTEST_MAIN(tst_Clipboard)
#include "tst_clipboard.moc"
