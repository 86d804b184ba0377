/*
 * Keeps a list of steps and an index into it: undo and redo move the index, and recording cuts and
 * trims the list.
 */
#include "document/history.h"

#include <QSet>

namespace document {

History::History(Step first, qsizetype maxBytes)
    : m_steps { std::move(first) }
    , m_maxBytes(maxBytes)
{
}

void History::record(Step step)
{
    // With five steps and m_now at 2, three are kept and the two undone ones go.
    m_steps.resize(m_now + 1);
    m_steps << std::move(step);
    ++m_now;
    // The step just recorded stays even when it alone exceeds the byte limit, so now() has one to
    // return.
    while (m_steps.size() > 1 && (m_steps.size() > MaxSteps || bytes() > m_maxBytes)) {
        m_steps.removeFirst();
        --m_now;
    }
}

bool History::undo()
{
    if (!canUndo())
        return false;
    --m_now;
    return true;
}

bool History::redo()
{
    if (!canRedo())
        return false;
    ++m_now;
    return true;
}

// Pictures shared between steps (a caption keeps the picture it was made on) count once.
qsizetype History::bytes() const
{
    QSet<const char *> counted;
    qsizetype total = 0;
    const auto count = [&](const QByteArray &bytes) {
        if (!counted.contains(bytes.constData())) {
            counted.insert(bytes.constData());
            total += bytes.size();
        }
    };
    for (const Step &step : m_steps) {
        count(step.picture);
        if (step.composite)
            count(*step.composite);
    }
    return total;
}

} // namespace document
