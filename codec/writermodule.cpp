#include "codec/writermodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>

namespace codec {

namespace {

const ModuleWriters *load()
{
    // Installed beside the program's libraries; a program of the build tree (the editor, the
    // tests, the benchmark) takes the build's. An installed program never looks in the build.
    const QString program
        = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString build = QFileInfo(QStringLiteral(MOCHAN_MODULE_BUILD_DIR)).canonicalFilePath();
    const bool inBuild
        = !build.isEmpty() && (program == build || program.startsWith(build + QLatin1Char('/')));
    const QString place
        = inBuild ? build : program + QStringLiteral("/../" MOCHAN_INSTALL_LIBDIR "/mochan-editor");
    QLibrary library(place + QStringLiteral("/mochan-writers"));
    using Entry = const ModuleWriters *(*)();
    if (const auto entry = reinterpret_cast<Entry>(library.resolve("mochanModuleWriters")))
        return entry(); // stays loaded until the program ends
    qWarning().noquote() << "The sticker writers did not load:" << library.errorString();
    return nullptr;
}

} // namespace

const ModuleWriters *WriterModule::writers()
{
    static std::once_flag once;
    static const ModuleWriters *loaded = nullptr;
    std::call_once(once, [] { loaded = load(); });
    return loaded;
}

} // namespace codec
