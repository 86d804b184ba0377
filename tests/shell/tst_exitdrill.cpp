/*
 * Starts the drill program a hundred times, one run after another, and requires each to end
 * normally with status 0 and nothing on standard error. The number it prints tells whether capture
 * threads were running as its window closed.
 */
#include <QProcess>
#include <QTest>

// Closes the editor's window a hundred times while captures are still running.
class tst_ExitDrill : public QObject
{
    Q_OBJECT
private slots:
    void closeWhileCapturing();
};

void tst_ExitDrill::closeWhileCapturing()
{
    int withWorkersRunning = 0;
    for (int run = 0; run < 100; ++run) {
        QProcess editor;
        // The delay goes through 0 to 24 ms four times, so the window closes at different moments
        // of the captures: run 30 waits 5 ms.
        editor.start(QStringLiteral(MOCHAN_EXIT_DRILL_PATH), { QString::number(run % 25) });
        QVERIFY(editor.waitForFinished(30000));
        const QString context = QStringLiteral("run %1").arg(run);
        QVERIFY2(editor.exitStatus() == QProcess::NormalExit, qPrintable(context));
        QVERIFY2(editor.exitCode() == 0, qPrintable(context));
        const QString errors = QString::fromLocal8Bit(editor.readAllStandardError());
        QVERIFY2(errors.isEmpty(), qPrintable(context + QLatin1Char(' ') + errors));
        const QByteArray out = editor.readAllStandardOutput();
        QVERIFY2(out.startsWith("in-flight "), out.constData());
        // The prefix is 10 characters long; the rest is the count.
        if (out.mid(10).trimmed().toInt() > 0)
            ++withWorkersRunning;
    }
    // The drill means something only if some windows closed under running workers.
    QVERIFY2(withWorkersRunning >= 5, qPrintable(QString::number(withWorkersRunning)));
    qInfo("%d of 100 runs closed with capture threads running", withWorkersRunning);
}

QTEST_GUILESS_MAIN(tst_ExitDrill)
#include "tst_exitdrill.moc"
