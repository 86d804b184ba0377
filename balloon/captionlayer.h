#pragma once

#include "balloon/caption.h"

#include <QList>
#include <QRect>
#include <memory>
#include <vector>

class QPainter;

namespace balloon {

class BalloonPainter;
class TextCaption;

// Captions laid out over a picture, drawn in the picture box's pixels in the order made (the
// newest on top): the box draws the captions already on the picture while another is made, the
// composite draws them on every frame, a sticker at its own scale through a scaled painter.
// Any thread, one at a time; each thread lays out its own.
class CaptionLayer
{
public:
    CaptionLayer();
    // shown: where the picture shows in the box, which text captions span. Captions that an
    // earlier layer of the same thread laid out alike are taken from it, not laid out again.
    CaptionLayer(const QList<Caption> &captions, const QRect &shown,
                 const CaptionLayer *earlier = nullptr);
    CaptionLayer(CaptionLayer &&) noexcept;
    CaptionLayer &operator=(CaptionLayer &&) noexcept;
    ~CaptionLayer();

    bool isEmpty() const { return m_captions.isEmpty(); }
    const QList<Caption> &captions() const { return m_captions; }
    QRect shown() const { return m_shown; }

    void draw(QPainter &painter) const;
    // The index of the topmost caption drawn at the point, or -1.
    int captionAt(QPoint point) const;
    // Where a caption's tip is as drawn: a text kept on the picture has its middle elsewhere
    // than its value says.
    QPoint drawnTip(int index) const;

private:
    struct Drawn;

    QList<Caption> m_captions;
    QRect m_shown;
    std::vector<std::shared_ptr<const Drawn>> m_drawn;
};

} // namespace balloon
