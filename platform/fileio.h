#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Every byte of the file, or nothing when it cannot be read.
QByteArray readWholeFile(const QString &path);

// Reads every byte of a file of at most maxBytes, refusing larger ones before reading them.
// On failure returns false with the reason in error.
bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error);

// Creates or replaces the file with exactly these bytes. A regular file is replaced only once
// every byte is written, so a failed write leaves an existing file as it was. On failure returns
// false with the reason in error.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

} // namespace platform
