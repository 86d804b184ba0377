#pragma once

#include <QByteArray>
#include <QString>
#include <unistd.h>

namespace platform {

// Every byte of the file, or nothing when it cannot be read. For the program's own resources.
QByteArray readWholeFile(const QString &path);

// Reads every byte of a regular file of at most maxBytes. Anything else (a folder, a named pipe,
// a socket, a device) and larger files are refused before a byte is read, and opening never
// waits on a pipe. On failure returns false with the reason, in Chinese, in error. May block on
// a slow disk: call it on a worker.
// A read that fails part way fails the whole file. read is what reads from the descriptor: the
// system's, unless a test stands in for a failing disk.
using ReadCall = ssize_t (*)(int fd, void *buffer, size_t count);
bool readFile(const QString &path, qint64 maxBytes, QByteArray *bytes, QString *error,
              ReadCall read = ::read);

// Creates or replaces the file with exactly these bytes. A regular file is replaced only once
// every byte is written, so a failed write leaves an existing file as it was; a character device
// (such as /dev/null) is written in place; named pipes, sockets and block devices are refused.
// On failure returns false with the reason, in Chinese, in error. May block on a slow disk: call
// it on a worker.
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

// The path if nothing is there yet, else the first of "name-2.suffix", "name-3.suffix", … that
// is free (the path itself after 999 tries). May block on a slow disk: call it on a worker.
QString freeFileName(const QString &path);

// Removes the files in a folder whose names match the pattern and that are older than maxAgeSecs.
void removeOldFiles(const QString &folder, const QString &pattern, qint64 maxAgeSecs);

} // namespace platform
