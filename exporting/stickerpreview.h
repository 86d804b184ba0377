#pragma once

#include "codec/framestream.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

class QMimeData;

namespace exporting {

// Plays a sticker as the chat will show it, on a checkerboard where it is clear, fitted to the
// widget; the sticker can be dragged out of it as a file.
class StickerPreview : public QWidget
{
    Q_OBJECT
public:
    explicit StickerPreview(QWidget *parent = nullptr);

    void setFrames(const codec::HeldFrames &frames);
    void clear();

    // What a drag carries; no drag starts while it gives nothing.
    void setDragData(std::function<QMimeData *()> data) { m_dragData = std::move(data); }

    QSize sizeHint() const override { return { 320, 320 }; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void showFrame(int index);

    QList<QPixmap> m_frames;
    QList<int> m_delays;
    int m_index = 0;
    QTimer m_timer;
    QPoint m_pressedAt;
    bool m_pressed = false;
    std::function<QMimeData *()> m_dragData;
};

} // namespace exporting
