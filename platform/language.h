#pragma once

#include <QString>

namespace platform {

// Every text of the program is Simplified Chinese, whatever the system's language: Qt's own
// texts (file dialog, message-box buttons, a text box's menu) are loaded in Chinese too. Call
// once the application exists; the translations belong to it.
void useChinese();

// A failed file operation's reason in Chinese: the program's own sentence for the common
// reasons (no such folder, no permission, disk full), else the system's text with a Chinese
// lead. errnum is the errno of the failed call.
QString fileErrorText(int errnum, const QString &systemText);

} // namespace platform
