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

void BusyPointer::started(int job)
{
    m_running.insert(job);
    QTimer::singleShot(AfterMs, this, [this, job] {
        if (m_running.contains(job) && !m_shown) {
            m_shown = true;
            QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
        }
    });
}

void BusyPointer::ended(int job)
{
    m_running.remove(job);
    if (m_running.isEmpty() && m_shown) {
        m_shown = false;
        QGuiApplication::restoreOverrideCursor();
    }
}

} // namespace platform
