#pragma once

#include "sticker/stickersearch.h"

#include <QString>

namespace sticker {

// What a search made, in a line for its user: size, frames, length, bytes against the chat's
// limit, and what gave way to fit it; or why nothing was made.
QString factsOf(const Sticker &made, LongAnimation longAnimation);
// 1000 bytes a kilobyte, as the chats count.
QString kilobytes(qint64 bytes);

} // namespace sticker
