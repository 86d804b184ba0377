#pragma once

#include <QPlainTextEdit>

namespace caption {

// The box the caption is typed into. It edits text as a text box does, emoji shown in colour;
// Tab moves the focus on. What belongs to the picture passes through: Ctrl+C with no text
// selected copies the picture, Ctrl+E exports, and pasting a picture (with no text) imports it.
class CaptionEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CaptionEdit(QWidget *parent = nullptr);

signals:
    // A paste that holds a picture and no text.
    void picturePasted();

protected:
    bool event(QEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};

} // namespace caption
