#pragma once

#include "sticker/stickersearch.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QMimeData;
class QProgressBar;
class QPushButton;

namespace document {
class PictureDocument;
}

namespace platform {
class FileDialog;
class FileJobs;
} // namespace platform

namespace exporting {

class StickerJob;
class StickerPreview;

// 导出表情: the picture and its newest caption made into a sticker for the chosen chat, under
// that chat's rules, shown playing, then copied, dragged out or saved. The sticker is made
// afresh on a worker whenever the chat, the caption or the picture changes.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    // importedPath: the file the picture came from, if any, for the name a save offers.
    ExportWindow(document::PictureDocument *document, std::function<QString()> importedPath,
                 QWidget *parent);

    // The sticker shown; ok is false while none is.
    const sticker::Sticker &sticker() const { return m_sticker; }
    // Where the sticker's copy for the clipboard and drags is, once written.
    QString stickerFile() const { return m_file; }
    bool isSearching() const;
    // What a copy or a drag offers.
    QMimeData *offers() const;
    platform::FileDialog *fileDialog() const { return m_dialog; }

signals:
    // The search for the chosen chat ended, with a sticker or without one, and its file is
    // written.
    void stickerReady();

protected:
    void showEvent(QShowEvent *event) override;
    // A closed window makes nothing.
    void hideEvent(QHideEvent *event) override;

private:
    void restart();
    void finished(const sticker::Sticker &made);
    void showFacts();
    void copy();
    void save();
    const sticker::Target &target() const;
    QString baseName() const;

    document::PictureDocument *m_document;
    std::function<QString()> m_importedPath;
    QListWidget *m_targets;
    StickerPreview *m_preview;
    QLabel *m_facts;
    QLabel *m_longLabel;
    QComboBox *m_long;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_copy;
    QPushButton *m_save;
    StickerJob *m_job;
    platform::FileJobs *m_files;
    platform::FileDialog *m_dialog;
    sticker::Sticker m_sticker;
    QString m_file;
    bool m_findingName = false;
};

} // namespace exporting
