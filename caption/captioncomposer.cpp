#include "caption/captioncomposer.h"

#include "caption/balloontip.h"
#include "pictures/picturebox.h"
#include "platform/desktop.h"

#include <QPlainTextEdit>

namespace caption {

CaptionComposer::CaptionComposer(const Controls &controls, CompositePicture &composite,
                                 QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_composite(composite)
{
}

void CaptionComposer::addAtFixedPoint()
{
    addCaption(Origin::FixedPoint);
}

void CaptionComposer::addAtPointer()
{
    addCaption(Origin::Pointer);
}

void CaptionComposer::addCaption(Origin origin)
{
    m_controls.cover->hide();
    platform::pause(1);
    const QPoint point = origin == Origin::FixedPoint ? FixedPoint : platform::pointerPosition();
    const QString text = m_controls.captionEdit->toPlainText();
    if (origin == Origin::FixedPoint)
        m_controls.balloon->popUp(point, text, -1, false);
    else
        m_controls.balloon->popUp(point, text, -1);
}

} // namespace caption
