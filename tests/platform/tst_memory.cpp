#include "platform/memory.h"

#include <QFile>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr size_t MiB = 1024 * 1024;

qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Blocks written and freed on a thread of their own, as a search's encoder does; each is
// followed by a small block that stays, so that what is freed lies between blocks in use and
// cannot simply be cut off the end of the thread's heap. The small ones are returned.
std::vector<void *> freedOnThread(size_t block, int count)
{
    std::vector<void *> kept;
    std::thread([&] {
        std::vector<void *> blocks;
        for (int i = 0; i < count; ++i) {
            blocks.push_back(std::malloc(block));
            std::memset(blocks.back(), 1, block);
            kept.push_back(std::malloc(64));
        }
        for (void *freed : blocks)
            std::free(freed);
    }).join();
    return kept;
}

void freeAll(const std::vector<void *> &blocks)
{
    for (void *block : blocks)
        std::free(block);
}

} // namespace

// What the program frees goes back to the system, not only to the C library: a long
// animation's sticker frees hundreds of megabytes in blocks of every size.
class tst_Memory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (residentKb() < 0)
            QSKIP("no /proc/self/status here");
    }
    void freedMemoryGoesBack();
};

void tst_Memory::freedMemoryGoesBack()
{
    // Once a large block (a frame) has been freed, the C library keeps blocks up to its size in
    // the heaps: a GIF frame's indices at 640 × 640 are 400 KB.
    freeAll(freedOnThread(8 * MiB, 1));
    const qint64 before = residentKb();
    const std::vector<void *> kept = freedOnThread(400 * 1024, 250);
    const qint64 freed = residentKb();
    platform::returnFreedMemory();
    const qint64 returned = residentKb();
    freeAll(kept);
    QVERIFY2(freed - before > 80 * 1024,
             qPrintable(QStringLiteral("%1 KB kept before the return: the test shows nothing")
                            .arg(freed - before)));
    QVERIFY2(returned - before < 20 * 1024,
             qPrintable(QStringLiteral("%1 KB still resident").arg(returned - before)));
}

QTEST_GUILESS_MAIN(tst_Memory)
#include "tst_memory.moc"
