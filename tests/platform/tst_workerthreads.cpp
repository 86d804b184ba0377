#include "platform/workerthreads.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <memory>
#include <unistd.h>

using platform::WorkerThreads;

// Worker threads end with their owner, or are left behind when the kernel holds them.
class tst_WorkerThreads : public QObject
{
    Q_OBJECT
private slots:
    void stuckJobIsAbandoned();
    void jobEndingInTimeIsJoined();
};

// A read that never returns (a pipe nobody writes to, as a hung network share) does not hold
// up its owner's end beyond the grace period, and hands nothing back.
void tst_WorkerThreads::stuckJobIsAbandoned()
{
    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    auto handedBack = std::make_shared<std::atomic<bool>>(false);
    QElapsedTimer ending;
    {
        WorkerThreads workers("test");
        workers.abandonStuckAfter(200);
        workers.startReturning([fd = pipeFds[0], handedBack]() -> std::function<void()> {
            char byte;
            while (::read(fd, &byte, 1) < 0) { }
            return [handedBack] {
                *handedBack = true;
            };
        });
        ending.start();
    }
    QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));
    // The abandoned thread ends once its read returns; nothing reaches the owner that went.
    ::close(pipeFds[1]);
    QCoreApplication::processEvents();
    QVERIFY(!*handedBack);
}

// A job that ends within the grace period is waited for.
void tst_WorkerThreads::jobEndingInTimeIsJoined()
{
    int pipeFds[2];
    QCOMPARE(::pipe(pipeFds), 0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        WorkerThreads workers("test");
        workers.abandonStuckAfter(5000);
        workers.start([fd = pipeFds[0], ended] {
            char byte;
            while (::read(fd, &byte, 1) < 0) { }
            *ended = true;
        });
        QCOMPARE(::write(pipeFds[1], "x", 1), 1);
    }
    QVERIFY(*ended);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

QTEST_GUILESS_MAIN(tst_WorkerThreads)
#include "tst_workerthreads.moc"
