#pragma once

#include <QObject>
#include <QPoint>

class QPlainTextEdit;

namespace pictures {
class PictureBox;
}

namespace caption {

class BalloonTip;
class CompositePicture;

// The add-caption operation: uncovers the picture and pops the caption balloon up over it.
class CaptionComposer : public QObject
{
    Q_OBJECT
public:
    // The same spot on the screen wherever the window stands.
    static constexpr QPoint FixedPoint { 500, 500 };

    struct Controls
    {
        pictures::PictureBox *picture; // the picture the balloon is shown over
        pictures::PictureBox *cover; // covers the picture with the composite
        QPlainTextEdit *captionEdit;
        BalloonTip *balloon;
    };

    CaptionComposer(const Controls &controls, CompositePicture &composite,
                    QObject *parent = nullptr);

    void addAtFixedPoint();
    void addAtPointer();

private:
    enum class Origin { FixedPoint, Pointer };
    void addCaption(Origin origin);

    Controls m_controls;
    CompositePicture &m_composite;
};

} // namespace caption
