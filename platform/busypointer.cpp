/*
 * A job's ticket stays in a set from start to end; a timer per job checks after AfterMs whether it
 * is still there.
 */
#include "platform/busypointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

namespace platform {

BusyPointer::BusyPointer(QObject *parent)
    : QObject(parent)
{
}

BusyPointer::~BusyPointer()
{
    if (m_shown)
        QGuiApplication::restoreOverrideCursor();
}

int BusyPointer::started()
{
    const int ticket = ++m_nextTicket;
    m_running.insert(ticket);
    QTimer::singleShot(AfterMs, this, [this, ticket] {
        // Override cursors stack: a second slow job must not push another, since ended() restores
        // only once.
        if (m_running.contains(ticket) && !m_shown) {
            m_shown = true;
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        }
    });
    return ticket;
}

void BusyPointer::ended(int ticket)
{
    m_running.remove(ticket);
    if (m_running.isEmpty() && m_shown) {
        m_shown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace platform
