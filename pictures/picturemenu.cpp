#include "pictures/picturemenu.h"

#include <QAction>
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

PictureMenu::PictureMenu(QWidget *window)
    : QObject(window)
    , undo(add(QStringLiteral("撤销"), QKeySequence::keyBindings(QKeySequence::Undo)))
    , redo(add(QStringLiteral("重做"), redoKeys()))
    , copy(add(QStringLiteral("复制图片"), QKeySequence::keyBindings(QKeySequence::Copy)))
    , paste(add(QStringLiteral("粘贴图片"), QKeySequence::keyBindings(QKeySequence::Paste)))
    , importing(add(QStringLiteral("导入图片…"), QKeySequence::keyBindings(QKeySequence::Open)))
    , save(add(QStringLiteral("保存图片…"), QKeySequence::keyBindings(QKeySequence::Save)))
    , exporting(add(QStringLiteral("导出表情…"), { QKeySequence(Qt::CTRL | Qt::Key_E) }))
{
    for (QAction *action : { undo, redo, copy, paste, importing, save, exporting })
        window->addAction(action);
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
        menu.addActions({ copy, paste });
        menu.addSeparator();
        menu.addActions({ undo, redo });
        menu.addSeparator();
        menu.addActions({ importing, save, exporting });
        menu.exec(picture->mapToGlobal(at));
    });
}

} // namespace pictures
