#pragma once

#include <QObject>

class QAction;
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

    QAction *const undo;
    QAction *const redo;
    QAction *const copy;
    QAction *const paste;
    QAction *const importing;
    QAction *const save;
    QAction *const exporting;

private:
    QAction *add(const QString &text, const QList<QKeySequence> &keys);
};

} // namespace pictures
