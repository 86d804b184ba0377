#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

namespace pictures {

class PictureBox;

// The pictures the boxes have shown, for undo and redo: each change of the picture (a caption's
// composite, an import, a paste, a drop) is recorded once it shows, and undo and redo bring
// back exactly the bytes of the step before or after. Bounded by steps and by bytes, the oldest
// steps going first.
class PictureHistory : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxSteps = 50;
    static constexpr qsizetype MaxBytes = 256 * 1024 * 1024;

    // Starts from what the boxes show now.
    PictureHistory(PictureBox *picture, PictureBox *cover, QObject *parent = nullptr);

    bool canUndo() const { return m_now > 0; }
    bool canRedo() const { return m_now + 1 < m_states.size(); }
    int steps() const { return int(m_states.size()); }

    // The boxes show a new picture: it becomes the step to undo, and what was undone is gone.
    void record();
    void undo();
    void redo();

signals:
    void changed();

private:
    struct State
    {
        QByteArray picture;
        QByteArray cover;
        qreal coverRatio;
    };
    State current() const;
    void show(const State &state);
    qsizetype bytes() const;

    PictureBox *m_picture;
    PictureBox *m_cover;
    QList<State> m_states;
    qsizetype m_now = 0;
};

} // namespace pictures
