#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

// Answers modal message boxes while a test runs the code that opens them: records each box's
// title, text and icon, runs an optional check while the box is up, then accepts it (OK or Yes).
class MessageBoxWatcher : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    explicit MessageBoxWatcher(std::function<void(QMessageBox *)> whileShown = {})
        : m_whileShown(std::move(whileShown))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::poll);
        m_timer.start();
    }

    const QList<Seen> &seen() const { return m_seen; }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answered)
            return;
        m_answered = box;
        m_seen << Seen { box->windowTitle(), box->text(), box->icon(), box->standardButtons() };
        if (m_whileShown)
            m_whileShown(box);
        QAbstractButton *accept = box->button(QMessageBox::Ok);
        (accept ? accept : box->button(QMessageBox::Yes))->click();
    }

    std::function<void(QMessageBox *)> m_whileShown;
    QTimer m_timer;
    QList<Seen> m_seen;
    QMessageBox *m_answered = nullptr;
};
