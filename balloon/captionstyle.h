#pragma once

#include <QString>

namespace balloon {

// The balloon's stylesheet: one rule a line, each ending in CR LF.
QString balloonStyleSheet();

// The caption as the balloon lays it out: plain text, every line break kept.
QString captionHtml(const QString &plainText);

} // namespace balloon
