#pragma once

#include <QString>

namespace platform {

// Maps the face names the window design uses (宋体 for Chinese, Verdana, Arial and Courier for
// Latin text) to faces that are installed here, so captions never fall back to empty boxes.
void mapDesignFonts();

// The bold sans-serif face (黑体) that text across a picture is set in.
QString boldFamily();
// The face that draws emoji in colour.
QString emojiFamily();

} // namespace platform
