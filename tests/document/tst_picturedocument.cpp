/*
 * Runs a document through captions, imports, undo, redo and exit, and checks what it holds, shows
 * and lets go of. Each caption begins on the test's thread and yields a ticket; its number goes
 * with the capture stored from another thread, and its cancelled flag shows whether the work is
 * still wanted. Stored captures take effect once the test's thread runs its events, so each test
 * either waits for a signal or processes events before it looks at the outcome. The probe gives
 * the composite held and a running count of captures let go.
 */
#include "document/picturedocument.h"

#include <QSignalSpy>
#include <QTest>
#include <thread>

using document::PictureDocument;

// The document's rules for captions, captures, undo and exit, without windows: captures come as
// the capture workers hand them over, from threads of their own.
class tst_PictureDocument : public QObject
{
    Q_OBJECT
private slots:
    void captionEndsWithItsComposite();
    void laterCaptionWins_data();
    void laterCaptionWins();
    void undoDropsCaptionBeingMade();
    void undoAndRedoBringBackTheComposite();
    void importKeepsComposite();
    void failedCaptureChangesNothing();
    void exitReleasesOnce();
};

namespace {

// Plain text stands in for a picture, as the tests compare bytes and never decode them.
const QByteArray Sample("sample");

// Stores as a capture worker does, from a thread of its own.
void storeFromWorker(PictureDocument &document, int number, const QByteArray &capture)
{
    // Joining at once means the store has returned before the test goes on, so captures are stored
    // in the order of the calls and the borrowed document outlives the thread.
    std::thread([&document, number, capture] {
        document.storeComposite(number, capture, 1.0, false);
    }).join();
}

} // namespace

void tst_PictureDocument::captionEndsWithItsComposite()
{
    PictureDocument document(Sample);
    QSignalSpy pending(&document, &PictureDocument::captionPendingChanged);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto ticket = document.beginCaption({ { QStringLiteral("好"), 11, { 5, 6 } } });
    QVERIFY(document.isCaptionPending());
    QVERIFY(document.canUndo());
    // Taking the entry out of the spy also checks that beginning the caption signalled it; an
    // empty spy would have nothing to take.
    QCOMPARE(pending.takeFirst().first().toBool(), true);

    storeFromWorker(document, ticket.number, "first");
    // The wait counts only signals that come while it runs, so no events may be processed between
    // storing and waiting.
    QVERIFY2(shown.wait(5000), "the composite handed over from the worker");
    QVERIFY(!document.isCaptionPending());
    QCOMPARE(document.shown(), QByteArray("first"));
    QCOMPARE(document.probe().composite.value(), QByteArray("first"));
    QCOMPARE(document.captions().last().text, QStringLiteral("好"));
    QCOMPARE(document.captions().last().tip, QPoint(5, 6));
    QCOMPARE(document.picture(), Sample);
    // The one capture stored is still held, so nothing has been let go.
    QCOMPARE(document.probe().releases, 0);
}

// However the two captures of two quick captions come in, the later caption's is the one that
// stays and ends the caption, and the other is let go of exactly once.
void tst_PictureDocument::laterCaptionWins_data()
{
    // The second column is read only where the older is stored first, so it has no effect in the
    // last row.
    QTest::addColumn<bool>("olderStoredFirst");
    QTest::addColumn<bool>("olderShownFirst");
    QTest::newRow("in order") << true << true;
    QTest::newRow("older stored first, both shown after") << true << false;
    QTest::newRow("older comes last") << false << false;
}

void tst_PictureDocument::laterCaptionWins()
{
    QFETCH(bool, olderStoredFirst);
    QFETCH(bool, olderShownFirst);
    PictureDocument document(Sample);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto older = document.beginCaption({ { QStringLiteral("前"), 0, {} } });
    const auto newer = document.beginCaption({ { QStringLiteral("后"), 0, {} } });
    QVERIFY2(older.cancelled->load(), "the older caption's encoding stops");
    QVERIFY(!newer.cancelled->load());

    if (olderStoredFirst) {
        storeFromWorker(document, older.number, "older");
        if (olderShownFirst) {
            // Runs the older capture's handover before the newer one is stored. Without this both
            // would be waiting together, which is the second row's case.
            QCoreApplication::processEvents();
            QCOMPARE(document.shown(), QByteArray("older"));
            QVERIFY2(document.isCaptionPending(), "only the newer caption ends the caption");
        }
        storeFromWorker(document, newer.number, "newer");
    } else {
        storeFromWorker(document, newer.number, "newer");
        storeFromWorker(document, older.number, "older");
    }
    QVERIFY2(shown.wait(5000), "the newer composite");
    // Handles whatever is still queued, so that a second signal would be counted below.
    QCoreApplication::processEvents();
    // One signal in every row, even where the older composite was on show for a while: that one
    // changes what is shown without being announced.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(document.probe().composite.value(), QByteArray("newer"));
    QCOMPARE(document.shown(), QByteArray("newer"));
    QCOMPARE(document.captions().last().text, QStringLiteral("后"));
    // Two captures stored and one kept leave one let go, in whichever order they came.
    QCOMPARE(document.probe().releases, 1);
}

void tst_PictureDocument::undoDropsCaptionBeingMade()
{
    PictureDocument document(Sample);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto ticket = document.beginCaption({});
    // The caption is already a step before its capture arrives, so a single undo takes it back and
    // leaves nothing more to undo.
    document.undo();
    QVERIFY(!document.isCaptionPending());
    QVERIFY(ticket.cancelled->load());
    QVERIFY(!document.canUndo());
    storeFromWorker(document, ticket.number, "late");
    // No signal is expected, so events are processed once instead of waiting for a timeout.
    QCoreApplication::processEvents();
    QCOMPARE(shown.size(), 0);
    QVERIFY(!document.probe().composite);
    QCOMPARE(document.shown(), Sample);
    QCOMPARE(document.probe().releases, 1);
}

// What undo shows is what the document holds: no composite stays that the cover does not show.
void tst_PictureDocument::undoAndRedoBringBackTheComposite()
{
    PictureDocument document(Sample);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    for (const QByteArray capture : { QByteArray("one"), QByteArray("two") }) {
        const auto ticket = document.beginCaption({ { QString::fromLatin1(capture), 0, {} } });
        storeFromWorker(document, ticket.number, capture);
        // Each composite has to be shown before the next caption begins, or the second caption
        // would supersede the first.
        QVERIFY2(shown.wait(5000), "the composite handed over from the worker");
    }
    document.undo();
    QCOMPARE(document.probe().composite.value(), QByteArray("one"));
    QCOMPARE(document.shown(), QByteArray("one"));
    QCOMPARE(document.captions().last().text, QStringLiteral("one"));
    document.undo();
    QVERIFY(!document.probe().composite);
    QCOMPARE(document.shown(), Sample);
    QVERIFY(!document.canUndo());
    // The steps are the sample, "one" and "two", so two redos lead from the first to the last.
    document.redo();
    document.redo();
    QCOMPARE(document.probe().composite.value(), QByteArray("two"));
    QVERIFY(!document.canRedo());
}

void tst_PictureDocument::importKeepsComposite()
{
    PictureDocument document(Sample);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto ticket = document.beginCaption({});
    storeFromWorker(document, ticket.number, "captioned");
    QVERIFY2(shown.wait(5000), "the composite handed over from the worker");

    // A caption still being made when a picture comes in is dropped with it.
    const auto dropped = document.beginCaption({});
    document.importPicture("imported");
    QVERIFY(!document.isCaptionPending());
    QVERIFY(dropped.cancelled->load());
    QCOMPARE(document.picture(), QByteArray("imported"));
    QCOMPARE(document.shown(), QByteArray("imported"));
    // The import changes what is shown but not the composite held, so the two differ here.
    QCOMPARE(document.probe().composite.value(), QByteArray("captioned"));
    // One undo goes straight back to the finished caption: the dropped one left no step between.
    document.undo();
    QCOMPARE(document.picture(), Sample);
    QCOMPARE(document.shown(), QByteArray("captioned"));
}

void tst_PictureDocument::failedCaptureChangesNothing()
{
    PictureDocument document(Sample);
    QSignalSpy failed(&document, &PictureDocument::captureFailed);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto ticket = document.beginCaption({});
    // An empty capture is how a worker reports failure.
    storeFromWorker(document, ticket.number, QByteArray());
    QVERIFY2(failed.wait(5000), "the failure handed over from the worker");
    QVERIFY(!document.isCaptionPending());
    QCOMPARE(shown.size(), 0);
    QVERIFY(!document.probe().composite);
    QCOMPARE(document.shown(), Sample);
    QVERIFY2(!document.canUndo(), "a failed capture is no step to undo");
}

void tst_PictureDocument::exitReleasesOnce()
{
    {
        PictureDocument document(Sample);
        document.releaseAtExit();
        // With no composite held, the exit hook has nothing to let go of.
        QCOMPARE(document.probe().releases, 0);
    }
    PictureDocument document(Sample);
    QSignalSpy shown(&document, &PictureDocument::compositeShown);
    const auto first = document.beginCaption({});
    storeFromWorker(document, first.number, "kept");
    QVERIFY2(shown.wait(5000), "the composite handed over from the worker");
    const auto late = document.beginCaption({});
    document.releaseAtExit();
    QVERIFY(late.cancelled->load());
    // Only "kept" counts so far; the caption still being made has no capture yet.
    QCOMPARE(document.probe().releases, 1);
    QVERIFY(!document.probe().composite);
    // A worker finishing after the exit hook lets its capture go unstored.
    storeFromWorker(document, late.number, "late");
    QCoreApplication::processEvents();
    QVERIFY(!document.probe().composite);
    // "kept" at the exit and "late" after it make two, each let go once.
    QCOMPARE(document.probe().releases, 2);
    QCOMPARE(shown.size(), 1);
}

// The main without a GUI still creates the application object whose events the handovers need.
QTEST_GUILESS_MAIN(tst_PictureDocument)
#include "tst_picturedocument.moc"
