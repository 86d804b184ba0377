#include "pictures/picturebox.h"
#include "pictures/picturetransfer.h"
#include "platform/filejobs.h"
#include "support/editorfixture.h"
#include "support/messageboxwatcher.h"
#include "support/pictures.h"
#include "support/tricklingowner.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

using pictures::PictureBox;

namespace {

// A PNG of noise, some 40 KB: many pieces of 1 KB.
QByteArray noisyPng()
{
    QImage image(120, 100, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return encoded(image, "PNG");
}

} // namespace

// Pasting from a program that sends its picture slowly: the window goes on answering.
class tst_SlowClipboard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slowPieces_data();
    void slowPieces();

private:
    std::unique_ptr<EditorFixture> m_editor;
};

void tst_SlowClipboard::init()
{
    m_editor = std::make_unique<EditorFixture>();
    QVERIFY(m_editor->waitForExposed());
}

void tst_SlowClipboard::cleanup()
{
    m_editor.reset();
}

void tst_SlowClipboard::slowPieces_data()
{
    QTest::addColumn<int>("pieceBytes");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("arrives"); // else it takes longer than the paste waits
    QTest::newRow("in time") << 4096 << 20 << true;
    QTest::newRow("too slow") << 1024 << 400 << false;
}

void tst_SlowClipboard::slowPieces()
{
    QFETCH(int, pieceBytes);
    QFETCH(int, pauseMs);
    QFETCH(bool, arrives);
    const QByteArray png = noisyPng();
    const TricklingOwner owner(png, pieceBytes, pauseMs);
    QTRY_VERIFY(owner.owns());

    // How long the window leaves events waiting, while the paste runs.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(20);
    connect(&ticker, &QTimer::timeout, this,
            [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    const MessageBoxWatcher watcher;
    auto *cover = m_editor->control<PictureBox>("图片框2");
    QElapsedTimer pasting;
    pasting.start();
    sinceTick.start();
    ticker.start();
    m_editor->window().findChild<pictures::PictureTransfer *>()->pastePicture();
    if (arrives) {
        QTRY_COMPARE_WITH_TIMEOUT(cover->picture(), png, 10000); // the picture, whole
        QCOMPARE(watcher.seen().size(), 0);
    } else {
        // The message that it gave up, once the paste has waited as long as it does.
        QTRY_COMPARE_WITH_TIMEOUT(watcher.seen().size(), 1,
                                  platform::FileJobs::ClipboardTimeoutMs + 5000);
        QVERIFY2(watcher.seen().first().text.contains(QStringLiteral("没有传完")),
                 qPrintable(watcher.seen().first().text));
        QVERIFY(pasting.elapsed() >= platform::FileJobs::ClipboardTimeoutMs);
        QVERIFY(cover->picture() != png);
    }
    QVERIFY2(longestGap < 500, qPrintable(QString::number(longestGap)));
}

QTEST_MAIN(tst_SlowClipboard)
#include "tst_slowclipboard.moc"
