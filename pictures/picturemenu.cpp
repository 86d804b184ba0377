/*
 * Creates the picture commands once as shared actions and builds a fresh context menu from them at
 * each right press. The window holds the actions that have shortcuts, so the keys work without the
 * menu. Before the menu opens, the point and the caption under it are stored for the handlers of
 * the chosen action. Carrying out a command is left to whoever connects to the actions.
 */
#include "pictures/picturemenu.h"

#include "balloon/caption.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QWidget>

namespace pictures {

namespace {

// Ctrl+Y too, which not every desktop's standard keys include.
QList<QKeySequence> redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y);
    if (!keys.contains(ctrlY))
        keys << ctrlY;
    return keys;
}

} // namespace

// Members are initialised in the order the header declares them: balloonStyle must stay ahead of
// bottomText and topText, and whiteEdge ahead of blackEdge, because the later ones join the group
// of the first.
PictureMenu::PictureMenu(QWidget *window)
    : QObject(window)
    , undo(add(QStringLiteral("撤销"), QKeySequence::keyBindings(QKeySequence::Undo)))
    , redo(add(QStringLiteral("重做"), redoKeys()))
    , copy(add(QStringLiteral("复制图片"), QKeySequence::keyBindings(QKeySequence::Copy)))
    , paste(add(QStringLiteral("粘贴图片"), QKeySequence::keyBindings(QKeySequence::Paste)))
    , importing(add(QStringLiteral("导入图片…"), QKeySequence::keyBindings(QKeySequence::Open)))
    , save(add(QStringLiteral("保存图片…"), QKeySequence::keyBindings(QKeySequence::Save)))
    , exporting(add(QStringLiteral("导出表情…"), { QKeySequence(Qt::CTRL | Qt::Key_E) }))
    , addAnother(add(QStringLiteral("再添加一条信息"), {}))
    , removeCaption(
          add(QStringLiteral("删除这条信息"), QKeySequence::keyBindings(QKeySequence::Delete)))
    , balloonStyle(
          addChoice(QString::fromUtf8(balloon::styleNames[0].caption), new QActionGroup(this)))
    , bottomText(
          addChoice(QString::fromUtf8(balloon::styleNames[1].caption), balloonStyle->actionGroup()))
    , topText(
          addChoice(QString::fromUtf8(balloon::styleNames[2].caption), balloonStyle->actionGroup()))
    , whiteEdge(addChoice(QString::fromUtf8(balloon::edgeNames[0].caption), new QActionGroup(this)))
    , blackEdge(
          addChoice(QString::fromUtf8(balloon::edgeNames[1].caption), whiteEdge->actionGroup()))
{
    balloonStyle->setChecked(true);
    whiteEdge->setChecked(true);
    // A shortcut works only once its action belongs to a widget. The actions left out here have no
    // keys.
    for (QAction *action : { undo, redo, copy, paste, importing, save, exporting, removeCaption })
        window->addAction(action);
}

QAction *PictureMenu::addChoice(const QString &text, QActionGroup *group)
{
    // A QAction whose parent is a QActionGroup joins that group, and the group by default lets
    // only one of its actions be checked.
    auto *action = new QAction(text, group);
    action->setCheckable(true);
    return action;
}

QAction *PictureMenu::add(const QString &text, const QList<QKeySequence> &keys)
{
    auto *action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

void PictureMenu::attachTo(QWidget *picture)
{
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(picture, &QWidget::customContextMenuRequested, this, [this, picture](QPoint at) {
        QMenu menu(picture);
        menu.setObjectName(QStringLiteral("pictureMenu"));
        // Set before exec, which returns only when the menu has closed: a handler run by the
        // chosen action can then already ask for the point and the caption.
        m_openedAt = at;
        m_captionOpenedOn = m_captionAt ? m_captionAt(at) : -1;
        menu.addActions({ copy, paste });
        menu.addSeparator();
        menu.addActions({ undo, redo });
        menu.addSeparator();
        menu.addAction(addAnother);
        // Caption numbers start at 0, so only a negative one means that no caption was hit.
        if (m_captionOpenedOn >= 0)
            menu.addAction(removeCaption);
        QMenu *styles = menu.addMenu(QStringLiteral("文字样式"));
        styles->setObjectName(QStringLiteral("styleMenu"));
        styles->addActions(balloonStyle->actionGroup()->actions());
        styles->addSeparator();
        styles->addActions(whiteEdge->actionGroup()->actions());
        menu.addSeparator();
        menu.addActions({ importing, save, exporting });
        menu.exec(picture->mapToGlobal(at));
        // Cleared so that a later press of the Delete key is not tied to this caption; m_openedAt
        // keeps its value.
        m_captionOpenedOn = -1;
    });
}

} // namespace pictures
