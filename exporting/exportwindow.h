#pragma once

#include "sticker/stickersearch.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMimeData;
class QProgressBar;
class QPushButton;

namespace document {
class PictureDocument;
}

namespace pictures {
class PictureOutlet;
}

namespace platform {
class FileDialog;
}

namespace exporting {

class AllStickersDialog;
class StickerJob;
class StickerPreview;

// 导出表情: the picture and its newest caption made into a sticker for the chosen chat, under
// that chat's rules, shown playing, then copied, dragged out or saved. The sticker is made
// afresh on a worker whenever the chat, the caption or the picture changes.
class ExportWindow : public QDialog
{
    Q_OBJECT
public:
    ExportWindow(document::PictureDocument *document, QWidget *parent);

    // What a copy or a drag offers, for the caller to own; null while no sticker shows.
    QMimeData *offers() const;

signals:
    // The search for the chosen chat ended, with a sticker or without one, and what a copy
    // offers is ready.
    void stickerReady();

protected:
    void showEvent(QShowEvent *event) override;
    // A closed window makes nothing.
    void hideEvent(QHideEvent *event) override;

private:
    void restart();
    void exportAll();
    void finished(const sticker::Sticker &made);
    void showFacts();
    // The chat's rules, with the white edge as the box says.
    sticker::Target target() const;
    // The white edge as the chat advises it for this picture.
    void adviseWhiteEdge();
    sticker::LongAnimation longAnimation() const;
    QList<balloon::Caption> captions() const;
    // What the sticker's files are named after: the picture's file and the chat.
    QString stem() const;

    document::PictureDocument *m_document;
    QListWidget *m_targets;
    StickerPreview *m_preview;
    QLabel *m_facts;
    QLabel *m_longLabel;
    QComboBox *m_long;
    QCheckBox *m_whiteEdge;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QPushButton *m_copy;
    QPushButton *m_save;
    // The window's sticker and those of 全部导出 may be searched for at the same time.
    std::shared_ptr<sticker::FrameBudget> m_frameBudget;
    StickerJob *m_job;
    platform::FileDialog *m_dialog;
    pictures::PictureOutlet *m_outlet;
    AllStickersDialog *m_all = nullptr; // made when first asked for
    sticker::Sticker m_sticker;
};

} // namespace exporting
