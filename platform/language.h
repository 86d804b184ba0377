#pragma once

#include <QString>

namespace platform {

// Every text of the program is Simplified Chinese, whatever the system's language: Qt's own
// texts (file dialog, message-box buttons, a text box's menu) are loaded in Chinese too. Call
// once the application exists; the translations belong to it.
void useChinese();

} // namespace platform
