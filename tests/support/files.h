#pragma once

#include "platform/fileio.h"

#include <QFile>

// Files as the tests make and read them.
inline QByteArray fileBytes(const QString &path)
{
    return platform::readWholeFile(path);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
