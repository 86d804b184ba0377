#include "balloon/balloonpainter.h"
#include "codec/fidelity.h"
#include "codec/pictureformat.h"
#include "composite/framelayout.h"
#include "exporting/allstickersdialog.h"
#include "exporting/exportwindow.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"
#include "platform/workerthreads.h"
#include "support/colours.h"
#include "support/editorfixture.h"
#include "support/files.h"
#include "support/pictures.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ReadyMs = 120000; // a search under ASan on a busy machine

// A dark photograph-like picture, larger than the box, with no colour near the balloon's.
QImage photograph()
{
    QImage image = diagonalGradient({ 400, 300 }, QColor(20, 60, 110), QColor(90, 30, 60));
    QPainter painter(&image);
    painter.setBrush(QColor(30, 120, 50));
    painter.drawEllipse(QPoint(120, 200), 90, 60);
    return image;
}

// Where the balloon's fill shows within a rectangle of an image, as the mean of its pixels.
QPointF balloonCentre(const QImage &image, const QRect &within)
{
    QPointF sum;
    int count = 0;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor fill = balloon::BalloonPainter::fillColor();
            if (qAbs(c.red() - fill.red()) + qAbs(c.green() - fill.green())
                    + qAbs(c.blue() - fill.blue())
                < 24) {
                sum += QPointF(x, y);
                ++count;
            }
        }
    }
    return count ? sum / count : QPointF(-1000, -1000);
}

// The sticker's bytes as a copy offers them under the type, once the window has one.
QByteArray readySticker(exporting::ExportWindow *window, const char *type)
{
    QSignalSpy ready(window, &exporting::ExportWindow::stickerReady);
    if (!ready.wait(ReadyMs))
        return {};
    std::unique_ptr<QMimeData> offers(window->offers());
    return offers ? offers->data(QString::fromLatin1(type)) : QByteArray();
}

} // namespace

class tst_ExportWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void matchesTheScreen();
    void chatsInEvenRows();
    void copyDragAndSave();
    void newTargetStopsSearch();
    void previewWhileSearching();
    void whiteEdge();
    void exportAll();
    void exportAllCancelled();

private:
    exporting::AllStickersDialog *startExportAll(const QString &folder);

    std::unique_ptr<EditorFixture> m_editor;
    QTemporaryDir m_folder;
    QString m_picture;
};

void tst_ExportWindow::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
    m_picture = m_folder.filePath(QStringLiteral("小猫.png"));
    QVERIFY(writeBytes(m_picture, encoded(photograph(), "png")));
    QSignalSpy changed(&m_editor->document(), &document::PictureDocument::pictureChanged);
    m_editor->window().open(m_picture);
    QVERIFY2(changed.wait(10000), "the picture imported");
}

void tst_ExportWindow::cleanup()
{
    m_editor.reset();
}

// Scaled down to the box, the sticker is what the screen showed.
void tst_ExportWindow::matchesTheScreen()
{
    QVERIFY(m_editor->addCaption());
    exporting::ExportWindow *window
        = m_editor->openExport(int(sticker::targets().size()) - 1); // 原图
    QVERIFY(window);
    const QByteArray bytes = readySticker(window, "image/png");
    QVERIFY(!bytes.isEmpty());

    const QImage composite = QImage::fromData(*m_editor->document().probe().composite);
    const qreal ratio = m_editor->document().shownRatio();
    const QSize box = m_editor->document().captions().last().box;
    const QRect shown = composite::FrameLayout::fittedRect(QSizeF(400, 300), box);
    const QRect onScreen((QPointF(shown.topLeft()) * ratio).toPoint(),
                         (QSizeF(shown.size()) * ratio).toSize());
    const QImage screen = composite.copy(onScreen).convertToFormat(QImage::Format_RGB32);
    const QImage made = QImage::fromData(bytes);
    QCOMPARE(made.size(), QSize(400, 300));
    const QImage scaled
        = made.scaled(onScreen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB32);
    const codec::Fidelity fidelity = codec::Fidelity::of(screen, scaled);
    QVERIFY2(fidelity.meanDifference <= 6.0, qPrintable(QString::number(fidelity.meanDifference)));
    const QPointF onComposite = balloonCentre(screen, screen.rect()) / ratio;
    const QPointF onSticker = balloonCentre(scaled, scaled.rect()) / ratio;
    QVERIFY2(QLineF(onComposite, onSticker).length() <= 2.0,
             qPrintable(QStringLiteral("%1,%2 against %3,%4")
                            .arg(onSticker.x())
                            .arg(onSticker.y())
                            .arg(onComposite.x())
                            .arg(onComposite.y())));
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("facts"))
                ->text()
                .startsWith(QStringLiteral("400 × 300 · 1 帧 · ")));
}

// Every chat's row is as tall as the others, whether its name has Chinese in it or not.
void tst_ExportWindow::chatsInEvenRows()
{
    exporting::ExportWindow *window = m_editor->openExport(0);
    QVERIFY(window);
    const auto *list = window->findChild<QListWidget *>(QStringLiteral("targetList"));
    const int height = list->visualItemRect(list->item(0)).height();
    for (int row = 1; row < list->count(); ++row)
        QCOMPARE(list->visualItemRect(list->item(row)).height(), height);
}

// Copy and a drag offer the file (in the cache folder, named with its format's suffix) and the
// format's own bytes; a save writes them.
void tst_ExportWindow::copyDragAndSave()
{
    exporting::ExportWindow *window = m_editor->openExport(1); // Telegram: a still gives a WebP
    QVERIFY(window);
    const QByteArray bytes = readySticker(window, "image/webp");
    QVERIFY(!bytes.isEmpty());
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("facts"))
                ->text()
                .contains(QStringLiteral(",上限 512 KB")));

    std::unique_ptr<QMimeData> dragged(window->offers());
    QList<const QMimeData *> offers { dragged.get() };
    // The headless Wayland session's compositor has no seat, and crashes as soon as an X client
    // takes the clipboard (xclip alike): there the drag's offers alone are checked.
    if (!Desktop::isRootlessXwayland()) {
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("copyButton")),
                          Qt::LeftButton);
        offers << platform::clipboardContents();
    }
    for (const QMimeData *offer : offers) {
        QVERIFY(offer);
        QCOMPARE(offer->data(QStringLiteral("image/webp")), bytes);
        QCOMPARE(offer->urls().size(), 1);
        const QString file = offer->urls().first().toLocalFile();
        QVERIFY2(file.endsWith(QStringLiteral(".webp")), qPrintable(file));
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QCOMPARE(offer->data(QStringLiteral("x-special/gnome-copied-files")),
                 "copy\n" + offer->urls().first().toEncoded());
    }

    const QString chosen = m_folder.filePath(QStringLiteral("saved.webp"));
    auto *dialog = window->findChild<platform::FileDialog *>();
    QVERIFY(dialog);
    dialog->setChooser([&](platform::FileDialog::Kind) { return std::optional<QString>(chosen); });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(platform::readWholeFile(chosen), bytes, 10000);
}

// Another chat chosen while a search runs: only the sticker for the chat chosen last comes.
void tst_ExportWindow::newTargetStopsSearch()
{
    exporting::ExportWindow *window = m_editor->openExport(2); // Telegram video: a slow encoder
    QVERIFY(window);
    QVERIFY(window->findChild<QProgressBar *>(QStringLiteral("progress"))->isVisible());
    window->findChild<QListWidget *>(QStringLiteral("targetList"))->setCurrentRow(4); // Discord
    QSignalSpy ready(window, &exporting::ExportWindow::stickerReady);
    QVERIFY2(ready.wait(ReadyMs), "a sticker made");
    QCOMPARE(ready.size(), 1);
    std::unique_ptr<QMimeData> offers(window->offers());
    QVERIFY(offers);
    QCOMPARE(QImage::fromData(offers->data(QStringLiteral("image/png"))).size(), QSize(320, 320));
}

// The sticker shows as it will look, on the checkerboard, before the search has its file.
void tst_ExportWindow::previewWhileSearching()
{
    QVERIFY(m_editor->addCaption());
    exporting::ExportWindow *window = m_editor->openExport(2); // Telegram video: a slow encoder
    QVERIFY(window);
    QSignalSpy ready(window, &exporting::ExportWindow::stickerReady);
    // What the bar says while the search works, each time it moves: a short encode would pass
    // between two looks at it.
    auto *progress = window->findChild<QProgressBar *>(QStringLiteral("progress"));
    QStringList told;
    if (progress->isVisible())
        told << progress->text();
    connect(progress, &QProgressBar::valueChanged, this, [&] {
        if (ready.isEmpty())
            told << progress->text();
    });
    auto *preview = window->findChild<QWidget *>(QStringLiteral("preview"));
    // The photograph's dark sky and green hill, and the balloon's fill, each in the preview.
    const auto shown = [preview](const QColor &colour, int tolerance) {
        const QImage image = preview->grab().toImage();
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (near(image.pixelColor(x, y), colour, tolerance))
                    return true;
        return false;
    };
    const QColor sky(20, 60, 110);
    QTRY_VERIFY2_WITH_TIMEOUT(shown(sky, 30) || !ready.isEmpty(),
                              "the preview shows the sticker's picture", 10000);
    QVERIFY2(ready.isEmpty(), "shown before the sticker was made");
    QVERIFY(shown(QColor(30, 120, 50), 12));
    QVERIFY(shown(balloon::BalloonPainter::fillColor(), 12));
    QVERIFY(progress->isVisible());
    QVERIFY2(ready.wait(ReadyMs), "a sticker made");
    // The bar told the encode under way, as far as it had got, before the sticker was made.
    QVERIFY2(!told.filter(QRegularExpression(QStringLiteral("^第 1 次编码 \\d+%$"))).isEmpty(),
             qPrintable(told.join(QStringLiteral(", "))));
}

// 白边 is on for the chats that advise it when the picture has clear pixels, and the sticker has
// a white edge while it is on.
void tst_ExportWindow::whiteEdge()
{
    exporting::ExportWindow *window = m_editor->openExport(0);
    QVERIFY(window);
    auto *box = window->findChild<QCheckBox *>(QStringLiteral("whiteEdgeBox"));
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("白边"));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("targetList"));
    list->setCurrentRow(3); // WhatsApp
    QVERIFY2(!box->isChecked(), "a photograph has no clear pixels");

    QImage cutOut(400, 300, QImage::Format_ARGB32);
    cutOut.fill(Qt::transparent);
    QPainter(&cutOut).fillRect(QRect(100, 50, 200, 200), QColor(200, 30, 30));
    const QString path = m_folder.filePath(QStringLiteral("剪影.png"));
    QVERIFY(writeBytes(path, encoded(cutOut, "png")));
    QSignalSpy changed(&m_editor->document(), &document::PictureDocument::pictureChanged);
    m_editor->window().open(path);
    QVERIFY(changed.wait(10000));
    QVERIFY(box->isChecked());
    list->setCurrentRow(0); // 微信 / QQ
    QVERIFY(!box->isChecked());
    list->setCurrentRow(3);
    QVERIFY(box->isChecked());

    const auto whitePixels = [window] {
        const QImage made = QImage::fromData(readySticker(window, "image/webp"));
        int white = 0;
        for (int y = 0; y < made.height(); ++y)
            for (int x = 0; x < made.width(); ++x)
                white += near(made.pixelColor(x, y), Qt::white, 20)
                    && made.pixelColor(x, y).alpha() > 200;
        return white;
    };
    // A 15-pixel ring around a square of about 340.
    QVERIFY2(whitePixels() > 4 * 340 * 10, "a white edge");
    box->setChecked(false);
    QCOMPARE(whitePixels(), 0);
}

// 全部导出 writes every chat's sticker into the folder chosen, each under its chat's limit, and
// says so on each chat's line.
void tst_ExportWindow::exportAll()
{
    const QString folder = m_folder.filePath(QStringLiteral("全部"));
    exporting::AllStickersDialog *all = startExportAll(folder);
    QVERIFY(all);
    QSignalSpy finished(all, &exporting::AllStickersDialog::finished);
    QVERIFY2(finished.wait(ReadyMs), "every chat's sticker made");
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), sticker::targets().size());
    auto *lines = all->findChild<QListWidget *>(QStringLiteral("chatLines"));
    for (qsizetype row = 0; row < sticker::targets().size(); ++row) {
        const sticker::Target &target = sticker::targets()[row];
        const QString name
            = QStringLiteral("小猫-%1.%2")
                  .arg(target.fileTag, codec::PictureFormat::of(target.formatFor(false)).suffix);
        const QByteArray bytes = platform::readWholeFile(QDir(folder).filePath(name));
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        QVERIFY2(target.limitFor(false) == 0 || bytes.size() <= target.limitFor(false),
                 qPrintable(name));
        const QString line = lines->item(int(row))->text();
        QVERIFY2(line.startsWith(target.name) && line.contains(name), qPrintable(line));
    }
}

// 取消 stops every search: nothing more is written, and every chat's line says so.
void tst_ExportWindow::exportAllCancelled()
{
    const QString folder = m_folder.filePath(QStringLiteral("取消"));
    exporting::AllStickersDialog *all = startExportAll(folder);
    QVERIFY(all);
    QTest::mouseClick(all->findChild<QPushButton *>(QStringLiteral("cancelAllButton")),
                      Qt::LeftButton);
    // The searches' threads and the file writes' alike.
    const QList<platform::WorkerThreads *> workers = all->findChildren<platform::WorkerThreads *>();
    QVERIFY(workers.size() >= 2);
    QTRY_VERIFY2_WITH_TIMEOUT(
        std::all_of(workers.begin(), workers.end(),
                    [](platform::WorkerThreads *w) { return w->count() == 0; }),
        "the searches stopped", ReadyMs);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    auto *lines = all->findChild<QListWidget *>(QStringLiteral("chatLines"));
    for (int row = 0; row < lines->count(); ++row)
        QVERIFY2(lines->item(row)->text().endsWith(QStringLiteral("已取消")),
                 qPrintable(lines->item(row)->text()));
}

exporting::AllStickersDialog *tst_ExportWindow::startExportAll(const QString &folder)
{
    exporting::ExportWindow *window = m_editor->openExport(0);
    if (!window || !QDir().mkpath(folder))
        return nullptr;
    QList<platform::FileDialog::Kind> asked;
    window->findChild<platform::FileDialog *>()->setChooser([&](platform::FileDialog::Kind kind) {
        asked << kind;
        return std::optional<QString>(folder);
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("exportAllButton")),
                      Qt::LeftButton);
    if (asked != QList { platform::FileDialog::Folder })
        return nullptr;
    return window->findChild<exporting::AllStickersDialog *>();
}

QTEST_MAIN(tst_ExportWindow)
#include "tst_exportwindow.moc"
