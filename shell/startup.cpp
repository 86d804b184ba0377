#include "shell/startup.h"

#include "platform/memory.h"
#include "platform/windowsystem.h"
#include "shell/editor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

namespace shell {

namespace {

// Read before the application exists, so that --help and --version need no display.
struct CommandLine
{
    std::optional<int> exitCode; // set when the program is done without a window
    QString file;
};

CommandLine readCommandLine(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("mochan-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOCHAN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("墨蝉表情编辑器: 给图片配上气球文字,做成聊天表情"));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("显示这段说明"));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
                                     QStringLiteral("显示版本"));
    parser.addOptions({ help, version });
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("打开这张图片"),
                                 QStringLiteral("[FILE]"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine line;
    // There is no application yet to name the program.
    const QString usage = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                    QCoreApplication::applicationName());
    if (!parser.parse(arguments) || parser.positionalArguments().size() > 1) {
        const QString error = parser.errorText().isEmpty() ? QStringLiteral("一次只能打开一张图片")
                                                           : parser.errorText();
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(usage));
        line.exitCode = 2;
    } else if (parser.isSet(help)) {
        std::fputs(qPrintable(usage), stdout);
        line.exitCode = 0;
    } else if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        line.exitCode = 0;
    } else {
        line.file = parser.positionalArguments().value(0);
    }
    return line;
}

} // namespace

int runEditor(int &argc, char **argv, const std::function<void(QWidget &window)> &whenShown)
{
    const CommandLine line = readCommandLine(argc, argv);
    if (line.exitCode)
        return *line.exitCode;

    platform::returnLargeBlocksToSystem();
    platform::preferX11();
    QApplication app(argc, argv);
    Editor editor;
    MainWindow &window = editor.window();
    window.show();
    // Once the window is up, so that a message about the file stands over it.
    if (!line.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = line.file] { window.open(file); });
    if (whenShown)
        whenShown(window);
    app.exec();
    return 0;
}

} // namespace shell
