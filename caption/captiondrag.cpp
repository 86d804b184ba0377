/*
 * Turns left-button presses, moves and releases on the picture box and its cover into caption
 * moves, seeing the events before those widgets do. A press records the caption hit and a copy of
 * the list, moves beyond the drag distance preview a changed copy, and the release hands the final
 * list to the composer. Returning true keeps an event from the widget.
 */
#include "caption/captiondrag.h"

#include "caption/captioncomposer.h"
#include "pictures/picturebox.h"

#include <QApplication>
#include <QMouseEvent>

namespace caption {

CaptionDrag::CaptionDrag(CaptionComposer *composer, pictures::PictureBox *picture, QWidget *cover)
    : QObject(composer)
    , m_composer(composer)
    , m_picture(picture)
    , m_cover(cover)
{
    picture->installEventFilter(this);
    cover->installEventFilter(this);
}

bool CaptionDrag::eventFilter(QObject *, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // The cover lies over the whole picture box: their points are the same.
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // Clears what an earlier press left if its release never arrived.
        end();
        if (mouse->button() != Qt::LeftButton || mouse->modifiers().testFlag(Qt::ShiftModifier))
            return false;
        m_index = m_composer->captionAt(at);
        if (m_index < 0)
            return false;
        // Copied before the press goes on to the picture, where it may change the captions; the
        // drag works from this list.
        m_from = m_composer->captions();
        m_start = at;
        m_tip = m_composer->drawnTip(m_index);
        m_held = m_index != m_from.size() - 1;
        return m_held;
    }
    if (m_index < 0)
        return false;
    if (type == QEvent::MouseMove) {
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            return false;
        if (!m_dragging && (at - m_start).manhattanLength() < QApplication::startDragDistance())
            return m_held;
        if (!m_dragging) {
            m_dragging = true;
            m_picture->setCursor(Qt::ClosedHandCursor);
        }
        // A capture finished meanwhile shows the cover again.
        m_cover->hide();
        m_composer->showCaptions(movedTo(at));
        return true;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool dragged = m_dragging;
    const bool held = m_held;
    const int index = m_index;
    // Built before end(), which resets the m_index that movedTo() uses.
    const QList<balloon::Caption> moved = dragged ? movedTo(at) : QList<balloon::Caption>();
    end();
    if (dragged)
        m_composer->changeCaptions(moved, index);
    else if (held)
        m_composer->pressed(at, mouse->modifiers());
    return dragged || held;
}

// Starts from the list and tip at the press each time, so clamping does not add up over moves.
// Pressed at 100, 50 with the tip at 120, 80, a balloon dragged to 130, 40 gets its tip at 150, 70
// if that is within the picture. m_index must be valid.
QList<balloon::Caption> CaptionDrag::movedTo(QPoint at) const
{
    QList<balloon::Caption> captions = m_from;
    balloon::Caption &moved = captions[m_index];
    const QPoint delta = at - m_start;
    const QRect within
        = m_picture->shownRect().isEmpty() ? m_picture->rect() : m_picture->shownRect();
    const QPoint tip
        = moved.isText() ? QPoint(moved.tip.x(), m_tip.y() + delta.y()) : m_tip + delta;
    moved.tip = QPoint(std::clamp(tip.x(), within.left(), within.right()),
                       std::clamp(tip.y(), within.top(), within.bottom()));
    return captions;
}

void CaptionDrag::end()
{
    if (m_dragging)
        m_picture->unsetCursor();
    m_index = -1;
    m_held = false;
    m_dragging = false;
}

} // namespace caption
