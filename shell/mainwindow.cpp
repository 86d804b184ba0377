/*
 * Builds the main window in one constructor: it places the controls, then connects their signals
 * to the objects that do the work. Buttons, menu, paste and drops lead to one picture transfer;
 * caption actions and presses on the picture lead to one composer. Both are given the shared
 * document, whose history signal switches undo and redo in the menu. The wiring comes after the
 * controls because the composer and the menu are handed pointers to them. The export window is
 * made on first use and kept.
 */
#include "shell/mainwindow.h"

#include "caption/balloontip.h"
#include "caption/captioncomposer.h"
#include "caption/captiondrag.h"
#include "caption/captionedit.h"
#include "caption/placementbuttons.h"
#include "codec/pictureformat.h"
#include "document/picturedocument.h"
#include "exporting/exportwindow.h"
#include "pictures/documentview.h"
#include "pictures/picturebox.h"
#include "pictures/picturedrop.h"
#include "pictures/picturemenu.h"
#include "pictures/picturetransfer.h"
#include "platform/filedialog.h"
#include "platform/linebreaks.h"
#include "platform/messagebox.h"
#include "shell/studio.h"
#include "shell/usagehelp.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>

namespace shell {

MainWindow::MainWindow(document::PictureDocument *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    setWindowTitle(QStringLiteral("墨蝉表情编辑器"));
    // The size follows from the layout: the picture box ends at 8 + 336 = 344 across and 208 + 200
    // = 408 down, which leaves 8 pixels on the right and at the bottom.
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
    // A child of the frame, so its place counts from the frame's corner: 248 + 8 = 256 and 128 + 8
    // = 136, in one row with the other three buttons and right next to the third.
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

    auto *picture = new pictures::PictureBox(this);
    picture->setObjectName(QStringLiteral("图片框1"));
    picture->setGeometry(QRect(QPoint(8, 208), PictureSize));
    // A child at the picture's origin with the same size: a point has the same coordinates in both
    // boxes, and hiding the cover leaves the picture visible.
    auto *cover = new pictures::PictureBox(picture);
    cover->setObjectName(QStringLiteral("图片框2"));
    cover->setGeometry(QRect(QPoint(0, 0), PictureSize));
    new pictures::DocumentView(document, picture, cover);
    // A click on the picture takes the keyboard from the caption box, so that the picture's
    // shortcuts (undo first) apply to it; the cover hides during a caption, the picture stays.
    picture->setFocusPolicy(Qt::ClickFocus);
    cover->setFocusPolicy(Qt::ClickFocus);
    // Focus given to the cover goes to the picture, so the keyboard stays put when the cover
    // hides.
    cover->setFocusProxy(picture);

    const platform::FileDialog::Design dialogDesign {
        .name = QStringLiteral("通用对话框1"),
        .title = studio::programName(),
        .fileName = QStringLiteral("表情"),
        .filterLabel = QStringLiteral("图片文件(*.jpg ; *.gif)"),
        // Everything the picture boxes show, so that no picture of the user's is hidden.
        .patterns = codec::PictureFormat::patternsOf(codec::PictureFormat::opened()),
        .defaultSuffix = QStringLiteral("jpg"),
    };
    // Kept in a member because open() uses it after construction.
    m_transfer = new pictures::PictureTransfer(new platform::FileDialog(dialogDesign, this),
                                               document, this);
    auto *transfer = m_transfer;
    connect(import, &QPushButton::clicked, transfer, &pictures::PictureTransfer::importPicture);
    connect(save, &QPushButton::clicked, transfer, &pictures::PictureTransfer::savePicture);
    connect(captionEdit, &caption::CaptionEdit::picturePasted, transfer,
            &pictures::PictureTransfer::pastePicture);
    pictures::acceptPictureDrops(this, transfer);

    auto *composer = new caption::CaptionComposer(
        { picture, captionEdit, balloon, studio::programName() }, document, this);
    new caption::CaptionDrag(composer, picture, cover);
    connect(addCaption, &QPushButton::clicked, composer,
            &caption::CaptionComposer::addAtFixedPoint);
    // While a caption is being made the cover is hidden: a press on the picture under it starts
    // a newer caption all the same.
    for (pictures::PictureBox *box : { picture, cover })
        connect(box, &pictures::PictureBox::leftButtonPressed, composer,
                &caption::CaptionComposer::pressed);

    // One menu serves both boxes, as either can be on top when the user right-clicks.
    auto *menu = new pictures::PictureMenu(this);
    menu->attachTo(picture);
    menu->attachTo(cover);
    connect(menu->copy, &QAction::triggered, transfer, &pictures::PictureTransfer::copyPicture);
    connect(menu->paste, &QAction::triggered, transfer, &pictures::PictureTransfer::pastePicture);
    connect(menu->importing, &QAction::triggered, transfer,
            &pictures::PictureTransfer::importPicture);
    connect(menu->save, &QAction::triggered, transfer, &pictures::PictureTransfer::savePicture);
    connect(menu->exporting, &QAction::triggered, this, &MainWindow::showExport);
    menu->setCaptionAt([composer](QPoint at) { return composer->captionAt(at); });
    connect(menu->addAnother, &QAction::triggered, composer,
            [menu, composer] { composer->addAnotherAt(menu->openedAt()); });
    // A negative index means the menu was not opened on a caption; which one to remove is then
    // left to the composer.
    connect(menu->removeCaption, &QAction::triggered, composer, [menu, composer] {
        if (menu->captionOpenedOn() >= 0)
            composer->removeCaption(menu->captionOpenedOn());
        else
            composer->removeTouched();
    });
    const QList<std::pair<QAction *, balloon::CaptionStyle>> styles {
        { menu->balloonStyle, balloon::CaptionStyle::Balloon },
        { menu->bottomText, balloon::CaptionStyle::BottomText },
        { menu->topText, balloon::CaptionStyle::TopText },
    };
    // The lambda copies the style, since the list is gone once the constructor returns.
    for (const auto &[action, style] : styles)
        connect(action, &QAction::triggered, composer,
                [composer, style] { composer->setStyle(style); });
    connect(menu->whiteEdge, &QAction::triggered, composer,
            [composer] { composer->setEdge(balloon::TextEdge::White); });
    connect(menu->blackEdge, &QAction::triggered, composer,
            [composer] { composer->setEdge(balloon::TextEdge::Black); });
    connect(menu->undo, &QAction::triggered, document, &document::PictureDocument::undo);
    connect(menu->redo, &QAction::triggered, document, &document::PictureDocument::redo);
    const auto updateHistoryActions = [menu, document] {
        menu->undo->setEnabled(document->canUndo());
        menu->redo->setEnabled(document->canRedo());
    };
    connect(document, &document::PictureDocument::historyChanged, this, updateHistoryActions);
    // Called once by hand: the signal tells only of later changes, and the actions must start out
    // right.
    updateHistoryActions();

    connect(help, &QPushButton::clicked, this, [this] { showUsageHelp(this); });
    auto *helpKey = new QAction(this);
    helpKey->setShortcuts(QKeySequence::HelpContents);
    // The shortcut works only once the action belongs to a widget; triggering it clicks the
    // button, so key and button share one path.
    addAction(helpKey);
    connect(helpKey, &QAction::triggered, help, &QPushButton::click);
}

// Later calls bring the same window forward, with whatever state it holds.
void MainWindow::showExport()
{
    if (!m_export) {
        m_export = new exporting::ExportWindow(m_document, this);
    }
    m_export->show();
    // show() does nothing for a window that is already visible, so it is raised and activated as
    // well to come to the front.
    m_export->raise();
    m_export->activateWindow();
}

void MainWindow::open(const QString &path)
{
    m_transfer->importFile(path);
}

// The name must be UTF-8, and the rectangle counts from the parent's corner. The parent owns the
// button and deletes it.
QPushButton *MainWindow::addButton(const char *name, const QString &caption, const QRect &rect,
                                   QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(rect);
    return button;
}

} // namespace shell
