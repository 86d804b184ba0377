#include "pictures/picturemenu.h"

#include "pictures/picturefiles.h"

#include <QMenu>
#include <QWidget>

namespace pictures {

void addPictureMenu(QWidget *picture, PictureFiles *files)
{
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        picture, &QWidget::customContextMenuRequested, files, [picture, files](const QPoint &at) {
            QMenu menu(picture);
            menu.setObjectName(QStringLiteral("pictureMenu"));
            menu.addAction(QStringLiteral("复制图片"), files, &PictureFiles::copyPicture);
            menu.addAction(QStringLiteral("粘贴图片"), files, &PictureFiles::pastePicture);
            menu.addSeparator();
            menu.addAction(QStringLiteral("导入图片…"), files, &PictureFiles::importPicture);
            menu.addAction(QStringLiteral("保存图片…"), files, &PictureFiles::savePicture);
            menu.exec(picture->mapToGlobal(at));
        });
}

} // namespace pictures
