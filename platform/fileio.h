#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Every byte of the file, or nothing when it cannot be read.
QByteArray readWholeFile(const QString &path);

} // namespace platform
