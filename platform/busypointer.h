#pragma once

#include <QObject>
#include <QSet>

namespace platform {

// Shows the busy pointer over the program's windows while any job it was told of has run longer
// than a moment (quick ones never flicker it), and takes it away when the last one ends.
class BusyPointer : public QObject
{
    Q_OBJECT
public:
    static constexpr int AfterMs = 500;

    explicit BusyPointer(QObject *parent = nullptr);
    ~BusyPointer() override;

    // Returns the job's ticket, for ended().
    int started();
    void ended(int ticket);

private:
    QSet<int> m_running;
    int m_nextTicket = 0;
    bool m_shown = false;
};

} // namespace platform
