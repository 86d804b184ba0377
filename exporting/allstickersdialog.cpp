/*
 * Shows one row of text per sticker target and keeps it in step with an AllStickers job, whose
 * signals name the row they concern. start() resets the rows and then hands the job its input; the
 * one button cancels while the job runs and closes the dialog otherwise. Rows stand in the order
 * of sticker::targets(), so line() finds both the item and its name by a single index.
 */
#include "exporting/allstickersdialog.h"

#include "exporting/allstickers.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace exporting {

AllStickersDialog::AllStickersDialog(std::shared_ptr<sticker::FrameBudget> budget, QWidget *parent)
    : QDialog(parent)
    , m_job(new AllStickers(std::move(budget), this))
    , m_lines(new QListWidget(this))
    , m_button(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("exportAllDialog"));
    setWindowTitle(QStringLiteral("全部导出"));
    m_lines->setObjectName(QStringLiteral("chatLines"));
    m_lines->setWordWrap(true);
    m_lines->setMinimumWidth(520);
    m_button->setObjectName(QStringLiteral("cancelAllButton"));
    for (const sticker::Target &target : sticker::targets())
        m_lines->addItem(QStringLiteral("%1:等待").arg(target.name));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lines, 1);
    layout->addLayout(buttons);

    connect(m_job, &AllStickers::chatStarted, this,
            [this](int row) { line(row, QStringLiteral("正在制作…")); });
    connect(m_job, &AllStickers::chatDone, this, [this](int row, bool, const QString &facts) {
        m_ended[row] = true;
        line(row, facts);
    });
    connect(m_job, &AllStickers::finished, this, [this] {
        m_button->setText(QStringLiteral("关闭"));
        emit finished();
    });
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!m_job->isRunning()) {
            close();
            return;
        }
        m_job->cancel();
        // Rows that have ended keep their facts: with rows 0 and 1 of four done, 2 and 3 turn to
        // 已取消.
        for (int row = 0; row < m_lines->count(); ++row)
            if (!m_ended[row])
                line(row, QStringLiteral("已取消"));
        m_button->setText(QStringLiteral("关闭"));
        emit finished();
    });
}

void AllStickersDialog::start(const QByteArray &picture, const QList<balloon::Caption> &captions,
                              sticker::LongAnimation longAnimation, const QString &folder,
                              const QString &stem)
{
    // Sized before the job starts, because chatDone and the button index it by row.
    m_ended = QList<bool>(m_lines->count(), false);
    for (int row = 0; row < m_lines->count(); ++row)
        line(row, QStringLiteral("等待"));
    m_button->setText(QStringLiteral("取消"));
    m_job->start(picture, captions, longAnimation, folder, stem);
}

void AllStickersDialog::hideEvent(QHideEvent *event)
{
    // Only a job still running is stopped and announced here; one that ended by itself has already
    // sent finished() through its own signal.
    if (m_job->isRunning()) {
        m_job->cancel();
        emit finished();
    }
    QDialog::hideEvent(event);
}

void AllStickersDialog::line(int row, const QString &text)
{
    m_lines->item(row)->setText(QStringLiteral("%1:%2").arg(sticker::targets()[row].name, text));
}

} // namespace exporting
