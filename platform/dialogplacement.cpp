#include "platform/dialogplacement.h"

#include "platform/xconnection.h"

#include <QChildEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {

// Where a widget's top-left corner is on the screen, in Qt's logical pixels.
QPoint onScreen(const XConnection *x, QWidget *widget)
{
    if (x && widget->windowHandle()) {
        const qreal ratio = widget->devicePixelRatioF();
        if (const std::optional<QPoint> at
            = x->translate(uint32_t(widget->windowHandle()->winId()), x->root(), {}))
            return (QPointF(*at) / ratio).toPoint();
    }
    return widget->mapToGlobal(QPoint());
}

// Moves the dialog by how far it is off, at its size as shown.
void centre(QWidget *dialog, QWidget *window)
{
    std::optional<XConnection> x;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        x.emplace();
    const XConnection *connection = x && x->isConnected() ? &*x : nullptr;
    const QRect over(onScreen(connection, window), window->size());
    const QPoint now = onScreen(connection, dialog);
    QRect wanted(QPoint(), dialog->size());
    wanted.moveCenter(over.center());
    // Keep the whole frame on the screen.
    const QRect frame = dialog->frameGeometry(), inner = dialog->geometry();
    const QRect room = window->screen()->availableGeometry()
        - QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                   frame.right() - inner.right(), frame.bottom() - inner.bottom());
    wanted.moveLeft(qMax(room.left(), qMin(wanted.left(), room.right() + 1 - wanted.width())));
    wanted.moveTop(qMax(room.top(), qMin(wanted.top(), room.bottom() + 1 - wanted.height())));
    // Where the frame goes, from where the window is to go: an absolute place, so that a
    // second centring while the first is on its way does not move it twice.
    if (wanted.topLeft() != now)
        dialog->move(wanted.topLeft() - (dialog->geometry().topLeft() - dialog->pos()));
}

const char *const centredProperty = "mochan_centred";

class Centring : public QObject
{
public:
    Centring(QWidget *dialog, QWidget *window)
        : QObject(dialog)
        , m_window(window)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            // A question the dialog asks of its own, such as whether to replace a file.
            auto *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && static_cast<QWidget *>(child)->isWindow()
                && !child->property(centredProperty).toBool() && m_window) {
                child->setProperty(centredProperty, true);
                centreOver(static_cast<QWidget *>(child), m_window);
            }
        } else if (event->type() == QEvent::Show) {
            // Once the dialog has its size; a window manager may place it after that, which it
            // tells as a move: the dialog is centred again on its first few moves.
            m_moves = MaxMoves;
            centreLater(static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::Move && m_moves > 0) {
            --m_moves;
            centreLater(static_cast<QWidget *>(watched));
        }
        return false;
    }

private:
    static constexpr int MaxMoves = 4;

    void centreLater(QWidget *dialog)
    {
        QTimer::singleShot(0, dialog, [dialog, window = m_window] {
            if (window && dialog->isVisible())
                centre(dialog, window);
        });
    }

    QPointer<QWidget> m_window;
    int m_moves = 0;
};

} // namespace

void centreOver(QWidget *dialog, QWidget *window)
{
    dialog->installEventFilter(new Centring(dialog, window));
}

} // namespace platform
