/*
 * Recognises an image format by comparing the leading bytes with known signatures, without
 * decoding anything.
 */
#include "codec/encodedformat.h"

namespace codec {

QByteArray encodedFormat(const QByteArray &encoded)
{
    if (encoded.startsWith("\x89PNG\r\n\x1a\n"))
        return QByteArrayLiteral("png");
    if (encoded.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("jpeg");
    if (encoded.startsWith("GIF87a") || encoded.startsWith("GIF89a"))
        return QByteArrayLiteral("gif");
    if (encoded.startsWith("BM") && encoded.size() >= 14)
        return QByteArrayLiteral("bmp");
    // RIFF also holds other kinds of file, such as WAV; the kind follows the four size bytes, at
    // 8.
    if (encoded.startsWith("RIFF") && encoded.mid(8, 4) == "WEBP")
        return QByteArrayLiteral("webp");
    return {};
}

} // namespace codec
