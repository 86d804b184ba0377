#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>

namespace platform {

// Reads the X clipboard on a connection of its own, so that an owner that answers slowly (a
// large picture sent in small pieces) never holds up the GUI thread: safe on any thread.
class SelectionReader
{
public:
    enum class Outcome { Read, NothingWanted, TooLarge, TimedOut, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QString type; // the MIME type read
        QByteArray bytes;
    };

    // The first of the types (in that order) the clipboard offers, at most maxBytes of it,
    // within timeoutMs; stops early once cancelled turns true.
    static Result read(const QStringList &types, qint64 maxBytes, int timeoutMs,
                       const std::atomic<bool> &cancelled);
};

} // namespace platform
