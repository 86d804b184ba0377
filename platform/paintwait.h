#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace platform {

// Waits, without blocking the event loop, until each of some widgets has painted and the window
// system has drawn what was painted, then runs a continuation once and deletes itself. It gives
// up waiting after a time limit, so a window system that never answers cannot hang the program.
class PaintWait : public QObject
{
    Q_OBJECT
public:
    PaintWait(const QList<QWidget *> &widgets, int timeoutMs, std::function<void()> then,
              QObject *parent);

    // Paints a widget at once and makes sure the window system has what was painted, where its
    // window is exposed; false where it is not (nothing shows it yet: wait for its paint).
    static bool paintNow(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void finish();

    QList<QPointer<QWidget>> m_waitingFor;
    std::function<void()> m_then;
    QTimer m_timeout;
    bool m_finishing = false;
};

} // namespace platform
