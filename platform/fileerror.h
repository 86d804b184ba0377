#pragma once

#include <QString>

namespace platform {

// A failed file operation's reason in Chinese: the program's own sentence for the common
// reasons (no such folder, no permission, disk full), else the system's text with a Chinese
// lead. errnum is the errno of the failed call.
QString fileErrorText(int errnum, const QString &systemText);

} // namespace platform
