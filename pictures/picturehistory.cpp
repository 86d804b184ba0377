/*
 * Keeps a list of snapshots of both boxes, with m_now as the index of the one on show. Recording
 * appends a snapshot; undo and redo move the index and put that snapshot back without recording
 * it.
 */
#include "pictures/picturehistory.h"

#include "pictures/picturebox.h"

#include <QSet>

namespace pictures {

PictureHistory::PictureHistory(PictureBox *picture, PictureBox *cover, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
    , m_cover(cover)
    , m_states { current() }
{
}

PictureHistory::State PictureHistory::current() const
{
    return { m_picture->picture(), m_cover->picture(), m_cover->pictureRatio() };
}

void PictureHistory::record()
{
    // With four states and m_now at 1, the two undone ones are cut off and the new one lands at
    // index 2.
    m_states.resize(m_now + 1);
    m_states << current();
    ++m_now;
    // Each removal shifts the rest down, so m_now drops too: 51 states become 50, and m_now goes
    // from 50 to 49. The last state stays even if it alone exceeds MaxBytes.
    while (m_states.size() > 1 && (m_states.size() > MaxSteps || bytes() > MaxBytes)) {
        m_states.removeFirst();
        --m_now;
    }
    emit changed();
}

void PictureHistory::undo()
{
    if (!canUndo())
        return;
    show(m_states[--m_now]);
}

void PictureHistory::redo()
{
    if (!canRedo())
        return;
    show(m_states[++m_now]);
}

void PictureHistory::show(const State &state)
{
    m_picture->setPicture(state.picture);
    m_cover->setPicture(state.cover, state.coverRatio);
    emit changed();
}

// Pictures shared between steps (an import shows the same bytes in both boxes) count once.
qsizetype PictureHistory::bytes() const
{
    // Copies of a QByteArray share one buffer, so its address identifies it.
    QSet<const char *> counted;
    qsizetype total = 0;
    for (const State &state : m_states)
        for (const QByteArray *bytes : { &state.picture, &state.cover })
            if (!counted.contains(bytes->constData())) {
                counted.insert(bytes->constData());
                total += bytes->size();
            }
    return total;
}

} // namespace pictures
