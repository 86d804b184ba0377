#pragma once

#include <QByteArray>
#include <QPixmap>
#include <QWidget>

namespace pictures {

// A box that shows an encoded picture from its top-left corner, clipped to the box, and gives
// back exactly the bytes it was given.
class PictureBox : public QWidget
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QByteArray &encoded);
    QByteArray picture() const { return m_encoded; }

    // Whether the bytes decode to a picture this box can show.
    static bool canShow(const QByteArray &encoded);

signals:
    void leftButtonPressed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QByteArray m_encoded;
    QPixmap m_pixmap;
};

} // namespace pictures
