#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QAction;
class QActionGroup;
class QWidget;

namespace pictures {

// The picture's commands as actions with the desktop's standard shortcuts, which work anywhere
// in the window; a right press on the picture opens them as a menu that shows the shortcuts.
class PictureMenu : public QObject
{
    Q_OBJECT
public:
    explicit PictureMenu(QWidget *window);

    // A right press on the picture opens the menu and does nothing else.
    void attachTo(QWidget *picture);
    // Which caption lies at a point of the picture, or -1: the menu on a caption offers to
    // remove it.
    void setCaptionAt(std::function<int(QPoint)> captionAt) { m_captionAt = std::move(captionAt); }
    // Where the menu last opened, in the picture's pixels, and the caption there (-1 if none, or
    // once the menu has closed).
    QPoint openedAt() const { return m_openedAt; }
    int captionOpenedOn() const { return m_captionOpenedOn; }

    QAction *const undo;
    QAction *const redo;
    QAction *const copy;
    QAction *const paste;
    QAction *const importing;
    QAction *const save;
    QAction *const exporting;
    QAction *const addAnother; // at the point the menu opened
    QAction *const removeCaption; // the caption the menu opened on, else the last touched
    // The styles a new caption takes, and a text caption's two colourings; one of each checked.
    QAction *const balloonStyle;
    QAction *const bottomText;
    QAction *const topText;
    QAction *const whiteEdge;
    QAction *const blackEdge;

private:
    QAction *add(const QString &text, const QList<QKeySequence> &keys);
    QAction *addChoice(const QString &text, QActionGroup *group);

    std::function<int(QPoint)> m_captionAt;
    QPoint m_openedAt;
    int m_captionOpenedOn = -1;
};

} // namespace pictures
