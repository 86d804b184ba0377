#pragma once

#include "document/history.h"
#include "document/newest.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <mutex>

namespace document {

// The picture the user works on, held for the GUI thread in one place: the imported picture,
// the captions on it and their composite, which of the two the cover shows, the caption being
// made, and undo and redo. The picture boxes show it; save, copy and the tests read it.
//
// The composite is also the one value that capture workers write. They store it from their own
// threads under a lock, and the exit hook releases it under that lock; a capture that comes
// after the exit hook, after a later caption's capture has been stored, or for a caption dropped
// meanwhile is released unstored. Which capture the cover shows is decided on the GUI thread.
class PictureDocument : public QObject
{
    Q_OBJECT
public:
    explicit PictureDocument(const QByteArray &picture, QObject *parent = nullptr);
    ~PictureDocument() override;

    QByteArray picture() const { return m_picture; }
    // The file the picture came from, if it came from one.
    QString pictureFile() const { return m_pictureFile; }
    // What the cover shows, and save and copy take: the composite after a caption, the
    // picture after an import.
    QByteArray shown() const;
    // Device pixels per box pixel of what the cover shows.
    qreal shownRatio() const;
    // What the cover shows as decoded, when a capture worker decoded it; else null.
    QImage shownStill() const;
    // The captions on the picture, oldest first: none while the cover shows the picture alone.
    QList<balloon::Caption> captions() const { return m_captions; }
    // What the newest capture will show while a caption is being made, else captions().
    QList<balloon::Caption> captionsAhead() const;
    // Whether the cover shows the caption's composite, not the picture alone.
    bool showsComposite() const { return m_showsComposite; }

    // Both boxes show a newly imported picture; captions still being made are dropped, and the
    // composite stays until the next caption's.
    void importPicture(const QByteArray &bytes, const QString &file = {});

    // A caption has popped up, or captions were moved or removed: captions is what the capture
    // will show, all the picture's. Its capture comes through storeComposite() under the number.
    // Captions begun earlier are cancelled: their captures may still arrive (the cover shows
    // them) but never end the newest caption. A capture job stops once cancelled turns true.
    using Ticket = Newest::Ticket;
    Ticket beginCaption(const QList<balloon::Caption> &captions);
    // The last caption was removed: the cover shows the picture alone again.
    void removeAllCaptions();
    bool isCaptionPending() const { return m_pending; }
    // Whether a caption's capture may still be stored.
    bool isWanted(int number) const;

    // Any thread: a caption's capture, in ratio device pixels per box pixel; empty if nothing
    // could be captured. Shown on the GUI thread thereafter. still: a still capture decoded.
    void storeComposite(int number, const QByteArray &capture, qreal ratio, bool tooBig,
                        const QImage &still = {});
    // What the document holds of its composites, for the tests and the benchmark to check
    // memory against: the composite stored (any thread), and how many composites and unstored
    // captures have been let go of.
    struct Probe
    {
        std::optional<QByteArray> composite;
        int releases = 0;
    };
    Probe probe() const;
    // The exit hook: releases the composite; later captures are released unstored.
    void releaseAtExit();

    // An undo first drops a caption still being made.
    bool canUndo() const { return m_pending || m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    void undo();
    void redo();

signals:
    void pictureChanged();
    void shownChanged();
    // The cover is hidden while a caption is being made.
    void captionPendingChanged(bool pending);
    // The newest caption's composite shows.
    void compositeShown();
    // The newest composite is a still of an animation too long or too large to be made whole.
    void animationTooBig();
    // The newest caption's capture read nothing: the cover shows what it showed before.
    void captureFailed();
    void historyChanged();

private:
    void arrived(int number, bool tooBig);
    void failed(int number);
    // Drops the captions being made; returns whether one was.
    bool dropCaptions();
    void endPending();
    void record();
    void restore(const Step &step);
    // Under the lock.
    void replaceComposite(const std::optional<QByteArray> &composite, qreal ratio,
                          const QImage &still = {});

    QByteArray m_picture;
    QString m_pictureFile;
    bool m_showsComposite = false;
    QList<balloon::Caption> m_captions;
    History m_history;
    Newest m_newest; // the newest caption begun
    bool m_pending = false;
    QHash<int, QList<balloon::Caption>> m_begun; // captions whose captures may still arrive

    mutable std::mutex m_lock; // guards what follows
    std::optional<QByteArray> m_composite;
    qreal m_compositeRatio = 1.0;
    QImage m_compositeStill; // the composite decoded, when its capture came decoded
    int m_storedNumber = 0;
    int m_firstWanted = 1; // captures of captions before it are released unstored
    bool m_closed = false;
    int m_releases = 0;
};

} // namespace document
