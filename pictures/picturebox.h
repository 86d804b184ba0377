#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>
#include <memory>

class QBuffer;
class QMovie;

namespace pictures {

// A box that shows an encoded picture from its top-left corner, clipped to the box, and gives
// back exactly the bytes it was given. Animated pictures play.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    // A picture of ratio 2 has two pixels for each of the box's along each side.
    void setPicture(const QByteArray &encoded, qreal devicePixelRatio = 1.0);
    QByteArray picture() const { return m_encoded; }
    bool isAnimated() const { return m_movie != nullptr; }

    // Whether the bytes hold a whole picture this box can show.
    static bool canShow(const QByteArray &encoded);

signals:
    void leftButtonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QByteArray m_encoded;
    QPixmap m_pixmap;
    qreal m_ratio = 1.0;
    std::unique_ptr<QBuffer> m_movieData;
    std::unique_ptr<QMovie> m_movie;
};

} // namespace pictures
