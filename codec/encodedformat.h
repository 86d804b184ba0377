#pragma once

#include <QByteArray>

namespace codec {

// The image format of encoded bytes as Qt names it ("png", "jpeg", "gif", "bmp", "webp"), read
// from their signature; empty for anything else. Telling a reader the format spares it trying
// every image plugin in turn, which costs the first picture shown several milliseconds.
QByteArray encodedFormat(const QByteArray &encoded);

} // namespace codec
