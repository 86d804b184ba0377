#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace codec {

// Every kind of picture file the program reads or writes.
enum class Format { Png, Jpeg, Gif, Bmp, WebP, Apng, WebM };

struct PictureFormat
{
    Format format;
    QByteArray qtName; // Qt's image plugin; empty where Qt reads none of it
    QString mimeType;
    QString suffix;
    QStringList patterns; // as a file dialog lists them
    bool importable; // the editor opens it
    bool animated; // a file of it may hold an animation
    bool readBack; // Qt reads every frame of it

    static const PictureFormat &of(Format format);
    // The kinds the editor imports, in order of preference on the clipboard.
    static QList<PictureFormat> opened();
    static QStringList mimeTypesOf(const QList<PictureFormat> &formats);
    static QStringList patternsOf(const QList<PictureFormat> &formats);
    // The kind of encoded bytes, read from their signature; an animated PNG reads as PNG.
    static std::optional<PictureFormat> sniff(const QByteArray &encoded);
    // Qt's plugin for encoded bytes, empty for what the editor does not open. Telling a reader
    // the format spares it trying every plugin in turn, which costs the first picture shown
    // several milliseconds.
    static QByteArray qtNameOf(const QByteArray &encoded);
    // Whether encoded bytes say, in their headers, that the picture may have clear pixels: a
    // PNG with an alpha channel or a transparent colour, a GIF with a transparent index, a WebP
    // with alpha. Reads no pixels.
    static bool mayHaveTransparency(const QByteArray &encoded);
};

} // namespace codec
