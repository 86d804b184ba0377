#include "platform/windowcontrol.h"

#include <QProcess>
#include <QTest>

// Starts the real editor as a user would and closes its window the way a window manager does.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void closingTheWindowExitsCleanly_data();
    void closingTheWindowExitsCleanly();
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

    platform::WindowControl windows;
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
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(editor.readAllStandardError()), QString());
    QCOMPARE(QString::fromLocal8Bit(editor.readAllStandardOutput()), QString());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
