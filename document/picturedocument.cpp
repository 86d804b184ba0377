/*
 * Keeps the picture, its captions and their composite in step with the undo history while captures
 * finish on other threads in whatever order. beginCaption() numbers a request; storeComposite()
 * takes its capture under the lock and queues arrived() or failed() to the GUI thread, where a
 * capture becomes a history step. Importing, undo, redo and removing captions call dropCaptions()
 * first, so that captures still on their way cannot overwrite what they set.
 */
#include "document/picturedocument.h"

namespace document {

namespace {

// The same bytes, not merely equal ones: nothing is released when a step brings them back.
bool isSame(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    return a.has_value() == b.has_value() && (!a || a->constData() == b->constData());
}

} // namespace

PictureDocument::PictureDocument(const QByteArray &picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
    , m_history(Step { picture, {}, std::nullopt, 1.0, false, {} })
{
}

PictureDocument::~PictureDocument() = default;

QByteArray PictureDocument::shown() const
{
    if (!m_showsComposite)
        return m_picture;
    const std::lock_guard guard(m_lock);
    // Once releaseAtExit() has run there is no composite, and the result is empty.
    return m_composite.value_or(QByteArray());
}

qreal PictureDocument::shownRatio() const
{
    const std::lock_guard guard(m_lock);
    return m_showsComposite ? m_compositeRatio : 1.0;
}

QImage PictureDocument::shownStill() const
{
    if (!m_showsComposite)
        return {};
    const std::lock_guard guard(m_lock);
    return m_compositeStill;
}

void PictureDocument::importPicture(const QByteArray &bytes, const QString &file)
{
    // Comes before record(): a capture stored but not yet arrived would otherwise go into the new
    // step as its composite.
    dropCaptions();
    m_picture = bytes;
    m_pictureFile = file;
    m_showsComposite = false;
    m_captions.clear();
    record();
    emit pictureChanged();
    emit shownChanged();
}

QList<balloon::Caption> PictureDocument::captionsAhead() const
{
    // arrived() takes the newest entry out before it ends the wait; a slot asking in between gets
    // m_captions, by then already the new ones.
    return m_pending ? m_begun.value(m_newest.number(), m_captions) : m_captions;
}

PictureDocument::Ticket PictureDocument::beginCaption(const QList<balloon::Caption> &captions)
{
    const Ticket ticket = m_newest.begin();
    m_begun.insert(ticket.number, captions);
    if (!m_pending) {
        m_pending = true;
        emit captionPendingChanged(true);
    }
    // canUndo() depends on m_pending, so its answer may have changed although no step was
    // recorded.
    emit historyChanged();
    return ticket;
}

bool PictureDocument::isWanted(int number) const
{
    const std::lock_guard guard(m_lock);
    return number >= m_firstWanted && !m_closed;
}

void PictureDocument::storeComposite(int number, const QByteArray &capture, qreal ratio,
                                     bool tooBig, const QImage &still)
{
    {
        const std::lock_guard guard(m_lock);
        if (m_closed || number < m_firstWanted) {
            if (!capture.isEmpty())
                ++m_releases;
            return;
        }
        // An empty capture leaves the stored composite and its number alone, but is still queued,
        // so that failed() can end the wait.
        if (!capture.isEmpty()) {
            // Workers may finish out of order: when 5 is stored and 4 comes after it, 4 is let go.
            if (number < m_storedNumber) {
                ++m_releases;
                return;
            }
            replaceComposite(capture, ratio, still);
            m_storedNumber = number;
        }
    }
    // Shown in the order stored: a capture overtaken on its way is no longer the stored one
    // when it arrives, and is passed over.
    QMetaObject::invokeMethod(
        this,
        [this, number, capture, tooBig] {
            if (capture.isEmpty())
                failed(number);
            else
                arrived(number, tooBig);
        },
        Qt::QueuedConnection);
}

void PictureDocument::arrived(int number, bool tooBig)
{
    Step step { m_picture, m_pictureFile, std::nullopt, 1.0, true, m_begun.take(number) };
    {
        const std::lock_guard guard(m_lock);
        // If 4 and 5 are both stored before the GUI thread gets here, 4 finds m_storedNumber at 5
        // and makes no step; its captions have already left m_begun.
        if (number < m_firstWanted || number != m_storedNumber)
            return;
        step.composite = m_composite;
        step.compositeRatio = m_compositeRatio;
    }
    m_showsComposite = true;
    m_captions = step.captions;
    m_history.record(std::move(step));
    emit historyChanged();
    emit shownChanged();
    // With 4 and 5 begun, 4 arriving before 5 is stored is shown and becomes a step, yet the wait
    // goes on until 5.
    if (!m_newest.isNewest(number))
        return;
    endPending();
    emit compositeShown();
    if (tooBig)
        emit animationTooBig();
}

// The cover keeps what it showed, so the screen shows what a save would write; captures of
// earlier captions still running would change it after the message, and are dropped.
void PictureDocument::failed(int number)
{
    if (!m_newest.isNewest(number) || !m_pending)
        return;
    dropCaptions();
    emit captureFailed();
}

bool PictureDocument::dropCaptions()
{
    m_newest.cancel();
    m_begun.clear();
    {
        const std::lock_guard guard(m_lock);
        // cancel() has used up a number itself: with 3 the newest begun, it moves to 4 and the
        // first wanted becomes 5, which is what the next beginCaption() hands out.
        m_firstWanted = m_newest.number() + 1;
        const Step &now = m_history.now();
        // A capture may have been stored without arriving, so the present step's composite is put
        // back. When the bytes are the same the call is skipped, which also keeps the decoded
        // still that it would clear.
        if (!isSame(m_composite, now.composite))
            replaceComposite(now.composite, now.compositeRatio);
    }
    if (!m_pending)
        return false;
    endPending();
    return true;
}

void PictureDocument::endPending()
{
    m_pending = false;
    emit captionPendingChanged(false);
    emit historyChanged();
}

PictureDocument::Probe PictureDocument::probe() const
{
    const std::lock_guard guard(m_lock);
    return { m_composite, m_releases };
}

void PictureDocument::releaseAtExit()
{
    m_newest.cancel();
    const std::lock_guard guard(m_lock);
    if (m_composite) {
        m_composite.reset();
        ++m_releases;
    }
    m_compositeStill = QImage();
    // Set under the lock, so a worker either stored its capture before this and had it released
    // above, or finds the document closed.
    m_closed = true;
}

void PictureDocument::removeAllCaptions()
{
    dropCaptions();
    if (!m_showsComposite)
        return;
    m_showsComposite = false;
    m_captions.clear();
    record();
    emit shownChanged();
}

void PictureDocument::undo()
{
    // Dropping the pending caption is the whole undo; the history stays at its present step.
    if (dropCaptions())
        return;
    if (m_history.undo())
        restore(m_history.now());
}

void PictureDocument::redo()
{
    // Goes on even if a caption was dropped: one merely pending was never recorded, so it has not
    // cut off the steps ahead.
    dropCaptions();
    if (m_history.redo())
        restore(m_history.now());
}

void PictureDocument::record()
{
    Step step { m_picture, m_pictureFile, std::nullopt, 1.0, m_showsComposite, m_captions };
    {
        const std::lock_guard guard(m_lock);
        step.composite = m_composite;
        step.compositeRatio = m_compositeRatio;
    }
    m_history.record(std::move(step));
    emit historyChanged();
}

// The step refers into m_history, so everything is copied out of it before the signals, whose
// slots might record another. The lock ends before them too: a slot calling shown() would lock the
// same non-recursive mutex again.
void PictureDocument::restore(const Step &step)
{
    m_picture = step.picture;
    m_pictureFile = step.pictureFile;
    m_showsComposite = step.showsComposite;
    m_captions = step.captions;
    {
        const std::lock_guard guard(m_lock);
        if (!isSame(m_composite, step.composite))
            replaceComposite(step.composite, step.compositeRatio);
    }
    emit pictureChanged();
    emit shownChanged();
    emit historyChanged();
}

void PictureDocument::replaceComposite(const std::optional<QByteArray> &composite, qreal ratio,
                                       const QImage &still)
{
    if (m_closed)
        return;
    // Counts the document letting go, even where a history step still shares the bytes.
    if (m_composite)
        ++m_releases;
    m_composite = composite;
    m_compositeRatio = ratio;
    m_compositeStill = still;
}

} // namespace document
