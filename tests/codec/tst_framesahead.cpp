// Frames made on a thread of their own: every frame reaches the taker in order, the maker works
// ahead while the taker is busy but never more than a few frames, and stopping either side ends
// the pass with the other side's word.
#include "codec/framesahead.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

// A stream of count frames, each filled with its index, that stops by itself after failAt
// frames (if not negative); counts the frames it made and notes the thread that made them.
struct Source
{
    std::atomic<int> made = 0;
    std::atomic<QThread *> maker = nullptr;
    QSemaphore madeOne;

    codec::FrameStream stream(int count, int failAt = -1)
    {
        codec::FrameStream frames;
        frames.size = QSize(4, 4);
        frames.delays = QList<int>(count, 40);
        frames.pass = [this, count, failAt](const codec::FrameStream::Take &take) {
            for (int i = 0; i < count; ++i) {
                if (i == failAt)
                    return false;
                QImage frame(4, 4, QImage::Format_RGBA8888);
                frame.fill(QColor(i, 0, 0));
                ++made;
                maker = QThread::currentThread();
                madeOne.release();
                if (!take(i, frame))
                    return false;
            }
            return true;
        };
        return frames;
    }
};

} // namespace

class TestFramesAhead : public QObject
{
    Q_OBJECT

private slots:
    void everyFrameInOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("most");
        QTest::newRow("one frame") << 1 << 2;
        QTest::newRow("many, one ahead") << 30 << 1;
        QTest::newRow("many, two ahead") << 30 << 2;
    }
    void everyFrameInOrder()
    {
        QFETCH(int, count);
        QFETCH(int, most);
        Source source;
        const codec::FrameStream ahead = codec::madeAhead(source.stream(count), most);
        QCOMPARE(ahead.count(), count);
        QList<int> taken, shown;
        QVERIFY(ahead.pass([&](int index, const QImage &frame) {
            taken << index;
            shown << frame.pixelColor(0, 0).red();
            return true;
        }));
        QList<int> expected;
        for (int i = 0; i < count; ++i)
            expected << i;
        QCOMPARE(taken, expected);
        QCOMPARE(shown, expected);
        QVERIFY(source.maker != QThread::currentThread());
        // A second pass makes them again.
        QVERIFY(ahead.pass([](int, const QImage &) { return true; }));
        QCOMPARE(source.made, 2 * count);
    }

    // While the taker is still on the first frame, the next are made, but no more than most.
    void makesAheadWithinBound()
    {
        Source source;
        const int most = 2;
        const codec::FrameStream ahead = codec::madeAhead(source.stream(20), most);
        bool madeMeanwhile = false, noMore = false;
        const bool whole = ahead.pass([&](int index, const QImage &) {
            if (index == 0) {
                // This frame, most queued and one made that waits for room.
                madeMeanwhile = source.madeOne.tryAcquire(1 + most + 1, 10000);
                noMore = !source.madeOne.tryAcquire(1, 200);
            }
            return index < 3;
        });
        QVERIFY2(madeMeanwhile, "the frames after the first were not made while it was taken");
        QVERIFY2(noMore, "more frames were made than the bound lets ahead");
        QVERIFY(!whole);
        // Stopped by the taker: the maker ended soon after, not at the end of the stream.
        QCOMPARE_LE(source.made.load(), 4 + most + 1);
    }

    void makerStopsItself()
    {
        Source source;
        QList<int> taken;
        QVERIFY(!codec::madeAhead(source.stream(10, 3)).pass([&](int index, const QImage &) {
            taken << index;
            return true;
        }));
        QCOMPARE(taken, (QList<int> { 0, 1, 2 }));
    }
};

QTEST_GUILESS_MAIN(TestFramesAhead)
#include "tst_framesahead.moc"
