#pragma once

#include "balloon/caption.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace document {

// What the document holds at one step of the user's work.
struct Step
{
    QByteArray picture; // the imported picture
    QString pictureFile; // the file it came from, if it came from one
    std::optional<QByteArray> composite; // the newest caption's capture
    qreal compositeRatio = 1.0; // device pixels per box pixel in the capture
    bool showsComposite = false; // else the cover shows the picture
    QList<balloon::Caption> captions; // what the composite shows, oldest first
};

// The steps for undo and redo, bounded by count and by bytes, the oldest going first.
class History
{
public:
    static constexpr int MaxSteps = 50;
    static constexpr qsizetype MaxBytes = 256 * 1024 * 1024;

    explicit History(Step first, qsizetype maxBytes = MaxBytes);

    const Step &now() const { return m_steps[m_now]; }
    bool canUndo() const { return m_now > 0; }
    bool canRedo() const { return m_now + 1 < m_steps.size(); }

    // The new step follows the one now; what was undone is gone.
    void record(Step step);
    // Whether there was a step to go to.
    bool undo();
    bool redo();

private:
    qsizetype bytes() const;

    QList<Step> m_steps;
    qsizetype m_now = 0;
    qsizetype m_maxBytes;
};

} // namespace document
