#include "caption/balloontip.h"
#include "support/colours.h"
#include "tools/windowcontrol/windowcontrol.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// Runs a command to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> run(const QString &program, const QStringList &arguments,
                              int timeoutMs = 300000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

// The Debian package as a user meets it: installed with apt, started from its menu entry, one
// caption made and copied out of it, closed, removed without a trace.
class tst_Package : public QObject
{
    Q_OBJECT
private slots:
    void installRunRemove();
};

void tst_Package::installRunRemove()
{
    const QFileInfoList debs = QDir(QStringLiteral(MOCHAN_DIST))
                                   .entryInfoList({ QStringLiteral("mochan-editor_*.deb") });
    QVERIFY2(debs.size() == 1, "tools/package makes one package in dist/");
    QVERIFY(run("apt-get",
                { "install", "-y", "--no-install-recommends", debs.first().absoluteFilePath() }));
    const auto listed = run("dpkg", { "-L", "mochan-editor" });
    QVERIFY(listed);
    QStringList files;
    for (const QByteArray &line : listed->split('\n'))
        if (QFileInfo(QString::fromUtf8(line)).isFile())
            files << QString::fromUtf8(line);
    QVERIFY(files.contains("/usr/bin/mochan-editor"));
    QVERIFY(files.contains("/usr/share/doc/mochan-editor/copyright"));
    // The module of sticker writers, where the program looks for it: beside its libraries.
    QVERIFY2(
        files.filter(QRegularExpression("^/usr/lib/.*mochan-editor/mochan-writers\\.so$")).size()
            == 1,
        qPrintable(files.join(' ')));
    // The libraries it and its module load come with it, found by dpkg-shlibdeps.
    const auto depends = run("dpkg-query", { "-W", "-f=${Depends}", "mochan-editor" });
    QVERIFY(depends);
    for (const char *library : { "libimagequant0", "libcgif0", "libqt6widgets6", "libxcb1",
                                 "libavcodec59", "libavformat59", "libwebp7", "libwebpmux3" })
        QVERIFY2(depends->contains(library), depends->constData());

    // Started as the desktop's menu starts it.
    QSettings entry("/usr/share/applications/cn.mochan_studio.Editor.desktop",
                    QSettings::IniFormat);
    QStringList exec = QProcess::splitCommand(entry.value("Desktop Entry/Exec").toString());
    QVERIFY(exec.contains(QStringLiteral("%f")));
    exec.removeAll(QStringLiteral("%f")); // no file chosen
    QVERIFY(!exec.isEmpty());
    QProcess editor;
    editor.start(exec.first(), exec.mid(1));
    QVERIFY(editor.waitForStarted());
    const tools::WindowControl windows;
    const QString title = QStringLiteral("墨蝉表情编辑器");
    QTRY_VERIFY_WITH_TIMEOUT(windows.findByTitle(title).has_value(), 20000);
    const uint32_t window = *windows.findByTitle(title);

    // A left press on the picture adds the caption there; the picture's menu copies it out.
    const platform::XConnection x;
    const QPoint tip(200, 100);
    const QPoint onScreen = x.translate(window, x.root(), QPoint(8, 208) + tip).value();
    const QString at[] = { QString::number(onScreen.x()), QString::number(onScreen.y()) };
    QVERIFY(run("xdotool", { "mousemove", "--sync", at[0], at[1], "click", "1" }));
    QByteArray copied;
    QTRY_VERIFY_WITH_TIMEOUT(
        (run("xdotool", { "click", "3", "key", "Down", "Return" }),
         copied = run("xclip", { "-selection", "clipboard", "-o", "-t", "image/jpeg" }, 5000)
                      .value_or(QByteArray()),
         !copied.isEmpty()),
        15000);
    const QImage composite = QImage::fromData(copied, "JPG");
    QCOMPARE(composite.size(), QSize(336, 200));
    // The pointer of the balloon (its tip on the right end of its bottom edge) runs up and to
    // the left from the press.
    QVERIFY2(near(composite.pixelColor(tip + QPoint(-5, -12)), caption::BalloonTip::fillColor()),
             qPrintable(composite.pixelColor(tip + QPoint(-5, -12)).name()));

    QVERIFY(windows.requestClose(window));
    QVERIFY(editor.waitForFinished(20000));
    QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(editor.exitCode(), 0);

    QVERIFY(run("apt-get", { "remove", "-y", "--purge", "mochan-editor" }));
    for (const QString &file : std::as_const(files))
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
