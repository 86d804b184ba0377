/*
 * Plays a list of frames in a loop and lets the user drag the sticker out. setFrames() converts
 * the images to pixmaps and shows the first; from there showFrame() and the timer call each other
 * in turn, while paintEvent() draws whatever m_index points at. A press is remembered, and a move
 * far enough from it starts the drag.
 */
#include "exporting/stickerpreview.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace exporting {

namespace {

constexpr int Square = 8;

QPixmap checkerboard()
{
    // Two squares each way, grey on one diagonal, is the smallest tile that repeats as a
    // checkerboard.
    QPixmap tile(2 * Square, 2 * Square);
    tile.fill(QColor(255, 255, 255));
    QPainter painter(&tile);
    painter.fillRect(0, 0, Square, Square, QColor(204, 204, 204));
    painter.fillRect(Square, Square, Square, Square, QColor(204, 204, 204));
    return tile;
}

} // namespace

StickerPreview::StickerPreview(QWidget *parent)
    : QWidget(parent)
{
    // Single shot, because frames may have different delays: showFrame() starts it again with the
    // delay of the frame now showing.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { showFrame(m_index + 1); });
    setMinimumSize(320, 320);
}

void StickerPreview::setFrames(const codec::HeldFrames &frames)
{
    m_frames.clear();
    for (const QImage &image : frames.images)
        m_frames << QPixmap::fromImage(image);
    m_delays = frames.delays;
    showFrame(0);
}

void StickerPreview::clear()
{
    m_timer.stop();
    m_frames.clear();
    m_delays.clear();
    m_index = 0;
    update();
}

void StickerPreview::showFrame(int index)
{
    // Wraps at the end: with 3 frames, index 3 becomes 0.
    m_index = m_frames.isEmpty() ? 0 : index % int(m_frames.size());
    // A lone frame needs no timer. A missing delay counts as 0 and is raised to 20 ms.
    if (m_frames.size() > 1)
        m_timer.start(std::max(20, m_delays.value(m_index)));
    update();
}

void StickerPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_frames.isEmpty())
        return;
    const QPixmap &frame = m_frames[m_index];
    QSize shown = frame.size();
    // Shrinks but never enlarges: 640 by 320 in a 320 by 320 widget becomes 320 by 160, drawn from
    // y = 80.
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                       shown);
    painter.drawTiledPixmap(target, checkerboard());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, frame);
}

void StickerPreview::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_pressedAt = event->position().toPoint();
}

void StickerPreview::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_dragData
        || (event->position().toPoint() - m_pressedAt).manhattanLength()
            < QApplication::startDragDistance())
        return;
    // Cleared before exec(), so one press starts at most one drag.
    m_pressed = false;
    QMimeData *data = m_dragData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    if (!m_frames.isEmpty())
        drag->setPixmap(
            m_frames.first().scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction);
}

} // namespace exporting
