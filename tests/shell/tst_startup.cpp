#include "platform/windowcontrol.h"

#include <QProcess>
#include <QTest>

// Starts the real editor as a user would and closes its window the way a window manager does.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void closingTheWindowExitsCleanly();
};

void tst_Startup::closingTheWindowExitsCleanly()
{
    QProcess editor;
    editor.start(QStringLiteral(MOCHAN_EDITOR_PATH), {});
    QVERIFY(editor.waitForStarted());

    platform::WindowControl windows;
    QVERIFY(windows.isConnected());
    const QString title = QStringLiteral("墨蝉表情编辑器");
    QTRY_VERIFY_WITH_TIMEOUT(windows.findByTitle(title).has_value(), 20000);
    QVERIFY(windows.requestClose(*windows.findByTitle(title)));

    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(editor.readAllStandardError()), QString());
    QCOMPARE(QString::fromLocal8Bit(editor.readAllStandardOutput()), QString());
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
