#pragma once

#include <QObject>

class QMimeData;
class QWidget;

namespace platform {
class FileDialog;
class FileJobs;
} // namespace platform

namespace pictures {

class PictureBox;
struct PictureSource;

// Brings a picture into both picture boxes (from a file, the clipboard or a drop) and takes the
// cover's picture out (to a file or the clipboard), as raw bytes: nothing is decoded, converted
// or re-encoded on the way. Files are read and written on worker threads. What cannot be shown
// changes nothing and says why.
class PictureFiles : public QObject
{
    Q_OBJECT
public:
    // Larger files are refused before they are read.
    static constexpr qint64 MaxImportBytes = 64 * 1024 * 1024;

    // Where copies of animations go for the clipboard; those older than a day are removed at
    // start.
    static QString copiesFolder();

    PictureFiles(platform::FileDialog *dialog, PictureBox *picture, PictureBox *cover,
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
    // Both boxes show a newly imported picture.
    void pictureImported();
    // A save has written its file, or failed and said why.
    void saveFinished(bool ok);
    // An animation is on the clipboard, with its file.
    void copied();

private:
    // from names where the picture comes from ("剪贴板"), for the messages.
    void importFrom(const PictureSource &source, const QString &from);
    // Whether the bytes were shown.
    bool importBytes(const QByteArray &bytes, const QString &from);
    QString proposedName() const;
    void saveAs(const QString &proposal);
    void warn(const QString &text);

    platform::FileDialog *m_dialog;
    PictureBox *m_picture;
    PictureBox *m_cover;
    QWidget *m_window;
    platform::FileJobs *m_jobs;
    int m_imports = 0;
    bool m_findingName = false;
    QString m_importedPath; // the file the picture came from, if it came from one
};

} // namespace pictures
