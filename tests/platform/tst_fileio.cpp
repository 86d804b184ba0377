/*
 * Checks that platform::readFile, when it fails, returns false, leaves the caller's bytes empty
 * and gives a reason that begins with the expected words. Each row names a path and says whether
 * the bytes come through a reader that breaks part way or through the system's own read. The test
 * prepares the path to suit, then makes a single call.
 */
#include "platform/fileio.h"
#include "support/files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

// A disk that gives the first 1000 bytes of a file, then fails.
ssize_t failingAfter1000(int fd, void *buffer, size_t count)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at >= 1000) {
        errno = EIO;
        return -1;
    }
    // Cut at byte 1000, so the failure follows a part that succeeded: at offset 900 a request for
    // 4096 bytes gets at most 100, and the next call, at 1000, fails with EIO.
    return ::read(fd, buffer, std::min(count, size_t(1000 - at)));
}

} // namespace

// Reading a user's file: whatever fails fails the whole read, with a reason in Chinese.
class tst_FileIo : public QObject
{
    Q_OBJECT
private slots:
    void failedReads_data();
    void failedReads();
};

void tst_FileIo::failedReads_data()
{
    QTest::addColumn<QString>("name"); // in a fresh folder, or an absolute path
    QTest::addColumn<bool>("failingDisk");
    QTest::addColumn<QString>("reason");
    QTest::newRow("fails part way")
        << QStringLiteral("图片.gif") << true << QStringLiteral("读写磁盘时出错");
    QTest::newRow("symbolic link loop")
        << QStringLiteral("圈") << false << QStringLiteral("路径里的符号链接绕成了一个圈");
    QTest::newRow("memory of a process")
        << QStringLiteral("/proc/self/mem") << false << QStringLiteral("读写磁盘时出错");
    // Files under /proc report size 0, so the limit can only be noticed by counting the bytes as
    // they arrive.
    QTest::newRow("page map of a process")
        << QStringLiteral("/proc/self/pagemap") << false << QStringLiteral("文件太大");
}

void tst_FileIo::failedReads()
{
    QFETCH(QString, name);
    QFETCH(bool, failingDisk);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = name.startsWith('/') ? name : dir.filePath(name);
    if (failingDisk) {
        QVERIFY(writeBytes(path, QByteArray(5000, 'x')));
    } else if (!name.startsWith('/')) {
        // Two links pointing at each other. The first is made before its target exists, which a
        // symbolic link allows.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("环")), path));
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("环"))));
    }
    QByteArray bytes;
    QString error;
    QVERIFY(!platform::readFile(path, 64 * 1024 * 1024, &bytes, &error,
                                failingDisk ? failingAfter1000 : ::read));
    QVERIFY(bytes.isEmpty());
    QVERIFY2(error.startsWith(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_FileIo)
#include "tst_fileio.moc"
