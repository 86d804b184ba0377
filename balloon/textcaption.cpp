#include "balloon/textcaption.h"

#include "balloon/emojiruns.h"
#include "balloon/shapeedge.h"
#include "platform/fonts.h"
#include "platform/linebreaks.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace balloon {

TextCaption::TextCaption(const QString &text, const QRect &shown)
    : m_text(platform::normalizeLineBreaks(text))
    , m_shown(shown)
{
    m_text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The largest size whose lines fit in a third of the picture's height; the height grows
    // with the size, so halving finds it in a few layouts.
    const int most = std::max(MinPixelSize, shown.height() / 3);
    int low = MinPixelSize;
    int high = most;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        layOut(middle);
        if (m_size.height() <= shown.height() / 3.0)
            low = middle;
        else
            high = middle - 1;
    }
    layOut(low);
}

void TextCaption::layOut(int pixelSize)
{
    m_pixelSize = pixelSize;
    m_edge = std::max(2.0, pixelSize / 10.0);
    QFont font(platform::boldFamily());
    font.setWeight(QFont::Bold);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    m_layout.setText(m_text);
    m_layout.setFont(font);
    QList<QTextLayout::FormatRange> emoji;
    for (const EmojiRun &run : emojiRuns(m_text)) {
        QTextCharFormat format;
        format.setFontFamilies({ platform::emojiFamily() });
        emoji << QTextLayout::FormatRange { int(run.start), int(run.length), format };
    }
    m_layout.setFormats(emoji);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_layout.setTextOption(option);
    const qreal width = std::max(1.0, m_shown.width() - 2 * m_edge);
    m_layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout.endLayout();
    m_size = QSizeF(width + 2 * m_edge, y + 2 * m_edge);
}

QRectF TextCaption::rectAt(int middle) const
{
    const qreal top = std::clamp(
        middle - m_size.height() / 2, qreal(m_shown.top()),
        std::max(qreal(m_shown.top()), m_shown.top() + m_shown.height() - m_size.height()));
    // As wide as the picture: its left edge is the picture's.
    return QRectF(QPointF(m_shown.left(), top), m_size);
}

void TextCaption::draw(QPainter &painter, int middle, TextEdge edge) const
{
    const QColor letters = edge == TextEdge::White ? Qt::black : Qt::white;
    const QColor rim = edge == TextEdge::White ? Qt::white : Qt::black;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(rectAt(middle).topLeft() + QPointF(m_edge, m_edge));
    // The edge is grown from the letters as drawn, in the device's own pixels, so that it is
    // sharp at any scale and hugs them exactly; stroking or filling their outlines costs many
    // times more (a bold CJK glyph has dozens of curves).
    const QTransform toDevice = painter.deviceTransform();
    const QRect onDevice = toDevice.mapRect(QRectF(QPointF(-m_edge, -m_edge), m_size))
                               .toAlignedRect()
                               .adjusted(-1, -1, 1, 1);
    if (!onDevice.isEmpty()) {
        QImage shape(onDevice.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        QPainter shapePainter(&shape);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.setTransform(toDevice
                                  * QTransform::fromTranslate(-onDevice.left(), -onDevice.top()));
        shapePainter.setPen(Qt::black);
        m_layout.draw(&shapePainter, QPointF());
        shapePainter.end();
        const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
        painter.drawImage(toDevice.inverted().mapRect(QRectF(onDevice)),
                          edgeAround(shape, m_edge * scale, rim));
    }
    painter.setPen(letters);
    m_layout.draw(&painter, QPointF());
    painter.restore();
}

} // namespace balloon
