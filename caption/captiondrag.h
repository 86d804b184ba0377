#pragma once

#include "balloon/caption.h"

#include <QList>
#include <QObject>
#include <QPoint>

class QWidget;

namespace pictures {
class PictureBox;
}

namespace caption {

class CaptionComposer;

// Drags a caption on the picture to another place, shown on the picture box as it goes; the
// composite is made again where it is dropped. A press on an earlier caption waits to see
// whether it drags (a click there is a press as ever, on release); a press on the newest one
// pops a newer caption up at once, as a press does, and a drag from there moves the newest
// instead. A text moves up and down only.
class CaptionDrag : public QObject
{
    Q_OBJECT
public:
    // Watches the picture box and the cover over it, which hides while a caption is dragged.
    CaptionDrag(CaptionComposer *composer, pictures::PictureBox *picture, QWidget *cover);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<balloon::Caption> movedTo(QPoint at) const;
    void end();

    CaptionComposer *m_composer;
    pictures::PictureBox *m_picture;
    QWidget *m_cover;
    int m_index = -1; // the caption pressed on, or -1
    QList<balloon::Caption> m_from; // the captions when it was pressed
    QPoint m_start;
    QPoint m_tip; // its tip then, as drawn
    bool m_held = false; // the press was kept from the picture until the pointer moves
    bool m_dragging = false;
};

} // namespace caption
