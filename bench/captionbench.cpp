/*
 * Measures how long a caption takes from press to painted composite, in the editor and in a floor
 * of plain Qt widgets doing the same steps, and what captions cost in memory and processor time.
 * Both scenes run their press through timed(), which spins an event loop until a PaintWait reports
 * the cover painted. captionLatencyRows() presses the two in turn, idle and under load, and
 * latencyRows() makes a median and a 95th percentile row from each pair of lists.
 * steadyStateRows() uses the editor alone, with counts that build on each other. Windows must be
 * placed before the first press.
 */
#include "captionbench.h"

#include "caption/captioncomposer.h"
#include "composite/compositejob.h"
#include "pictures/picturebox.h"
#include "platform/paintwait.h"
#include "platform/screencapture.h"
#include "platform/xconnection.h"
#include "shell/editor.h"
#include "support/cpuload.h"
#include "support/desktop.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

namespace {

// Shared by both scenes, so press i lands on the same spot of the editor's cover and of the
// floor's.
const QPoint pressPoints[] = { { 200, 120 }, { 250, 160 }, { 180, 90 }, { 280, 140 } };

// Runs the event loop until done() is called, or five seconds have passed; the time taken in ms.
template<typename Start> double timed(Start start)
{
    // start receives the callback that stops the clock and returns at once; the work goes on in
    // this loop. If the callback never comes, end is still 0 and the press counts as 5000 ms, so a
    // lost one shows up as slow.
    QEventLoop loop;
    qint64 end = 0;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    const qint64 begin = monotonicNs();
    start([&] {
        end = monotonicNs();
        loop.quit();
    });
    loop.exec();
    return end ? double(end - begin) / 1e6 : 5000.0;
}

// The editor's side of the comparison. m_editor is declared before m_window because the reference
// is taken from it.
class EditorScene
{
public:
    EditorScene()
        : m_window(m_editor.window())
    {
        m_window.show();
        if (!QTest::qWaitForWindowExposed(&m_window))
            std::fprintf(stderr, "the editor window was not shown\n");
        m_cover = m_window.findChild<pictures::PictureBox *>(QStringLiteral("图片框2"));
        m_composer = m_window.findChild<caption::CaptionComposer *>();
    }

    // A press that replaces the newest caption; with Shift, one that adds another.
    double caption(int i, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = pressPoints[i % 4];
        // Outside timed(), so moving the pointer is not counted.
        Desktop::movePointer(m_composer, m_cover, at);
        // Only this press's own connection goes: the window's views listen to the document too.
        auto connection = std::make_shared<QMetaObject::Connection>();
        // The slot has to disconnect itself, but its handle exists only once connect() has
        // returned. The shared pointer gives the lambda a place where the handle will be by the
        // time the signal comes. Without the disconnection, slots of earlier presses would run
        // again at each new composite.
        return timed([&](auto done) {
            *connection
                = QObject::connect(&m_editor.document(), &document::PictureDocument::compositeShown,
                                   m_cover, [this, done, connection] {
                                       QObject::disconnect(*connection);
                                       new platform::PaintWait({ m_cover }, 1000, done, m_cover);
                                   });
            // A click: a press on an earlier caption waits for the release (it may drag).
            QTest::mouseClick(m_cover, Qt::LeftButton, modifiers, at);
        });
    }

    // The captions that follow take this style; the bottom text is a text across the picture's
    // lower third.
    void setStyle(balloon::CaptionStyle style) { m_composer->setStyle(style); }

    const QWidget &window() const { return m_window; }
    qsizetype compositeBytes()
    {
        // Counts as 0 bytes when the document has no composite.
        return m_editor.document().probe().composite.value_or(QByteArray()).size();
    }

private:
    shell::Editor m_editor;
    shell::MainWindow &m_window;
    pictures::PictureBox *m_cover;
    caption::CaptionComposer *m_composer;
};

// The same work with plain widgets: hide a cover, pop a window up, wait for the screen, read
// it on a thread until it shows the pop-up, encode a JPEG, show it in the cover and hide the
// pop-up. The screen is read until the pop-up's part of the area shows the pop-up's own pixels
// (at once without a compositing manager); where the screen cannot be read (rootless Xwayland),
// the window is read once.
QImage readUntilShown(const platform::CaptureScene &scene)
{
    const platform::XConnection x;
    const QDeadlineTimer deadline(caption::CaptionComposer::MaxScreenWaitMs);
    // The screen, the area and the pop-up are all brought to the root window's coordinates, as
    // each is known in a window of its own. An area at (8, 208) in a window at (450, 50) starts at
    // (458, 258) on the root.
    const QPoint onRoot
        = x.translate(scene.window, x.root(), scene.area.topLeft()).value_or(QPoint());
    const QRect area(onRoot, scene.area.size());
    const QPoint popupAt = x.translate(scene.overlay, x.root(), QPoint()).value_or(QPoint());
    const QImage popup
        = x.read(scene.overlay, QRect(QPoint(), x.shape(scene.overlay).boundingRect().size()));
    // The pop-up may hang over the edge of the area, and only the shared part can be compared. If
    // they share nothing, the loops below do not run, shown stays true and the first read is
    // returned.
    const QRect overlap = QRect(popupAt, popup.size()) & area;
    for (;;) {
        const QImage screen = x.read(x.root(), area);
        if (screen.isNull())
            return x.read(scene.window, scene.area);
        bool shown = true;
        for (int y = overlap.top(); shown && y <= overlap.bottom(); ++y) {
            const auto *s = reinterpret_cast<const QRgb *>(screen.constScanLine(y - area.top()));
            const auto *p = reinterpret_cast<const QRgb *>(popup.constScanLine(y - popupAt.y()));
            // Each image is indexed from its own top left corner. The mask drops the top byte,
            // which holds no colour and may differ between the screen and the pop-up. The first
            // differing pixel ends both loops, so a read made too early is cheap to reject.
            for (int px = overlap.left(); shown && px <= overlap.right(); ++px)
                shown = ((s[px - area.left()] ^ p[px - popupAt.x()]) & 0x00ffffffu) == 0;
        }
        // At the deadline the latest read is taken as it is, so the floor still gets a picture to
        // encode.
        if (shown || deadline.hasExpired())
            return screen;
        // Leaves the server and the compositing manager time to draw between reads, at the price
        // of noticing the pop-up up to about 4 ms late.
        QThread::msleep(4);
    }
}

// The floor's side: labels in place of the editor's boxes and balloon. The cover is a child of the
// picture and lies exactly over it, so hiding it bares the picture for the screen to be read.
class FloorScene
{
public:
    FloorScene()
    {
        // Sized to the picture with a margin of 8: 8 + 336 + 8 is 352 wide, and 208 + 200 + 8 is
        // 416 high.
        m_host.setGeometry(450, 50, 352, 416);
        m_picture = new QLabel(&m_host);
        m_picture->setGeometry(8, 208, 336, 200);
        m_picture->setPixmap(QPixmap(QStringLiteral(":/assets/sample.bmp")));
        m_cover = new QLabel(m_picture);
        m_cover->setGeometry(0, 0, 336, 200);
        m_cover->setPixmap(QPixmap(QStringLiteral(":/assets/sample.bmp")));
        m_popup.setWindowFlags(Qt::ToolTip);
        m_popup.setText(QStringLiteral("欢迎访问 - 墨蝉工作室\n网站地址: www.mochan-studio.cn"));
        m_host.show();
        if (!QTest::qWaitForWindowExposed(&m_host))
            std::fprintf(stderr, "the floor window was not shown\n");
    }

    double caption(int i)
    {
        const QPoint at = Desktop::screenPoint(m_cover, pressPoints[i % 4]);
        return timed([&](auto done) {
            m_cover->hide();
            m_popup.adjustSize();
            m_popup.move(at);
            m_popup.show();
            // The screen is not read before both the bared picture and the pop-up have been
            // painted; otherwise the cover could still be in the capture.
            new platform::PaintWait(
                { m_picture, &m_popup }, 500,
                [this, done] {
                    const platform::CaptureScene scene = platform::sceneOf(m_picture, &m_popup);
                    // Reading and encoding leave the GUI thread free, as a wait for the screen
                    // would block its painting.
                    QThread *worker = QThread::create([this, scene, done] {
                        QByteArray jpeg;
                        QBuffer buffer(&jpeg);
                        buffer.open(QIODevice::WriteOnly);
                        readUntilShown(scene).save(&buffer, "JPG", 95);
                        // Widgets may only be touched in the GUI thread, so the finished JPEG is
                        // sent back to the cover's thread. The cover is shown before the pop-up
                        // goes, and the clock stops once the cover is painted.
                        QMetaObject::invokeMethod(m_cover, [this, jpeg, done] {
                            m_cover->setPixmap(QPixmap::fromImage(QImage::fromData(jpeg)));
                            m_cover->show();
                            m_popup.hide();
                            new platform::PaintWait({ m_cover }, 1000, done, m_cover);
                        });
                    });
                    // Nothing else owns the thread object, so it deletes itself when its work is
                    // over.
                    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
                    worker->start();
                },
                &m_host);
        });
    }

    const QWidget *window() const { return &m_host; }

private:
    QWidget m_host;
    QLabel *m_picture;
    QLabel *m_cover;
    QLabel m_popup;
};

QList<Row> latencyRows(const QString &what, const QList<double> &editorMs,
                       const QList<double> &floorMs)
{
    return { Row { what + QStringLiteral(", median"), percentile(editorMs, 0.5),
                   percentile(floorMs, 0.5), QStringLiteral("ms") },
             Row { what + QStringLiteral(", 95th percentile"), percentile(editorMs, 0.95),
                   percentile(floorMs, 0.95), QStringLiteral("ms") } };
}

// The second field of statm is the resident size in pages: 25600 pages of 4096 bytes make 100 MiB.
// A file that cannot be opened or parsed gives 0.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// User and system time of the whole process, worker threads included. Callers take the difference
// of two readings, as the sum runs from the start of the process.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

QList<Row> captionLatencyRows(int runs, bool withLoad)
{
    EditorScene editor;
    FloorScene floor;
    if (!Desktop::waitUntilPlaced(&editor.window()) || !Desktop::waitUntilPlaced(floor.window()))
        std::fprintf(stderr, "a window did not settle\n");
    QList<Row> rows;
    for (bool loaded : { false, true }) {
        if (loaded && !withLoad)
            break;
        // Made only for the loaded pass and destroyed at the end of it, so the rows further down
        // are measured without it.
        std::optional<CpuLoad> load;
        if (loaded)
            load.emplace();
        QList<double> editorMs, floorMs;
        // Editor and floor alternate press by press, so a slow spell of the machine falls on both.
        for (int i = 0; i < runs; ++i) {
            editorMs << editor.caption(i);
            floorMs << floor.caption(i);
        }
        const QString when = loaded ? QStringLiteral("all cores busy") : QStringLiteral("idle");
        rows << latencyRows(
            QStringLiteral("add-caption, press to composite on screen, %1").arg(when), editorMs,
            floorMs);
    }
    // Idle: a bottom text in place of the balloon, and a balloon over a bottom text and an
    // earlier balloon, each beside the same floor.
    for (const bool several : { false, true }) {
        // A new editor for each case, so that no caption of the former one is left in the picture.
        EditorScene styled;
        if (!Desktop::waitUntilPlaced(&styled.window()))
            std::fprintf(stderr, "a window did not settle\n");
        if (several) {
            // Two captions to keep and a third on top. The timed presses come without Shift and
            // replace the newest, so there are two captions under the balloon at each press,
            // however many runs there are.
            styled.setStyle(balloon::CaptionStyle::BottomText);
            styled.caption(0);
            styled.setStyle(balloon::CaptionStyle::Balloon);
            styled.caption(1, Qt::ShiftModifier);
            styled.caption(2, Qt::ShiftModifier);
        } else {
            styled.setStyle(balloon::CaptionStyle::BottomText);
        }
        QList<double> editorMs, floorMs;
        for (int i = 0; i < runs; ++i) {
            editorMs << styled.caption(i);
            floorMs << floor.caption(i);
        }
        rows << latencyRows(several
                                ? QStringLiteral("a balloon over two captions kept, idle")
                                : QStringLiteral("底部文字, press to composite on screen, idle"),
                            editorMs, floorMs);
    }
    return rows;
}

QList<Row> steadyStateRows()
{
    EditorScene editor;
    QList<Row> rows;
    // Read after the editor is up, so that its start does not count towards the captions.
    const double cpuBefore = cpuSeconds();
    int done = 0;
    // done is not reset: the targets are totals, reached with 10, 90 and 900 further captions, and
    // memory is read at each. The processor time is divided by all 1000, so 12 seconds would be 12
    // ms a caption.
    for (int target : { 10, 100, 1000 }) {
        for (; done < target; ++done)
            editor.caption(done);
        // These rows have no counterpart among the plain widgets; a floor of 0 is printed as a
        // dash.
        rows << Row { QStringLiteral("resident memory after %1 captions").arg(target),
                      residentMiB(), 0, QStringLiteral("MiB") };
    }
    rows << Row { QStringLiteral("CPU time per caption (all threads)"),
                  (cpuSeconds() - cpuBefore) * 1000.0 / done, 0, QStringLiteral("ms") }
         << Row { QStringLiteral("saved composite, JPEG quality %1")
                      .arg(composite::CompositeJob::JpegQuality),
                  double(editor.compositeBytes()), 0, QStringLiteral("bytes") };
    return rows;
}

} // namespace bench
