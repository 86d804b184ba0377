#pragma once

#include "balloon/captionlayer.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace composite {
class FrameLayout;
}

namespace pictures {

class FramePlayer;

// A box that shows an encoded picture whole and gives back exactly the bytes it was given. A
// picture larger than the box is scaled down to fit it (aspect ratio kept, smooth scaling), a
// smaller one shown at its own size; either is centred. Animated pictures play, each frame
// fitted the same way. Only a small still picture is decoded on the GUI thread; any other is
// decoded and played on a worker (see FramePlayer), and shows once its first frame is ready.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    // Still pictures of at most this many pixels decode in well under a frame's time.
    static constexpr qint64 MaxDecodedHere = 1024 * 1024;

    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    // A picture of ratio 2 has two pixels for each of the box's along each side. decoded: the
    // still as codec::readStill() gives it, where the caller has already decoded it.
    void setPicture(const QByteArray &encoded, qreal devicePixelRatio = 1.0,
                    const QImage &decoded = {});
    // The same picture as another box of the same size shows, without decoding it again.
    void showPictureOf(const PictureBox &other);
    QByteArray picture() const { return m_encoded; }
    qreal pictureRatio() const { return m_ratio; }
    // Known once the picture shows.
    bool isAnimated() const { return m_animated; }
    // Whether the box shows (a frame of) the picture it was last given.
    bool showsPicture() const { return m_showsPicture; }

    // How this box shows frames now.
    composite::FrameLayout layout() const;
    // Where the picture shows in the box; empty until it shows.
    QRect shownRect() const { return m_shownRect; }

    // Captions drawn over the picture, in the box's pixels.
    void setCaptions(const QList<balloon::Caption> &captions);
    QList<balloon::Caption> captions() const { return m_captions.captions(); }
    // The captions as laid out over the picture where it shows.
    const balloon::CaptionLayer &captionLayer() const { return m_captions; }
    // The captions as this box draws them, in device pixels: the part they cover, its place in
    // the box as its offset(); null where there are none or they were drawn for another ratio.
    QImage drawnCaptions() const;

signals:
    // A left press, where and with which keys held.
    void leftButtonPressed(QPoint at, Qt::KeyboardModifiers modifiers);
    // The picture last given shows, its first frame at least.
    void pictureShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void prepare();
    void showFrame(const QImage &frame);
    void showPrepared(const QImage &prepared, const QRect &shownRect, bool animated);
    void layOutCaptions(const QList<balloon::Caption> &captions);

    QByteArray m_encoded;
    qreal m_ratio = 1.0;
    QImage m_given; // the still as the caller decoded it, kept to be fitted again
    QPixmap m_pixmap; // the frame as the box shows it
    QRect m_shownRect;
    balloon::CaptionLayer m_captions;
    QPixmap m_captionsDrawn; // drawn once, shown at every paint
    // The captions drawn before, with their drawing: a newer caption in place of the newest
    // one shows the same captions under it again.
    balloon::CaptionLayer m_earlierCaptions;
    QPixmap m_earlierDrawn;
    bool m_animated = false;
    bool m_showsPicture = false;
    // The box's size and pixel ratio when the frame was prepared.
    QSize m_preparedFor;
    qreal m_preparedRatio = 0;
    FramePlayer *m_player;
};

} // namespace pictures
