/*
 * Keeps one laid-out drawing for each caption, in step with the caption list, and uses it both to
 * paint and to hit-test. Layout happens in the constructor, which first looks for a drawing of the
 * earlier layer that would come out the same; draw, captionAt and drawnTip then add the position
 * from the caption itself. Drawings are held by shared pointers, so a reused one can outlive the
 * layer it came from.
 */
#include "balloon/captionlayer.h"

#include "balloon/balloonpainter.h"
#include "balloon/textcaption.h"

#include <QPainter>
#include <cmath>

namespace balloon {

// Just one of the two is set, and a non-null text is what tells the kinds apart later.
struct CaptionLayer::Drawn
{
    std::unique_ptr<BalloonPainter> balloon;
    std::unique_ptr<TextCaption> text;
};

CaptionLayer::CaptionLayer() = default;
CaptionLayer::CaptionLayer(CaptionLayer &&) noexcept = default;
CaptionLayer &CaptionLayer::operator=(CaptionLayer &&) noexcept = default;
CaptionLayer::~CaptionLayer() = default;

namespace {

// Whether two captions are laid out alike: a balloon's drawing does not depend on where it
// points, a text's on where it lies.
bool laidOutAlike(const Caption &a, const QRect &aShown, const Caption &b, const QRect &bShown)
{
    // Edge colour and tip need no comparison: draw takes them from the new caption.
    if (a.text != b.text || a.isText() != b.isText())
        return false;
    return a.isText() ? aShown == bShown : a.placement == b.placement;
}

} // namespace

CaptionLayer::CaptionLayer(const QList<Caption> &captions, const QRect &shown,
                           const CaptionLayer *earlier)
    : m_captions(captions)
    , m_shown(shown)
{
    for (const Caption &caption : captions) {
        std::shared_ptr<const Drawn> reused;
        for (qsizetype i = 0; earlier && !reused && i < earlier->m_captions.size(); ++i) {
            if (laidOutAlike(caption, shown, earlier->m_captions[i], earlier->m_shown))
                reused = earlier->m_drawn[size_t(i)];
        }
        if (reused) {
            m_drawn.push_back(std::move(reused));
            continue;
        }
        auto drawn = std::make_shared<Drawn>();
        if (caption.isText()) {
            drawn->text = std::make_unique<TextCaption>(caption.text, shown);
        } else {
            drawn->balloon = std::make_unique<BalloonPainter>();
            // The order matters: setPlacement sizes the outline from the text already laid out.
            drawn->balloon->setText(caption.text);
            drawn->balloon->setPlacement(TailPlacement::fromValue(caption.placement));
        }
        m_drawn.push_back(std::move(drawn));
    }
}

void CaptionLayer::draw(QPainter &painter) const
{
    for (qsizetype i = 0; i < m_captions.size(); ++i) {
        const Caption &caption = m_captions[i];
        const Drawn &drawn = *m_drawn[i];
        if (drawn.text) {
            drawn.text->draw(painter, caption.tip.y(), caption.edge);
            continue;
        }
        painter.save();
        painter.translate(caption.tip - drawn.balloon->tip());
        drawn.balloon->draw(painter);
        painter.restore();
    }
}

int CaptionLayer::captionAt(QPoint point) const
{
    for (qsizetype i = m_captions.size() - 1; i >= 0; --i) {
        const Caption &caption = m_captions[i];
        const Drawn &drawn = *m_drawn[i];
        // A text is hit anywhere in its rectangle, between letters too; a balloon only within its
        // outline, with the point moved back by the shift that draw applies.
        if (drawn.text
                ? drawn.text->rectAt(caption.tip.y()).contains(point)
                : drawn.balloon->outline().contains(point - caption.tip + drawn.balloon->tip()))
            return int(i);
    }
    return -1;
}

QPoint CaptionLayer::drawnTip(int index) const
{
    // The index is used unchecked, so a -1 from captionAt has to be filtered out first.
    const Caption &caption = m_captions[index];
    const Drawn &drawn = *m_drawn[index];
    if (!drawn.text)
        return caption.tip;
    return QPoint(caption.tip.x(),
                  int(std::lround(drawn.text->rectAt(caption.tip.y()).center().y())));
}

} // namespace balloon
