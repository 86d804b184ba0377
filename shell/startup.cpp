/*
 * Decides from the command line how the program runs. The arguments are read into a structure that
 * holds one of three outcomes: an exit code when help, version or an error has been printed, an
 * export command, or a file to open, which may be empty. Startup acts on them in that order.
 * Export gets an offscreen application; otherwise the editor's window is shown and the event loop
 * runs until it ends. What affects the choice of platform is set before the application object
 * exists.
 */
#include "shell/startup.h"

#include "platform/fonts.h"
#include "platform/groupboxstyle.h"
#include "platform/windowsystem.h"
#include "shell/editor.h"
#include "shell/exportcommand.h"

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
    std::optional<ExportCommand> exporting; // --export: stickers made without a window
};

// The options of the export, by what they set.
struct ExportOptions
{
    // All are of one type and are filled and unpacked by position, so this order must match in
    // exportCommandOf and readCommandLine; a swap would still compile.
    QCommandLineOption chats, caption, at, placement, style, edge, output;
};

// The choices of a table of names, for a message.
template<typename Table> QString choicesOf(const Table &table)
{
    QStringList names;
    for (const auto &entry : table)
        names << QString::fromUtf8(entry.caption);
    return names.join(QStringLiteral("、"));
}

// Where the option is given, the entry of the table it names is set; false with a message if it
// names none.
template<typename Table, typename Set>
bool choose(const QCommandLineParser &parser, const QCommandLineOption &option, const Table &table,
            const QString &what, QString *error, Set set)
{
    // An option not given counts as success and leaves the command's default in place.
    if (!parser.isSet(option))
        return true;
    for (const auto &entry : table) {
        if (QString::fromUtf8(entry.caption) == parser.value(option)) {
            set(entry);
            return true;
        }
    }
    *error = QStringLiteral("不认识的%1:%2(可用:%3)")
                 .arg(what, parser.value(option), choicesOf(table));
    return false;
}

// The export's options, checked; an error message in error if they are wrong.
std::optional<ExportCommand> exportCommandOf(const QCommandLineParser &parser,
                                             const ExportOptions &options, QString *error)
{
    const auto &[chats, caption, at, placement, style, edge, output] = options;
    ExportCommand command;
    // Empty parts are skipped and blanks around a name are trimmed, so "a, b,," names two chats.
    for (const QString &name : parser.value(chats).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const sticker::Target *target = sticker::targetNamed(name.trimmed());
        if (!target) {
            *error = QStringLiteral("不认识的聊天:%1(--help 列出所有聊天)").arg(name);
            return std::nullopt;
        }
        // A chat named twice is taken once; otherwise its sticker would be made twice under one
        // name.
        if (!command.targets.contains(target))
            command.targets << target;
    }
    if (command.targets.isEmpty()) {
        *error = QStringLiteral("--export 要给出至少一个聊天");
        return std::nullopt;
    }
    command.caption = parser.value(caption);
    if (parser.isSet(at)) {
        const QStringList xy = parser.value(at).split(QLatin1Char(','));
        bool xOk = false, yOk = false;
        // 120,80 gives (120, 80). value() returns an empty string for a missing part, which toInt
        // refuses, so 120 alone fails without reading past the list; 1,2,3 fails on the count.
        const int x = xy.value(0).toInt(&xOk), y = xy.value(1).toInt(&yOk);
        if (xy.size() != 2 || !xOk || !yOk || x < 0 || y < 0) {
            *error = QStringLiteral("--at 要写成 X,Y,图片里的像素位置:%1").arg(parser.value(at));
            return std::nullopt;
        }
        command.at = QPoint(x, y);
    }
    // Evaluation stops at the first wrong option, so error holds its message alone.
    if (!choose(parser, placement, balloon::placementButtons, QStringLiteral("气球位置"), error,
                [&](const auto &entry) { command.placement = entry.placement; })
        || !choose(parser, style, balloon::styleNames, QStringLiteral("文字样式"), error,
                   [&](const auto &entry) { command.style = entry.value; })
        || !choose(parser, edge, balloon::edgeNames, QStringLiteral("文字颜色"), error,
                   [&](const auto &entry) { command.edge = entry.value; }))
        return std::nullopt;
    if (!parser.isSet(output)) {
        *error = QStringLiteral("--export 要用 --output 给出保存表情的文件夹");
        return std::nullopt;
    }
    command.outputFolder = parser.value(output);
    command.files = parser.positionalArguments();
    if (command.files.isEmpty()) {
        *error = QStringLiteral("--export 要给出至少一张图片");
        return std::nullopt;
    }
    return command;
}

CommandLine readCommandLine(int argc, char **argv)
{
    // Static setters, which work without an application object; the usage text and --version read
    // the values below.
    QCoreApplication::setApplicationName(QStringLiteral("mochan-editor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MOCHAN_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("墨蝉表情编辑器: 给图片配上气球文字,做成聊天表情"));
    // Added as ordinary options, so parse() only records them and the branches below print and set
    // the exit code.
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") },
                                  QStringLiteral("显示这段说明"));
    const QCommandLineOption version({ QStringLiteral("v"), QStringLiteral("version") },
                                     QStringLiteral("显示版本"));
    const QCommandLineOption chats(QStringLiteral("export"),
                                   QStringLiteral("不开窗口,把每张图片做成这些聊天的表情(见下)"),
                                   QStringLiteral("CHAT[,CHAT…]"));
    const QCommandLineOption caption(QStringLiteral("caption"),
                                     QStringLiteral("表情上的气球文字;不给就没有气球"),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption at(
        QStringLiteral("at"), QStringLiteral("气球尖端在图片里的像素位置;默认在下方三分之一的中间"),
        QStringLiteral("X,Y"));
    const QCommandLineOption placement(
        QStringLiteral("placement"),
        QStringLiteral(
            "气球尖端的位置,同窗口的按钮:上左、下左、上右、左上、下右(默认)、左下、右上、右下"),
        QStringLiteral("PLACE"));
    const QCommandLineOption style(
        QStringLiteral("style"),
        QStringLiteral("文字样式:气球(默认)、底部文字、顶部文字(粗体文字横在图片底部或顶部)"),
        QStringLiteral("STYLE"));
    const QCommandLineOption edge(QStringLiteral("edge"),
                                  QStringLiteral("底部、顶部文字的颜色:黑字白边(默认)、白字黑边"),
                                  QStringLiteral("COLOURS"));
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("保存表情的文件夹(<图片>-<聊天>.<后缀>)"),
                                    QStringLiteral("DIR"));
    parser.addOptions({ help, version, chats, caption, at, placement, style, edge, output });
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("打开这张图片;用 --export 时可以给多张"),
                                 QStringLiteral("[FILE…]"));
    // The program name stays in front, since parse() skips the first entry.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    CommandLine line;
    // There is no application yet to name the program.
    const QString usage = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                    QCoreApplication::applicationName())
        + QLatin1Char('\n') + ExportCommand::chatsHelp();
    // parse(), unlike process(), never ends the program itself: it reports a failure and keeps the
    // text.
    const bool parsed = parser.parse(arguments);
    // Help and version win over export, so its other options are not even checked then.
    if (parsed && parser.isSet(chats) && !parser.isSet(help) && !parser.isSet(version)) {
        QString error;
        line.exporting = exportCommandOf(
            parser, { chats, caption, at, placement, style, edge, output }, &error);
        if (!line.exporting) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            line.exitCode = 1;
        }
    } else if (!parsed || parser.positionalArguments().size() > 1) {
        // An empty error text means that the parsing went well and more than one file was named.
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
        // value(0) is empty when no file is named.
        line.file = parser.positionalArguments().value(0);
    }
    return line;
}

} // namespace

// argc is a reference because Qt keeps one for as long as the application lives.
int runEditor(int &argc, char **argv, const std::function<void(QWidget &window)> &whenShown)
{
    const CommandLine line = readCommandLine(argc, argv);
    // Tests whether a code is set, not its value: --help sets 0 and still ends here.
    if (line.exitCode)
        return *line.exitCode;
    if (line.exporting) {
        // No window: no display needed, whatever the session has.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Drawing text needs an application for the fonts, and the platform is read from the
        // environment while it is constructed, so the order of these steps matters.
        QGuiApplication app(argc, argv);
        platform::mapDesignFonts();
        return line.exporting->run();
    }

    // Comes before QApplication, whose constructor picks the platform.
    platform::preferX11();
    QApplication app(argc, argv);
    QApplication::setStyle(new platform::GroupBoxStyle);
    // Declared after app, so it is destroyed first: widgets must not outlive the application.
    Editor editor;
    MainWindow &window = editor.window();
    window.show();
    // Once the window is up, so that a message about the file stands over it.
    if (!line.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = line.file] { window.open(file); });
    // Runs before the event loop, so a file from the command line is not yet loaded unless the
    // hook itself processes events.
    if (whenShown)
        whenShown(window);
    app.exec();
    return 0;
}

} // namespace shell
