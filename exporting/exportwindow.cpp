/*
 * Turns the document's picture and captions into a sticker for the selected chat and offers it for
 * copying, dragging and saving. A change of chat, white edge, long-animation choice or shown
 * picture leads to restart(), which drops the old sticker and starts m_job; the job's signals fill
 * the bar and the preview until finished() takes the result into m_sticker. Saving is possible
 * from then on, while copying waits until m_outlet says it is prepared. Hiding the window cancels
 * the job, and showing it begins a new one.
 */
#include "exporting/exportwindow.h"

#include "codec/pictureformat.h"
#include "document/picturedocument.h"
#include "exporting/allstickersdialog.h"
#include "exporting/stickerjob.h"
#include "exporting/stickerpreview.h"
#include "pictures/pictureoutlet.h"
#include "platform/filedialog.h"
#include "sticker/stickerfacts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace exporting {

namespace {

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

} // namespace

// m_job is built from m_frameBudget and m_outlet from m_dialog. Members are initialised in the
// order the class declares them, so those pairs must keep their order in the header.
ExportWindow::ExportWindow(document::PictureDocument *document, QWidget *parent)
    : QDialog(parent)
    , m_document(document)
    , m_targets(new QListWidget(this))
    , m_preview(new StickerPreview(this))
    , m_facts(new QLabel(this))
    , m_longLabel(new QLabel(QStringLiteral("动画比这个聊天允许的长:"), this))
    , m_long(new QComboBox(this))
    , m_whiteEdge(new QCheckBox(QStringLiteral("白边"), this))
    , m_progress(new QProgressBar(this))
    , m_cancel(button(QStringLiteral("取消"), "cancelButton", this))
    , m_copy(button(QStringLiteral("复制"), "copyButton", this))
    , m_save(button(QStringLiteral("保存…"), "saveButton", this))
    , m_frameBudget(std::make_shared<sticker::FrameBudget>(sticker::StickerSearch::HeldAtOnceBytes))
    , m_job(new StickerJob(m_frameBudget, this))
    , m_dialog(new platform::FileDialog(
          { QStringLiteral("exportDialog"), QStringLiteral("保存表情"), QStringLiteral("表情"),
            QStringLiteral("表情文件"), sticker::filePatterns(), QStringLiteral("gif") },
          this))
    , m_outlet(new pictures::PictureOutlet(
          m_dialog, { QStringLiteral("导出表情"), QStringLiteral("表情") }, this))
{
    setObjectName(QStringLiteral("exportWindow"));
    setWindowTitle(QStringLiteral("导出表情"));
    m_targets->setObjectName(QStringLiteral("targetList"));
    for (const sticker::Target &target : sticker::targets())
        m_targets->addItem(target.name);
    // A name in Latin letters alone is set in a face shorter than the Chinese one: every row is
    // as tall as the first, which has Chinese in it.
    m_targets->setUniformItemSizes(true);
    // Selected before currentRowChanged is connected, so building the window starts no search; the
    // first one comes from showEvent().
    m_targets->setCurrentRow(0);
    m_targets->setFixedWidth(150);
    m_preview->setObjectName(QStringLiteral("preview"));
    // Called when a drag begins, so it gives what the outlet holds then, not what it held at
    // construction.
    m_preview->setDragData([this] { return offers(); });
    m_facts->setObjectName(QStringLiteral("facts"));
    m_facts->setWordWrap(true);
    m_long->setObjectName(QStringLiteral("longChoice"));
    m_long->addItems({ QStringLiteral("加快播放"), QStringLiteral("只取开头") });
    m_progress->setObjectName(QStringLiteral("progress"));
    m_whiteEdge->setObjectName(QStringLiteral("whiteEdgeBox"));
    m_whiteEdge->setToolTip(
        QStringLiteral("在贴纸的轮廓外描一圈白边,深色和浅色的聊天背景上都看得清"));
    auto *close = button(QStringLiteral("关闭"), "closeButton", this);
    auto *all = button(QStringLiteral("全部导出…"), "exportAllButton", this);

    auto *longRow = new QHBoxLayout;
    longRow->addWidget(m_longLabel);
    longRow->addWidget(m_long, 1);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addStretch(1);
    for (QPushButton *each : { m_copy, m_save, close })
        buttons->addWidget(each);
    auto *side = new QVBoxLayout;
    side->addWidget(m_preview, 1);
    side->addWidget(m_facts);
    side->addWidget(m_whiteEdge);
    side->addLayout(longRow);
    side->addLayout(progressRow);
    auto *top = new QHBoxLayout;
    top->addWidget(m_targets);
    top->addLayout(side, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // The first two appear when finished() learns that the animation was too long, the other two
    // while restart() has a search going.
    for (QWidget *hidden : { static_cast<QWidget *>(m_longLabel), static_cast<QWidget *>(m_long),
                             static_cast<QWidget *>(m_progress), static_cast<QWidget *>(m_cancel) })
        hidden->hide();
    m_copy->setEnabled(false);
    m_save->setEnabled(false);

    // The box is set first because restart() reads it through target(). Its signal is blocked
    // meanwhile, so a new row starts one search and not two.
    connect(m_targets, &QListWidget::currentRowChanged, this, [this] {
        adviseWhiteEdge();
        restart();
    });
    connect(m_whiteEdge, &QCheckBox::toggled, this, &ExportWindow::restart);
    connect(m_long, &QComboBox::currentIndexChanged, this, &ExportWindow::restart);
    // A cancelled job sends no finished(), so the bar and the button have to be put away here.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_job->cancel();
        m_progress->hide();
        m_cancel->hide();
        m_facts->setText(QStringLiteral("已取消。"));
    });
    connect(m_copy, &QPushButton::clicked, this,
            [this] { m_outlet->copy(m_sticker.bytes, stem()); });
    // The suffix follows the format the finished sticker really has, not one assumed from the
    // chat.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_outlet->save(m_sticker.bytes,
                       stem() + QLatin1Char('.')
                           + codec::PictureFormat::of(m_sticker.format).suffix,
                       m_document->pictureFile());
    });
    connect(m_outlet, &pictures::PictureOutlet::prepared, this, [this] {
        m_copy->setEnabled(true);
        emit stickerReady();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(all, &QPushButton::clicked, this, &ExportWindow::exportAll);
    // How many encodes a search takes is known only at its end: the bar tells the one under way.
    connect(m_job, &StickerJob::progress, this, [this](int step, int percent) {
        m_progress->setRange(0, 100);
        m_progress->setFormat(QStringLiteral("第 %1 次编码 %p%").arg(step));
        m_progress->setValue(percent);
    });
    // The sticker as it will show comes first, on the checkerboard, while the search goes on.
    connect(m_job, &StickerJob::painted, m_preview, &StickerPreview::setFrames);
    connect(m_job, &StickerJob::finished, this, &ExportWindow::finished);
    // A new caption stops the search; the sticker is made again once its composite shows.
    connect(document, &document::PictureDocument::captionPendingChanged, this,
            [this](bool pending) {
                if (pending)
                    m_job->cancel();
            });
    connect(document, &document::PictureDocument::pictureChanged, this,
            &ExportWindow::adviseWhiteEdge);
    adviseWhiteEdge();
    // A hidden window lets the change pass, since showEvent() makes the sticker from the document
    // as it is by then. While a caption is pending, what is shown is about to be replaced.
    connect(document, &document::PictureDocument::shownChanged, this, [this] {
        if (isVisible() && !m_document->isCaptionPending())
            restart();
    });
}

void ExportWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // hideEvent() has cancelled any earlier search, so a window shown again makes its sticker
    // afresh.
    if (!m_job->isRunning())
        restart();
}

void ExportWindow::hideEvent(QHideEvent *event)
{
    m_job->cancel();
    QDialog::hideEvent(event);
}

// The captions belong to what the cover shows: after an import the picture is alone.
QList<balloon::Caption> ExportWindow::captions() const
{
    return m_document->captions();
}

sticker::LongAnimation ExportWindow::longAnimation() const
{
    // Index 0 is 加快播放, the first item added in the constructor; reordering the items means
    // changing this too.
    return m_long->currentIndex() == 0 ? sticker::LongAnimation::SpeedUp
                                       : sticker::LongAnimation::KeepStart;
}

sticker::Target ExportWindow::target() const
{
    // currentRow() is -1 when nothing is selected, and the first chat then stands in. The white
    // edge is set on a local copy, which leaves the chat's own rules as they were.
    sticker::Target target = sticker::targets()[std::max(0, m_targets->currentRow())];
    target.whiteEdge = m_whiteEdge->isChecked();
    return target;
}

void ExportWindow::adviseWhiteEdge()
{
    // Without the blocker, setChecked() would fire toggled and start a search from here. Callers
    // that want one call restart() themselves.
    const QSignalBlocker quiet(m_whiteEdge);
    m_whiteEdge->setChecked(sticker::targets()[std::max(0, m_targets->currentRow())]
                                .advisedFor(m_document->picture())
                                .whiteEdge);
}

void ExportWindow::restart()
{
    // The old sticker goes before the new search begins, so nothing made under earlier choices can
    // be copied, dragged or saved meanwhile.
    m_sticker = {};
    m_outlet->clear();
    m_copy->setEnabled(false);
    m_save->setEnabled(false);
    m_preview->clear();
    m_facts->setText(QStringLiteral("正在制作表情…"));
    // A range of 0 to 0 makes the bar show plain activity; the first progress report sets it to 0
    // to 100.
    m_progress->setRange(0, 0);
    m_progress->setFormat(QStringLiteral("%p%"));
    m_progress->show();
    m_cancel->show();
    // A search still running is stopped by this start, and its late reports are dropped by their
    // number, so restart() needs no cancel() first.
    m_job->start(m_document->picture(), captions(), target(), longAnimation());
}

void ExportWindow::finished(const sticker::Sticker &made)
{
    // Stored before showFacts(), which reads m_sticker, and stored on failure too, so the facts
    // can tell why there is no sticker.
    m_sticker = made;
    m_progress->hide();
    m_cancel->hide();
    m_longLabel->setVisible(made.tooLong);
    m_long->setVisible(made.tooLong);
    showFacts();
    // Nothing will be prepared for a failed search, so stickerReady() is sent at once. After a
    // success it waits for the outlet's prepared signal.
    if (!made.ok) {
        emit stickerReady();
        return;
    }
    m_preview->setFrames(made.shown);
    m_save->setEnabled(true);
    m_outlet->prepare(made.bytes, stem());
}

void ExportWindow::showFacts()
{
    m_facts->setText(sticker::factsOf(m_sticker, longAnimation()));
}

// Every chat's sticker into a folder the user picks, named as a save names each.
void ExportWindow::exportAll()
{
    const std::optional<QString> folder = m_dialog->choose(platform::FileDialog::Folder);
    if (!folder)
        return;
    // Made once and reused. It gets the same budget as m_job, so the frames of both count against
    // one limit.
    if (!m_all)
        m_all = new AllStickersDialog(m_frameBudget, this);
    const QString file = m_document->pictureFile();
    m_all->start(m_document->picture(), captions(), longAnimation(), *folder,
                 file.isEmpty() ? QStringLiteral("表情") : QFileInfo(file).completeBaseName());
    m_all->show();
    m_all->raise();
}

QMimeData *ExportWindow::offers() const
{
    return m_outlet->offers();
}

QString ExportWindow::stem() const
{
    // completeBaseName() cuts only the last suffix: cat.v2.gif gives cat.v2, then a hyphen and the
    // chat's fileTag. A picture without a file is called 表情.
    const QString file = m_document->pictureFile();
    return (file.isEmpty() ? QStringLiteral("表情") : QFileInfo(file).completeBaseName())
        + QLatin1Char('-') + target().fileTag;
}

} // namespace exporting
