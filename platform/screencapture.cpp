#include "platform/screencapture.h"

#include "platform/windowsystem.h"
#include "platform/xconnection.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Compositing managers may shade the screen around a pop-up: that band is not compared.
constexpr int ShadeMargin = 16;
// About a quarter of a compositor's frame.
constexpr int ReadAgainMs = 4;

// The area as the windows themselves hold it: the window's own pixels with the overlay's own
// laid over them through its shape.
struct WindowsView
{
    QImage image; // the whole area; drawn, or black, off the screen
    QPoint areaOnRoot;
    QRect onScreen; // the part of the area on the screen, in area coordinates
    QRegion compared; // where the screen must match the image, in area coordinates
    QRegion foreground; // windows over the area, in area coordinates
    QRegion covered; // other programs' windows over the area, which only the screen shows
};

// Lays the overlay's own pixels, as the server holds them, over the view through its shape;
// false if they cannot be read.
bool readOverlay(const XConnection &x, const CaptureScene &scene, WindowsView &view,
                 QPainter &painter)
{
    const std::optional<QPoint> overlayAt = x.translate(scene.overlay, scene.window, {});
    if (!overlayAt)
        return false;
    const QPoint offset = *overlayAt - scene.area.topLeft();
    const QRegion wholeShape = x.shape(scene.overlay).translated(offset);
    view.foreground += wholeShape & QRect(QPoint(), scene.area.size());
    const QRegion shape = wholeShape & view.onScreen;
    if (shape.isEmpty())
        return true;
    const QRect bounds = shape.boundingRect();
    const QImage overlay = x.read(scene.overlay, bounds.translated(-offset));
    if (overlay.isNull())
        return false;
    painter.setClipRegion(shape);
    painter.drawImage(bounds.topLeft(), overlay);
    view.compared
        -= QRegion(bounds.adjusted(-ShadeMargin, -ShadeMargin, ShadeMargin, ShadeMargin)) - shape;
    return true;
}

// Where the overlay lies in the area, in area coordinates.
QRegion overlayIn(const CaptureScene &scene)
{
    return scene.overlayShape.translated(scene.overlayOffset) & QRect(QPoint(), scene.area.size());
}

std::optional<WindowsView> readWindows(const XConnection &x, const CaptureScene &scene,
                                       const QRegion &coveredOnRoot)
{
    const std::optional<QPoint> origin = x.translate(scene.window, x.root(), scene.area.topLeft());
    if (!origin)
        return std::nullopt;
    WindowsView view { QImage(scene.area.size(), QImage::Format_RGB32), *origin, {}, {}, {}, {} };
    if (scene.rendered.isNull())
        view.image.fill(Qt::black);
    else
        QPainter(&view.image).drawImage(0, 0, scene.rendered);
    // The server reads only what lies on the screen.
    view.onScreen = (QRect(*origin, scene.area.size()) & x.screenRect()).translated(-*origin);
    if (view.onScreen.isEmpty())
        return view;
    QPainter painter(&view.image);
    if (!scene.renderedStandsForWindow) {
        const QImage own = x.read(scene.window, view.onScreen.translated(scene.area.topLeft()));
        if (own.isNull())
            return std::nullopt;
        painter.drawImage(view.onScreen.topLeft(), own);
    }
    // Other windows over the area show on the screen and in the capture, but not in the
    // window's own pixels.
    const QRegion covered = coveredOnRoot.translated(-*origin) & view.onScreen;
    view.compared = QRegion(view.onScreen) - covered;
    view.foreground = covered;
    view.covered = covered;

    if (scene.overlay && scene.overlayDrawn.isNull()) {
        // An overlay hidden since (a later capture has shown its picture) is not on screen.
        if (!readOverlay(x, scene, view, painter) && x.isViewable(scene.overlay))
            return std::nullopt;
    } else if (scene.overlay) {
        // The overlay is laid over from its drawing afterwards; the screen is not compared
        // there, nor in the band where a compositing manager may shade around it.
        const QRegion overlay = overlayIn(scene);
        view.foreground += overlay;
        view.compared -= QRegion(
            overlay.boundingRect().adjusted(-ShadeMargin, -ShadeMargin, ShadeMargin, ShadeMargin));
    }
    return view;
}

// Where windows lie over the area, the overlay's shape among them, in area coordinates.
QRegion foregroundOf(const XConnection &x, const CaptureScene &scene, QPoint areaOnRoot)
{
    const QRect area(QPoint(), scene.area.size());
    QRegion foreground = x.windowsAbove(scene.window, scene.overlay).translated(-areaOnRoot) & area;
    if (scene.overlay) {
        if (const std::optional<QPoint> at = x.translate(scene.overlay, scene.window, {}))
            foreground += x.shape(scene.overlay).translated(*at - scene.area.topLeft()) & area;
    }
    return foreground;
}

// Without a compositing manager the windows draw into the screen itself: one read of it is what
// they show. Nothing when the screen cannot be read.
std::optional<CapturedArea> readScreen(const XConnection &x, const CaptureScene &scene)
{
    const std::optional<QPoint> origin = x.translate(scene.window, x.root(), scene.area.topLeft());
    if (!origin)
        return std::nullopt;
    const QRect onScreen = QRect(*origin, scene.area.size()) & x.screenRect();
    const QImage screen = x.read(x.root(), onScreen);
    if (screen.isNull() && !onScreen.isEmpty())
        return std::nullopt;
    CapturedArea captured;
    if (onScreen.size() == scene.area.size()) {
        captured.image = screen;
    } else {
        captured.image = QImage(scene.area.size(), QImage::Format_RGB32);
        captured.image.fill(Qt::black);
        QPainter painter(&captured.image);
        if (!scene.rendered.isNull())
            painter.drawImage(0, 0, scene.rendered);
        painter.drawImage(onScreen.topLeft() - *origin, screen);
    }
    if (scene.wantsForeground)
        captured.foreground = foregroundOf(x, scene, *origin);
    return captured;
}

bool sameColours(const QImage &a, const QImage &b, const QRegion &where)
{
    for (const QRect &rect : where) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            const auto *p = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const auto *q = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = rect.left(); x <= rect.right(); ++x)
                if ((p[x] ^ q[x]) & 0x00ffffffu)
                    return false;
        }
    }
    return true;
}

// The area as the screen shows it, or as the windows hold it.
CapturedArea readScene(const XConnection &x, const CaptureScene &scene, int maxWaitMs)
{
    if (!x.isConnected() || scene.area.isEmpty())
        return {};
    const QDeadlineTimer deadline(maxWaitMs);
    if (!x.hasCompositingManager()) {
        if (std::optional<CapturedArea> read = readScreen(x, scene))
            return *read;
    }
    // The windows' own pixels are exact at once; only the screen lags behind them.
    const std::optional<WindowsView> view
        = readWindows(x, scene, x.windowsAbove(scene.window, scene.overlay));
    if (!view)
        return {};
    if (view->onScreen.isEmpty())
        return { view->image, view->foreground };
    for (;;) {
        const QImage screen = x.read(x.root(), view->onScreen.translated(view->areaOnRoot));
        // Rootless Xwayland keeps no screen image: the windows' own pixels are what it shows.
        if (screen.isNull())
            return { view->image, view->foreground };
        QImage shown = view->image;
        QPainter(&shown).drawImage(view->onScreen.topLeft(), screen);
        if (sameColours(shown, view->image, view->compared))
            return { shown, view->foreground };
        // A compositing manager that has not caught up by now is far behind the windows it
        // shows; what they hold is what the screen will show, and other programs' windows over
        // the area are as the screen shows them last.
        if (deadline.hasExpired()) {
            QImage held = view->image;
            QPainter painter(&held);
            painter.setClipRegion(view->covered);
            painter.drawImage(0, 0, shown);
            painter.end();
            return { held, view->foreground };
        }
        QThread::msleep(ReadAgainMs);
    }
}

// The overlay as drawn, through its shape, where the scene says it lies.
void layOverlay(const CaptureScene &scene, CapturedArea &captured)
{
    if (captured.image.isNull() || scene.overlayDrawn.isNull())
        return;
    QPainter painter(&captured.image);
    painter.setClipRegion(overlayIn(scene));
    painter.drawImage(scene.overlayOffset, scene.overlayDrawn);
    if (scene.wantsForeground)
        captured.foreground += overlayIn(scene);
}

} // namespace

bool canReadScreen()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void syncWithWindowSystem()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t *c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

QRect shownOnScreen(const QWidget *widget)
{
    const QRect byQt(widget->mapToGlobal(QPoint()), widget->size());
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const QWidget *top = widget->window();
    if (!x11 || !x11->connection() || !top->windowHandle())
        return byQt;
    xcb_connection_t *c = x11->connection();
    const qreal ratio = top->devicePixelRatioF();
    const QPoint inTop = (QPointF(widget->mapTo(top, QPoint())) * ratio).toPoint();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        c,
        xcb_translate_coordinates(c, xcb_window_t(top->windowHandle()->winId()), root,
                                  int16_t(inTop.x()), int16_t(inTop.y())),
        nullptr);
    if (!reply)
        return byQt;
    const QPoint onRoot(reply->dst_x, reply->dst_y);
    std::free(reply);
    return QRect((QPointF(onRoot) / ratio).toPoint(), widget->size());
}

CaptureScene sceneOf(QWidget *area, QWidget *overlay)
{
    QWidget *top = area->window();
    const qreal ratio = top->devicePixelRatioF();
    CaptureScene scene;
    // The live native window: Qt may have replaced the first one (winId() can name it still).
    if (QWindow *window = top->windowHandle())
        scene.window = uint32_t(window->winId());
    scene.area = QRect((QPointF(area->mapTo(top, QPoint())) * ratio).toPoint(),
                       (QSizeF(area->size()) * ratio).toSize());
    if (overlay && overlay->isVisible() && overlay->windowHandle()) {
        scene.overlay = uint32_t(overlay->windowHandle()->winId());
        QImage drawn = overlay->grab().toImage();
        drawn.setDevicePixelRatio(1);
        scene.overlayDrawn = drawn.convertToFormat(QImage::Format_RGB32);
        scene.overlayShape = devicePixels(
            overlay->mask().isEmpty() ? QRegion(overlay->rect()) : overlay->mask(), ratio);
        scene.overlayOffset
            = (QPointF(overlay->mapToGlobal(QPoint()) - area->mapToGlobal(QPoint())) * ratio)
                  .toPoint();
    }
    // The same for the program's life; asked once.
    static const bool rootless = XConnection().isRootless();
    const QRect shown(area->mapToGlobal(QPoint()), area->size());
    scene.renderedStandsForWindow = rootless;
    if (rootless || !area->screen()->virtualGeometry().contains(shown))
        scene.rendered = renderAsShown(area, nullptr).image;
    return scene;
}

CapturedArea captureScene(const CaptureScene &scene, int maxWaitMs)
{
    const XConnection x;
    CaptureScene placed = scene;
    // Where the server has the overlay is exact to the device pixel, unless the window has been
    // moved under it since it was placed.
    if (scene.overlay) {
        if (const std::optional<QPoint> at = x.translate(scene.overlay, scene.window, {})) {
            const QPoint offset = *at - scene.area.topLeft();
            if ((offset - scene.overlayOffset).manhattanLength() <= 4)
                placed.overlayOffset = offset;
        }
    }
    CapturedArea captured = readScene(x, placed, maxWaitMs);
    layOverlay(placed, captured);
    return captured;
}

CapturedArea renderAsShown(QWidget *area, QWidget *overlay)
{
    QRegion foreground;
    const qreal ratio = area->devicePixelRatioF();
    QImage image(area->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    area->render(&painter);
    if (overlay && overlay->isVisible()) {
        const QPoint offset = overlay->mapToGlobal(QPoint()) - area->mapToGlobal(QPoint());
        const QRegion shape
            = overlay->mask().isEmpty() ? QRegion(overlay->rect()) : overlay->mask();
        overlay->render(&painter, offset, shape);
        foreground = devicePixels(shape.translated(offset), ratio) & QRect(QPoint(), image.size());
    }
    painter.end();
    image.setDevicePixelRatio(1);
    return { image, foreground };
}

} // namespace platform
