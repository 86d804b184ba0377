#include "platform/fileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        *error = QStringLiteral("这是一个文件夹");
        return false;
    }
    const QString tooLarge = QStringLiteral("文件太大,最多可导入 %1 字节").arg(maxBytes);
    if (info.size() > maxBytes) {
        *error = tooLarge;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    // One byte past the limit, for files whose size is not known beforehand.
    *bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    if (bytes->size() > maxBytes) {
        bytes->clear();
        *error = tooLarge;
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QFileInfo info(path);
    // A device or a pipe cannot be replaced by another file: it is written in place.
    if (info.exists() && !info.isFile() && !info.isDir()) {
        QFile device(path);
        if (device.open(QIODevice::WriteOnly) && device.write(bytes) == bytes.size()
            && device.flush())
            return true;
        *error = device.errorString();
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = file.errorString();
    return false;
}

} // namespace platform
