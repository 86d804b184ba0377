#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

class QBuffer;
class QMovie;

namespace composite {
class FrameLayout;
}

namespace pictures {

// A box that shows an encoded picture whole and gives back exactly the bytes it was given. A
// picture larger than the box is scaled down to fit it (aspect ratio kept, smooth scaling), a
// smaller one shown at its own size; either is centred. Animated pictures play, each frame
// fitted the same way.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    // A picture of ratio 2 has two pixels for each of the box's along each side.
    void setPicture(const QByteArray &encoded, qreal devicePixelRatio = 1.0);
    // The same picture as another box of the same size shows, without decoding it again.
    void showPictureOf(const PictureBox &other);
    QByteArray picture() const { return m_encoded; }
    qreal pictureRatio() const { return m_ratio; }
    bool isAnimated() const { return m_movie != nullptr; }

    // Whether the bytes hold a whole picture this box can show.
    static bool canShow(const QByteArray &encoded);

    // How this box shows frames now.
    composite::FrameLayout layout() const;

signals:
    void leftButtonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showFrame(const QImage &frame);

    QByteArray m_encoded;
    QImage m_frame; // the picture's current frame as decoded
    QPixmap m_pixmap; // that frame as the box shows it
    QRect m_shownRect;
    // The box's size and pixel ratio when the frame was prepared.
    QSize m_preparedFor;
    qreal m_preparedRatio = 0;
    qreal m_ratio = 1.0;
    std::unique_ptr<QBuffer> m_movieData;
    std::unique_ptr<QMovie> m_movie;
};

} // namespace pictures
