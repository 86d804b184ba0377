/*
 * Answers questions about picture formats from one constant table, and tells the format of encoded
 * data by its leading bytes. The lookups by format and the lists of MIME types and patterns read
 * the table's rows; the checks on encoded data first recognise the format, then use its row or
 * look at its header. No picture is decoded and no file name is consulted.
 */
#include "codec/pictureformat.h"

namespace codec {

namespace {

// Rows must stand in the order of Format's values, because a format's number is used as its index.
// The list is static, so references to its rows stay valid after the call.
const QList<PictureFormat> &table()
{
    using F = Format;
    const auto s = [](const char *text) {
        return QString::fromLatin1(text);
    };
    // format, Qt's plugin, MIME type, suffix, patterns, importable, animated, read back
    static const QList<PictureFormat> formats {
        { F::Png, "png", s("image/png"), s("png"), { s("*.png") }, true, false, true },
        { F::Jpeg,
          "jpeg",
          s("image/jpeg"),
          s("jpg"),
          { s("*.jpg"), s("*.jpeg") },
          true,
          false,
          true },
        { F::Gif, "gif", s("image/gif"), s("gif"), { s("*.gif") }, true, true, true },
        { F::Bmp, "bmp", s("image/bmp"), s("bmp"), { s("*.bmp") }, true, false, true },
        { F::WebP, "webp", s("image/webp"), s("webp"), { s("*.webp") }, true, true, true },
        // Qt reads an animated PNG's first frame only.
        { F::Apng, "png", s("image/png"), s("png"), { s("*.png") }, false, true, false },
        { F::WebM, {}, s("video/webm"), s("webm"), { s("*.webm") }, false, true, false },
    };
    return formats;
}

} // namespace

const PictureFormat &PictureFormat::of(Format format)
{
    return table()[int(format)];
}

QList<PictureFormat> PictureFormat::opened()
{
    QList<PictureFormat> formats;
    for (const PictureFormat &format : table())
        if (format.importable)
            formats << format;
    return formats;
}

QStringList PictureFormat::mimeTypesOf(const QList<PictureFormat> &formats)
{
    QStringList types;
    for (const PictureFormat &format : formats)
        types << format.mimeType;
    // Formats can share a type, as PNG and animated PNG do; the first mention keeps its place.
    types.removeDuplicates();
    return types;
}

QStringList PictureFormat::patternsOf(const QList<PictureFormat> &formats)
{
    QStringList patterns;
    for (const PictureFormat &format : formats)
        patterns << format.patterns;
    patterns.removeDuplicates();
    return patterns;
}

std::optional<PictureFormat> PictureFormat::sniff(const QByteArray &encoded)
{
    // An animated PNG has the same signature and is reported as plain PNG.
    if (encoded.startsWith("\x89PNG\r\n\x1a\n"))
        return of(Format::Png);
    if (encoded.startsWith("\xFF\xD8\xFF"))
        return of(Format::Jpeg);
    if (encoded.startsWith("GIF87a") || encoded.startsWith("GIF89a"))
        return of(Format::Gif);
    // Two letters alone are weak evidence, so the data must also be long enough for the 14-byte
    // file header.
    if (encoded.startsWith("BM") && encoded.size() >= 14)
        return of(Format::Bmp);
    // RIFF is a general container: its size fills bytes 4 to 7, and the kind of content follows at
    // 8.
    if (encoded.startsWith("RIFF") && encoded.mid(8, 4) == "WEBP")
        return of(Format::WebP);
    // Matroska's EBML header; the program writes only WebM of it.
    if (encoded.startsWith("\x1A\x45\xDF\xA3"))
        return of(Format::WebM);
    return std::nullopt;
}

QByteArray PictureFormat::qtNameOf(const QByteArray &encoded)
{
    const std::optional<PictureFormat> format = sniff(encoded);
    // Empty for unknown data and also for WebM, whose row names no Qt plugin.
    return format ? format->qtName : QByteArray();
}

bool PictureFormat::mayHaveTransparency(const QByteArray &encoded)
{
    const std::optional<PictureFormat> kind = sniff(encoded);
    if (!kind)
        return false;
    switch (kind->format) {
    // The colour type is byte 25: 8 of signature, 8 of chunk length and type, 8 of width and
    // height, 1 of bit depth.
    case Format::Png: {
        // Colour types 4 and 6 carry alpha; a tRNS chunk names transparent colours.
        if (encoded.size() > 25 && (encoded[25] == 4 || encoded[25] == 6))
            return true;
        const qsizetype data = encoded.indexOf("IDAT");
        const qsizetype transparent = encoded.indexOf("tRNS");
        // tRNS has to come before the image data, so the same letters found later, within
        // compressed bytes, do not count.
        return transparent > 0 && (data < 0 || transparent < data);
    }
    case Format::Gif:
        // A graphic control extension with its transparency flag set.
        for (qsizetype at = encoded.indexOf("\x21\xF9\x04"); at >= 0 && at + 3 < encoded.size();
             at = encoded.indexOf("\x21\xF9\x04", at + 1))
            if (encoded[at + 3] & 1)
                return true;
        return false;
    // The first chunk's name is at 12 and its content starts at 20. VP8X has its flags there; VP8L
    // has a signature byte, then 28 bits of width and height, which puts the alpha bit in byte 24.
    case Format::WebP:
        // The extended header's alpha flag, or the lossless header's alpha hint.
        if (encoded.mid(12, 4) == "VP8X")
            return encoded.size() > 20 && (encoded[20] & 0x10);
        if (encoded.mid(12, 4) == "VP8L")
            return encoded.size() > 24 && (encoded[24] & 0x10);
        return false;
    default:
        return false;
    }
}

} // namespace codec
