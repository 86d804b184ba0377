#pragma once

#include "caption/captioncomposer.h"
#include "platform/xconnection.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// What the tests need to know of the desktop they run on, and the pointer moved as a user would.
class Desktop
{
public:
    // Rootless Xwayland, the X server of a Wayland session: its root window holds no pixels.
    static bool isRootlessXwayland() { return platform::XConnection().isRootless(); }

    // Where a point of a widget lies on the screen, as the X server has it: the X window manager
    // of a Wayland compositor places windows without telling Qt, so mapToGlobal() can be off.
    static QPoint screenPoint(const QWidget *widget, QPoint at)
    {
        const QWidget *top = widget->window();
        const qreal ratio = top->devicePixelRatioF();
        const platform::XConnection x;
        const std::optional<QPoint> onRoot
            = x.translate(uint32_t(top->windowHandle()->winId()), x.root(),
                          (QPointF(widget->mapTo(top, at)) * ratio).toPoint());
        return onRoot ? (QPointF(*onRoot) / ratio).toPoint() : widget->mapToGlobal(at);
    }

    // A Wayland compositor's X window manager moves a new window once more after showing it:
    // waits until the window has kept its place for a moment.
    [[nodiscard]] static bool waitUntilPlaced(const QWidget *window)
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !isRootlessXwayland())
            return true;
        QPoint last = screenPoint(window, {});
        QElapsedTimer still;
        still.start();
        return QTest::qWaitFor(
            [&] {
                const QPoint now = screenPoint(window, {});
                if (now != last)
                    last = now, still.restart();
                return still.elapsed() >= 300;
            },
            5000);
    }

    // Puts the pointer on a screen point for the composer's next add-caption. Rootless Xwayland
    // under a seatless compositor crashes when a client moves the pointer, so there the composer
    // is told where the pointer is.
    static void movePointer(caption::CaptionComposer *composer, QPoint global)
    {
        if (isRootlessXwayland()) {
            composer->setPointerReader([global] { return global; });
            return;
        }
        QCursor::setPos(global);
        QTRY_COMPARE_WITH_TIMEOUT(QCursor::pos(), global, 5000);
    }

    // Puts the pointer on a point of a widget. On rootless Xwayland the composer is told where
    // that point is on the screen when it asks, as a real pointer over the window would be: the
    // compositor may move the window meanwhile.
    static void movePointer(caption::CaptionComposer *composer, const QWidget *widget, QPoint at)
    {
        if (isRootlessXwayland()) {
            composer->setPointerReader([widget, at] { return screenPoint(widget, at); });
            return;
        }
        movePointer(composer, screenPoint(widget, at));
    }
};
