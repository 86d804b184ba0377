#include "shell/mainwindow.h"

#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "caption/captionedit.h"
#include "caption/placementbuttons.h"
#include "pictures/picturebox.h"
#include "pictures/picturedrop.h"
#include "pictures/picturefiles.h"
#include "pictures/picturehistory.h"
#include "pictures/picturemenu.h"
#include "platform/desktop.h"
#include "platform/filedialog.h"
#include "platform/fileio.h"
#include "platform/paintwait.h"
#include "shell/studio.h"
#include "shell/usagehelp.h"

#include <QAction>
#include <QGroupBox>
#include <QIcon>
#include <QPushButton>
#include <QTimer>

namespace shell {

MainWindow::MainWindow(caption::CompositePicture &composite, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("墨蝉表情编辑器"));
    // The icon is no part of the window's first frame: it follows once that is on the screen.
    new platform::PaintWait(
        { this }, 10000,
        [this] {
            QTimer::singleShot(0, this, [this] {
                QIcon icon;
                for (int size : { 16, 24, 32 })
                    icon.addFile(QStringLiteral(":/assets/icon-%1.png").arg(size),
                                 QSize(size, size));
                setWindowIcon(icon);
            });
        },
        this);
    setFixedSize(ClientSize);
    move(50, 50);

    // Created first so that it lies behind the controls drawn over its frame.
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("分组框1"));
    frame->setGeometry(8, 8, 336, 192);

    auto *captionEdit = new caption::CaptionEdit(this);
    captionEdit->setObjectName(QStringLiteral("编辑框3"));
    captionEdit->setGeometry(16, 24, 320, 104);
    captionEdit->setPlainText(platform::normalizeLineBreaks(studio::welcomeText()));

    QPushButton *addCaption
        = addButton("按钮1", QStringLiteral("添加信息"), { 16, 136, 80, 24 }, this);
    QPushButton *import = addButton("按钮2", QStringLiteral("导入图片"), { 96, 136, 80, 24 }, this);
    QPushButton *save = addButton("按钮3", QStringLiteral("保存图片"), { 176, 136, 80, 24 }, this);
    QPushButton *help = addButton("按钮4", QStringLiteral("使用帮助"), { 248, 128, 80, 24 }, frame);

    auto *balloon = new caption::BalloonTip(this);
    balloon->setObjectName(QStringLiteral("气球提示框1"));
    const QList<QPushButton *> placements = caption::createPlacementButtons(this, balloon);
    // The keyboard goes through the controls as they are laid out.
    QWidget *previous = captionEdit;
    for (QWidget *next : QList<QPushButton *> { addCaption, import, save, help } + placements) {
        setTabOrder(previous, next);
        previous = next;
    }

    const QByteArray sample = platform::readWholeFile(QStringLiteral(":/assets/sample.bmp"));
    auto *picture = new pictures::PictureBox(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(8, 208, 336, 200);
    picture->setPicture(sample);
    auto *cover = new pictures::PictureBox(picture);
    cover->setObjectName(QStringLiteral("图片框2"));
    cover->setGeometry(0, 0, 336, 200);
    cover->showPictureOf(*picture);
    // A click on the picture takes the keyboard from the caption box, so that the picture's
    // shortcuts (undo first) apply to it; the cover hides during a caption, the picture stays.
    picture->setFocusPolicy(Qt::ClickFocus);
    cover->setFocusPolicy(Qt::ClickFocus);
    cover->setFocusProxy(picture);

    const platform::FileDialog::Design dialogDesign {
        .name = QStringLiteral("通用对话框1"),
        .title = studio::programName(),
        .fileName = QStringLiteral("表情"),
        .filterLabel = QStringLiteral("图片文件(*.jpg ; *.gif)"),
        // Everything the picture boxes show, so that no picture of the user's is hidden.
        .patterns = { QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.gif"),
                      QStringLiteral("*.png"), QStringLiteral("*.bmp"), QStringLiteral("*.webp") },
        .defaultSuffix = QStringLiteral("jpg"),
    };
    m_files = new pictures::PictureFiles(new platform::FileDialog(dialogDesign, this), picture,
                                         cover, this);
    auto *files = m_files;
    connect(import, &QPushButton::clicked, files, &pictures::PictureFiles::importPicture);
    connect(save, &QPushButton::clicked, files, &pictures::PictureFiles::savePicture);
    connect(captionEdit, &caption::CaptionEdit::picturePasted, files,
            &pictures::PictureFiles::pastePicture);
    pictures::acceptPictureDrops(this, files);

    auto *composer
        = new caption::CaptionComposer({ picture, cover, captionEdit, balloon }, composite, this);
    auto *history = new pictures::PictureHistory(picture, cover, this);
    connect(files, &pictures::PictureFiles::pictureImported, history,
            &pictures::PictureHistory::record);
    connect(composer, &caption::CaptionComposer::compositeShown, history,
            &pictures::PictureHistory::record);
    // A newly imported picture: no capture of the one before may still replace it.
    connect(files, &pictures::PictureFiles::pictureImported, composer,
            &caption::CaptionComposer::dropCaptures);

    auto *menu = new pictures::PictureMenu(this);
    menu->attachTo(picture);
    menu->attachTo(cover);
    connect(menu->copy, &QAction::triggered, files, &pictures::PictureFiles::copyPicture);
    connect(menu->paste, &QAction::triggered, files, &pictures::PictureFiles::pastePicture);
    connect(menu->importing, &QAction::triggered, files, &pictures::PictureFiles::importPicture);
    connect(menu->save, &QAction::triggered, files, &pictures::PictureFiles::savePicture);
    // A caption still being captured is the newest change: undo takes it back first.
    const auto updateHistoryActions = [menu, history, cover] {
        menu->undo->setEnabled(history->canUndo() || cover->isHidden());
        menu->redo->setEnabled(history->canRedo());
    };
    connect(menu->undo, &QAction::triggered, history, [composer, history, updateHistoryActions] {
        if (!composer->dropCaptures())
            history->undo();
        updateHistoryActions();
    });
    connect(menu->redo, &QAction::triggered, history, [composer, history] {
        composer->dropCaptures();
        history->redo();
    });
    connect(history, &pictures::PictureHistory::changed, this, updateHistoryActions);
    connect(composer, &caption::CaptionComposer::captionStarted, this, updateHistoryActions);
    connect(composer, &caption::CaptionComposer::captureFailed, this, updateHistoryActions);
    updateHistoryActions();
    connect(addCaption, &QPushButton::clicked, composer,
            &caption::CaptionComposer::addAtFixedPoint);
    // While a caption is being made the cover is hidden: a press on the picture under it starts
    // a newer caption all the same.
    for (pictures::PictureBox *box : { picture, cover })
        connect(box, &pictures::PictureBox::leftButtonPressed, composer,
                &caption::CaptionComposer::addAtPointer);
    connect(composer, &caption::CaptionComposer::captureFailed, this, [this] {
        platform::showWarning(this, studio::programName(),
                              QStringLiteral("无法截取图片区域,图片没有改变。"));
    });
    connect(composer, &caption::CaptionComposer::animationTooBig, this, [this] {
        platform::showInformation(this, studio::programName(),
                                  QStringLiteral("这个动画太长或太大(超过1000帧或4亿像素),"
                                                 "合成图只取了屏幕上显示的这一帧。"));
    });
    connect(help, &QPushButton::clicked, this, [this] { showUsageHelp(this); });
    auto *helpKey = new QAction(this);
    helpKey->setShortcuts(QKeySequence::HelpContents);
    addAction(helpKey);
    connect(helpKey, &QAction::triggered, help, &QPushButton::click);
}

void MainWindow::open(const QString &path)
{
    m_files->importFile(path);
}

QPushButton *MainWindow::addButton(const char *name, const QString &caption, const QRect &rect,
                                   QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(rect);
    return button;
}

} // namespace shell
