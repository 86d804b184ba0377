#pragma once

#include "balloon/caption.h"
#include "sticker/stickersearch.h"

#include <QDialog>
#include <memory>
#include <optional>

class QListWidget;
class QPushButton;

namespace exporting {

class AllStickers;

// 全部导出: a line for every chat, saying what is being made and then what was written or why
// nothing was; 取消 stops every search, and becomes 关闭 once all are done. The searches' painted
// frames share the budget.
class AllStickersDialog : public QDialog
{
    Q_OBJECT
public:
    AllStickersDialog(std::shared_ptr<sticker::FrameBudget> budget, QWidget *parent);

    void start(const QByteArray &picture, const QList<balloon::Caption> &captions,
               sticker::LongAnimation longAnimation, const QString &folder, const QString &stem);

signals:
    // Every chat's search ended, or they were stopped.
    void finished();

protected:
    // A closed dialog makes nothing.
    void hideEvent(QHideEvent *event) override;

private:
    void line(int row, const QString &text);

    AllStickers *m_job;
    QListWidget *m_lines;
    QPushButton *m_button;
    QList<bool> m_ended; // a row's chat is done with
};

} // namespace exporting
