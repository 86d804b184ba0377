#include "platform/fileio.h"

#include "platform/fileerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString notRegular = QStringLiteral("这不是普通文件(而是管道、套接字或设备)");

QString lastError(const QFileDevice &file)
{
    const int code = errno;
    return fileErrorText(code, file.errorString());
}

} // namespace

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error,
              ReadCall read)
{
    // Opened without waiting for a writer, then looked at before anything is read: what is
    // looked at is what is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        *error = fileErrorText(code, QString::fromLocal8Bit(strerror(code)));
        return false;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = S_ISDIR(info.st_mode) ? fileErrorText(EISDIR, {}) : notRegular;
        ::close(fd);
        return false;
    }
    const QString tooLarge = QStringLiteral("文件太大,最多可导入 %1 字节").arg(maxBytes);
    if (info.st_size > maxBytes) {
        *error = tooLarge;
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read to the end: a read that fails part way (a failing disk, a dropped share) fails the
    // whole file rather than giving the part before it. One byte past the limit, for files that
    // grow while they are read.
    bytes->clear();
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            *error = fileErrorText(code, QString::fromLocal8Bit(strerror(code)));
            bytes->clear();
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes->append(chunk.constData(), got);
        if (bytes->size() > maxBytes) {
            bytes->clear();
            *error = tooLarge;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            *error = fileErrorText(EISDIR, {});
            return false;
        }
        // A device such as /dev/null cannot be replaced by another file: it is written in place.
        // A pipe would wait for a reader, and a disk is no place for a picture.
        if (!S_ISCHR(info.st_mode)) {
            *error = notRegular;
            return false;
        }
        QFile device(path);
        if (device.open(QIODevice::WriteOnly) && device.write(bytes) == bytes.size()
            && device.flush())
            return true;
        *error = lastError(device);
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = lastError(file);
    return false;
}

QString freeFileName(const QString &path)
{
    const auto taken = [](const QString &candidate) {
        struct stat status;
        return ::lstat(QFile::encodeName(candidate).constData(), &status) == 0;
    };
    if (!taken(path))
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2; n < 1000; ++n) {
        const QString candidate = info.dir().filePath(
            QStringLiteral("%1-%2%3").arg(info.completeBaseName()).arg(n).arg(suffix));
        if (!taken(candidate))
            return candidate;
    }
    return path;
}

void removeOldFiles(const QString &folder, const QString &pattern, qint64 maxAgeSecs)
{
    const QDateTime oldest = QDateTime::currentDateTime().addSecs(-maxAgeSecs);
    const QFileInfoList files = QDir(folder).entryInfoList({ pattern }, QDir::Files);
    for (const QFileInfo &file : files)
        if (file.lastModified() < oldest)
            QFile::remove(file.absoluteFilePath());
}

} // namespace platform
