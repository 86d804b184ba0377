#pragma once

#include "document/newest.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

namespace platform {
class FileDialog;
class FileJobs;
class WorkerThreads;
} // namespace platform

namespace pictures {

// Takes a picture's bytes out of the program as they are, for both windows: a save under a name
// no file has yet, beside the file the picture came from; a copy and a drag that offer the
// bytes under their MIME type, the first frame as an image, and a file holding the bytes in the
// cache folder (chats keep an animation whole only as a file). Files are written and pictures
// decoded on workers; of the bytes prepared, the latest win.
class PictureOutlet : public QObject
{
    Q_OBJECT
public:
    // Where the copies for the clipboard and drags go; those older than a day are removed when
    // an outlet is made.
    static QString copiesFolder();

    // A failed save says so in a message box of that title, naming what it saved ("图片",
    // "表情").
    struct Messages
    {
        QString title;
        QString noun;
    };
    PictureOutlet(platform::FileDialog *dialog, Messages messages, QWidget *window);

    // Asks where to save the bytes, offering name beside the file `beside` (made free, looked
    // up on a worker: the folder may be slow), or the bare name without one.
    void save(const QByteArray &bytes, const QString &name, const QString &beside);

    // Makes ready what a copy and a drag of the bytes offer, the copy named after stem;
    // prepared() follows.
    void prepare(const QByteArray &bytes, const QString &stem);
    void clear();
    // What a copy or a drag offers, for the caller to own; null until prepared.
    QMimeData *offers() const;
    // Puts the bytes' offers on the clipboard, once prepared; copied() follows.
    void copy(const QByteArray &bytes, const QString &stem);

signals:
    void prepared();
    void copied();

private:
    void ready(const QImage &image, const QString &file);
    void putOnClipboard();

    platform::FileDialog *m_dialog;
    Messages m_messages;
    QWidget *m_window;
    platform::FileJobs *m_files;
    platform::WorkerThreads *m_decoder;
    document::Newest m_newest;
    bool m_findingName = false;
    // What the latest bytes prepared offer.
    QByteArray m_bytes;
    QImage m_image;
    QString m_file;
    bool m_ready = false;
    bool m_copyWhenReady = false;
};

} // namespace pictures
