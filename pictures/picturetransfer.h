#pragma once

#include "document/newest.h"

#include <QObject>

class QWidget;

namespace document {
class PictureDocument;
}

namespace platform {
class FileDialog;
class FileJobs;
class WorkerThreads;
} // namespace platform

namespace pictures {

class PictureOutlet;
struct PictureSource;

// Brings a picture into the document (from a file, the clipboard or a drop) and takes what the
// cover shows out (to a file or the clipboard, through the outlet), as raw bytes: nothing is
// converted or re-encoded on the way. Files and the clipboard are read and written on worker
// threads. What cannot be shown changes nothing and says why.
class PictureTransfer : public QObject
{
    Q_OBJECT
public:
    // Larger files are refused before they are read.
    static constexpr qint64 MaxImportBytes = 64 * 1024 * 1024;

    PictureTransfer(platform::FileDialog *dialog, document::PictureDocument *document,
                    QWidget *window);

    void importPicture();
    void savePicture();
    void copyPicture();
    void pastePicture();
    // A drop: one picture file or picture data.
    void importDropped(const PictureSource &source);
    // Imports a picture file as the import button does, without asking.
    void importFile(const QString &path);

signals:
    // What the cover shows is on the clipboard.
    void copied();

private:
    // from names where the picture comes from ("剪贴板"), for the messages.
    void importFrom(const PictureSource &source, const QString &from);
    void importChecked(const QByteArray &bytes, const QString &from, const QString &path = {});
    void warn(const QString &text);

    platform::FileDialog *m_dialog;
    document::PictureDocument *m_document;
    QWidget *m_window;
    PictureOutlet *m_outlet;
    platform::FileJobs *m_jobs;
    platform::WorkerThreads *m_checks;
    document::Newest m_imports;
};

} // namespace pictures
