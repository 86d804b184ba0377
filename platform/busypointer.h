#pragma once

#include <QObject>
#include <QSet>

namespace platform {

// Shows the busy pointer over the program's windows while any job it was told of has run longer
// than a moment, and takes it away when the last one ends.
class BusyPointer : public QObject
{
    Q_OBJECT
public:
    static constexpr int AfterMs = 500;

    explicit BusyPointer(QObject *parent = nullptr);
    ~BusyPointer() override;

    void started(int job);
    void ended(int job);
    bool isShown() const { return m_shown; }

private:
    QSet<int> m_running;
    bool m_shown = false;
};

} // namespace platform
