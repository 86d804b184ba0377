#include "platform/paintwait.h"

#include "platform/screencapture.h"

#include <QEvent>
#include <QWindow>

namespace platform {

PaintWait::PaintWait(const QList<QWidget *> &widgets, int timeoutMs, std::function<void()> then,
                     QObject *parent)
    : QObject(parent)
    , m_then(std::move(then))
{
    for (QWidget *widget : widgets) {
        m_waitingFor << widget;
        widget->installEventFilter(this);
        widget->update();
    }
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &PaintWait::finish);
    m_timeout.start(timeoutMs);
}

bool PaintWait::paintNow(QWidget *widget)
{
    const QWindow *window = widget->window()->windowHandle();
    if (!widget->isVisible() || !window || !window->isExposed())
        return false;
    // Painted and flushed to the window system before repaint() returns.
    widget->repaint();
    syncWithWindowSystem();
    return true;
}

bool PaintWait::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_waitingFor.removeAll(watched) > 0) {
        watched->removeEventFilter(this);
        // The backing store is flushed after the paint events of one repaint have returned, so
        // the continuation runs from the event loop, after this repaint.
        if (m_waitingFor.isEmpty() && !m_finishing) {
            m_finishing = true;
            QMetaObject::invokeMethod(this, &PaintWait::finish, Qt::QueuedConnection);
        }
    }
    return false;
}

void PaintWait::finish()
{
    m_timeout.stop();
    for (const QPointer<QWidget> &widget : std::as_const(m_waitingFor))
        if (widget)
            widget->removeEventFilter(this);
    m_waitingFor.clear();
    if (m_then) {
        syncWithWindowSystem();
        std::exchange(m_then, nullptr)();
    }
    deleteLater();
}

} // namespace platform
