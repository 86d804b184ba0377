#include "document/history.h"

#include <QTest>

using document::History;
using document::Step;

// Undo steps are bounded by count and by bytes, the oldest going first, and pictures shared
// between steps count once.
class tst_History : public QObject
{
    Q_OBJECT
private slots:
    void boundedBySteps();
    void boundedByBytes();
    void sharedPicturesCountOnce();
    void recordDropsRedo();
};

namespace {

Step stepOf(const QByteArray &picture)
{
    return Step { picture };
}

// The steps kept, counted as the user can reach them: the one now and those undo goes back to.
int stepsKept(History history)
{
    int steps = 1;
    while (history.undo())
        ++steps;
    return steps;
}

} // namespace

void tst_History::boundedBySteps()
{
    History history(stepOf("0"));
    for (int i = 1; i < History::MaxSteps + 5; ++i)
        history.record(stepOf(QByteArray::number(i)));
    QCOMPARE(stepsKept(history), History::MaxSteps);
    int undone = 0;
    while (history.undo())
        ++undone;
    QCOMPARE(undone, History::MaxSteps - 1);
    QCOMPARE(history.now().picture, QByteArray::number(5));
}

void tst_History::boundedByBytes()
{
    History history(stepOf(QByteArray(400, 'a')), 1000);
    history.record(stepOf(QByteArray(400, 'b')));
    QCOMPARE(stepsKept(history), 2);
    history.record(stepOf(QByteArray(400, 'c')));
    QCOMPARE(stepsKept(history), 2);
    QVERIFY(history.undo());
    QCOMPARE(history.now().picture, QByteArray(400, 'b'));
    QVERIFY(!history.undo());
    // One step larger than the bound alone still stays: the step now is never dropped.
    history.record(stepOf(QByteArray(5000, 'd')));
    QCOMPARE(stepsKept(history), 1);
    QCOMPARE(history.now().picture.size(), 5000);
}

void tst_History::sharedPicturesCountOnce()
{
    const QByteArray picture(600, 'p');
    History history(stepOf(picture), 1000);
    // Captions on the same picture: only their composites add up.
    for (char c : { 'x', 'y' }) {
        Step step = stepOf(picture);
        step.composite = QByteArray(150, c);
        step.showsComposite = true;
        history.record(step);
    }
    QCOMPARE(stepsKept(history), 3);
}

void tst_History::recordDropsRedo()
{
    History history(stepOf("a"));
    history.record(stepOf("b"));
    QVERIFY(history.undo());
    QVERIFY(history.canRedo());
    history.record(stepOf("c"));
    QVERIFY(!history.canRedo());
    QVERIFY(history.undo());
    QCOMPARE(history.now().picture, QByteArray("a"));
}

QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
