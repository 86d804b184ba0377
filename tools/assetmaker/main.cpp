// Draws the editor's sample picture (a small scene with a finished caption balloon) and its
// green-tick icon as PNGs from 16 to 256 pixels and as one .ico file of the three smallest.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

// Positions and sizes are fractions of r, so the face scales with it; the pen widths are fixed.
void drawFace(QPainter &p, QPointF centre, qreal r)
{
    // The gradient's centre lies up and to the left of the face's, which makes the light seem to
    // come from there.
    QRadialGradient skin(centre - QPointF(r / 3, r / 3), r * 1.4);
    skin.setColorAt(0, QColor(255, 236, 120));
    skin.setColorAt(1, QColor(240, 180, 30));
    p.setPen(QPen(QColor(150, 100, 20), 2));
    p.setBrush(skin);
    p.drawEllipse(centre, r, r);
    p.setBrush(QColor(60, 40, 20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre + QPointF(-r / 3, -r / 4), r / 9, r / 6);
    p.drawEllipse(centre + QPointF(r / 3, -r / 4), r / 9, r / 6);
    p.setBrush(QColor(255, 140, 140, 160));
    p.drawEllipse(centre + QPointF(-r / 1.8, r / 6), r / 6, r / 10);
    p.drawEllipse(centre + QPointF(r / 1.8, r / 6), r / 6, r / 10);
    p.setPen(QPen(QColor(120, 40, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: 200 to 340
    // degrees runs through the bottom and gives a smile.
    p.drawArc(QRectF(centre.x() - r / 2, centre.y() - r / 6, r, r / 1.6), 200 * 16, 140 * 16);
}

QImage sampleScene()
{
    QImage image(352, 208, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 208);
    sky.setColorAt(0, QColor(90, 160, 230));
    sky.setColorAt(1, QColor(200, 230, 250));
    // Covers the whole image, whose pixels are uninitialised until now.
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 90));
    p.drawEllipse(QPointF(300, 38), 22, 22);

    QPainterPath hills;
    hills.moveTo(0, 150);
    hills.cubicTo(80, 110, 160, 170, 240, 140);
    hills.cubicTo(290, 120, 330, 135, 352, 130);
    hills.lineTo(352, 208);
    hills.lineTo(0, 208);
    p.setBrush(QColor(90, 170, 80));
    p.drawPath(hills);

    drawFace(p, QPointF(95, 110), 52);

    // The finished caption: a balloon at the lower right, pointing at the face.
    const QRectF body(178, 128, 156, 52);
    QPainterPath balloon;
    balloon.addRoundedRect(body, 10, 10);
    QPainterPath pointer;
    // The pointer's base lies 6 pixels inside the body, so the two shapes overlap and united()
    // leaves one outline with no line between them.
    pointer.moveTo(body.left() + 6, body.top() + 16);
    pointer.lineTo(150, 118);
    pointer.lineTo(body.left() + 6, body.top() + 32);
    balloon = balloon.united(pointer);
    p.setPen(QPen(QColor(192, 192, 255), 2));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(balloon);

    // Qt substitutes another font where this one is not installed, so the picture can differ
    // between machines.
    QFont font(QStringLiteral("AR PL UMing CN"));
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    p.drawText(body, Qt::AlignCenter, QStringLiteral("今天真开心!"));
    return image;
}

// The tick is laid out on a grid of 16 units: at size 32, s is 2 and the stroke starts at (5, 17).
QImage tick(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    // A new QImage holds arbitrary pixels; without this the background would not be transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    QPainterPath path;
    path.moveTo(2.5 * s, 8.5 * s);
    path.lineTo(6.5 * s, 12.5 * s);
    path.lineTo(13.5 * s, 3.5 * s);
    // The dark stroke goes first and the narrower light one over it, leaving an edge of (3.6 -
    // 2.2) / 2 = 0.7 units on both sides.
    p.setPen(QPen(QColor(20, 110, 20), 3.6 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(QColor(60, 200, 60), 2.2 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

// One icon image as a 32-bit DIB with alpha, bottom-up, followed by its AND mask.
QByteArray dib(const QImage &image)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const int w = image.width(), h = image.height();
    // Mask rows have one bit per pixel, padded to whole 32-bit words: 4 bytes for widths 16, 24
    // and 32, but 8 for 48.
    const int maskStride = ((w + 31) / 32) * 4;
    // The height is doubled because it counts the colour rows and the mask rows together. At 16
    // pixels the data takes 1024 + 64 bytes after the 40-byte header.
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = image.pixel(x, y);
            out << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(qAlpha(c));
        }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        // A set bit marks a fully transparent pixel, with the leftmost in the highest bit: x = 10
        // sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (qAlpha(image.pixel(x, y)) == 0)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        // Raw, because streaming a QByteArray with << would put its length in front.
        out.writeRawData(row.constData(), row.size());
    }
    return bytes;
}

QByteArray icoFile(const QList<QImage> &images)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(images.size());
    QList<QByteArray> entries;
    // Image data starts after the 6-byte header and a 16-byte entry per image. For 16, 24 and 32
    // pixels the offsets are 54, 1182 and 3622.
    quint32 offset = 6 + 16 * images.size();
    for (const QImage &image : images) {
        entries << dib(image);
        // The size fields are single bytes; a width of 256 would wrap to 0, which is how the
        // format writes 256.
        out << quint8(image.width()) << quint8(image.height()) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(entries.last().size()) << offset;
        offset += entries.last().size();
    }
    // Must keep the order of the loop above, since the offsets already written depend on it.
    for (const QByteArray &entry : entries)
        out.writeRawData(entry.constData(), entry.size());
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as failure; an existing file is overwritten.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt needs the application object before text can be drawn with fonts.
    QGuiApplication app(argc, argv);
    // The directory has to exist already, as nothing here creates it.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets"));

    bool ok = sampleScene()
                  .convertToFormat(QImage::Format_RGB888)
                  .save(dir.filePath("sample.bmp"), "BMP");
    // The .ico holds the three small images; the larger ones are for the desktop's icon theme.
    QList<QImage> icons;
    for (int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        const QImage icon = tick(size);
        if (size <= 32)
            icons << icon;
        // After one failure the && skips the remaining saves, and the exit code becomes 1.
        ok = ok && icon.save(dir.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG");
    }
    ok = ok && writeFile(dir.filePath("icon.ico"), icoFile(icons));
    std::printf("%s\n", ok ? "assets written" : "could not write the assets");
    return ok ? 0 : 1;
}
