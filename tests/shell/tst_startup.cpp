#include "support/files.h"
#include "support/pictures.h"
#include "tools/windowcontrol/windowcontrol.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the real editor as a user would and closes its window the way a window manager does.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void closingTheWindowExitsCleanly_data();
    void closingTheWindowExitsCleanly();
    void startsWithoutImagePlugins();
    void commandLine_data();
    void commandLine();
    void openWith_data();
    void openWith();
};

void tst_Startup::closingTheWindowExitsCleanly_data()
{
    // The scripts' close request comes from a program that quits at once: it must not be lost.
    QTest::addColumn<bool>("fromScript");
    QTest::addColumn<bool>("waylandSession");
    QTest::newRow("window manager") << false << false;
    for (int run = 1; run <= 10; ++run)
        QTest::addRow("script, run %d", run) << true << false;
    // As GNOME and KDE start programs: Qt would take Wayland, where the balloon cannot be
    // placed; the editor goes through Xwayland.
    QTest::newRow("Wayland session") << false << true;
}

void tst_Startup::closingTheWindowExitsCleanly()
{
    QFETCH(bool, fromScript);
    QFETCH(bool, waylandSession);
    QProcess editor;
    if (waylandSession) {
        const QString socket = qEnvironmentVariable("MOCHAN_WAYLAND_DISPLAY");
        if (socket.isEmpty())
            QSKIP("runs on a Wayland session");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        editor.setProcessEnvironment(environment);
    }
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), {});
    QVERIFY(editor.waitForStarted());

    tools::WindowControl windows;
    QVERIFY(windows.isConnected());
    const QString title = QStringLiteral("墨蝉表情编辑器");
    QTRY_VERIFY_WITH_TIMEOUT(windows.findByTitle(title).has_value(), 20000);
    if (fromScript) {
        QProcess xtool;
        xtool.start(QStringLiteral(MOCHAN_XTOOL_PATH), { QStringLiteral("close"), title });
        QVERIFY(xtool.waitForFinished(20000));
        QCOMPARE(xtool.exitCode(), 0);
    } else {
        QVERIFY(windows.requestClose(*windows.findByTitle(title)));
    }

    QVERIFY(editor.waitForFinished(20000));
    // Its own words first, whole (a sanitizer's report is long): they say why it ended otherwise.
    const QString errors = QString::fromLocal8Bit(editor.readAllStandardError());
    if (!errors.isEmpty())
        qWarning().noquote() << errors;
    QVERIFY2(errors.isEmpty(), "the editor wrote to its standard error");
    QCOMPARE(QString::fromLocal8Bit(editor.readAllStandardOutput()), QString());
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
}

// The window is up, its icon given, before any picture but the program's own is read: Qt's image
// plugins, and the libraries they bring, load when an imported picture needs them.
void tst_Startup::startsWithoutImagePlugins()
{
    QProcess editor;
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), {});
    QVERIFY(editor.waitForStarted());
    tools::WindowControl windows;
    std::optional<uint32_t> window;
    QTRY_VERIFY_WITH_TIMEOUT((window = windows.findByTitle(QStringLiteral("墨蝉表情编辑器")))
                                 && windows.hasIcon(*window),
                             20000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(editor.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    QVERIFY2(!loaded.contains("/imageformats/"), "an image plugin is loaded");
    QVERIFY(loaded.contains("libQt6Widgets"));
    QVERIFY(windows.requestClose(*window));
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitCode(), 0);
}

void tst_Startup::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("error");
    QTest::newRow("--help") << QStringList { "--help" } << 0 << "Usage: mochan-editor"
                            << "";
    QTest::newRow("--version") << QStringList { "--version" } << 0 << "mochan-editor 1.0"
                               << "";
    QTest::newRow("unknown option") << QStringList { "--frobnicate" } << 2 << ""
                                    << "Usage: mochan-editor";
    QTest::newRow("two files") << QStringList { "a.png", "b.png" } << 2 << ""
                               << "Usage: mochan-editor";
}

// Answers without a window, and without a display.
void tst_Startup::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, error);
    QProcess editor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    editor.setProcessEnvironment(environment);
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), arguments);
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitCode(), exitCode);
    const QString printed = QString::fromUtf8(editor.readAllStandardOutput());
    const QString complained = QString::fromUtf8(editor.readAllStandardError());
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    QVERIFY2(error.isEmpty() ? complained.isEmpty() : complained.contains(error),
             qPrintable(complained));
}

void tst_Startup::openWith_data()
{
    QTest::addColumn<bool>("picture");
    QTest::newRow("a picture") << true;
    QTest::newRow("no picture") << false;
}

// As a file manager's Open With starts it: the file opens, or its message shows over the window.
void tst_Startup::openWith()
{
    QFETCH(bool, picture);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("打开的 图片.png"));
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QVERIFY(writeBytes(path, picture ? encoded(image, "PNG") : QByteArray("no picture here")));

    QProcess editor;
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), { path });
    QVERIFY(editor.waitForStarted());
    tools::WindowControl windows;
    const QString title = QStringLiteral("墨蝉表情编辑器");
    QTRY_VERIFY_WITH_TIMEOUT(windows.findByTitle(title).has_value(), 20000);
    const uint32_t window = *windows.findByTitle(title);
    const QString messageTitle = QStringLiteral("墨蝉QQ表情编辑器");
    if (picture) {
        // The picture, centred in the box, is on the screen.
        const auto centre = [&] {
            const QImage shown = windows.picture(window);
            const QPoint at = (QPointF(8 + 168, 208 + 100) * shown.width() / 352).toPoint();
            return shown.isNull() ? QColor() : shown.pixelColor(at);
        };
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QColor(255, 0, 255), 10000);
        QVERIFY(!windows.findByTitle(messageTitle));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(windows.findByTitle(messageTitle).has_value(), 10000);
        QVERIFY(windows.requestClose(*windows.findByTitle(messageTitle)));
        QTRY_VERIFY_WITH_TIMEOUT(!windows.findByTitle(messageTitle), 10000);
    }
    QVERIFY(windows.requestClose(window));
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
