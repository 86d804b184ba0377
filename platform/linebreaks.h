#pragma once

#include <QString>

namespace platform {

// The program's texts and pasted captions may break lines the Windows way (CR LF) or the old
// Mac way (CR); Qt's text widgets and layouts break only on LF.
QString normalizeLineBreaks(QString text);

} // namespace platform
