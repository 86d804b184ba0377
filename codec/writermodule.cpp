#include "codec/writermodule.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>
#include <QStringList>
#include <mutex>

namespace codec {

namespace {

const ModuleWriters *load()
{
    // Installed beside the program's libraries, else where the build put it.
    QStringList places;
    if (QCoreApplication::instance())
        places << QCoreApplication::applicationDirPath() + QStringLiteral("/../")
                + QStringLiteral(MOCHAN_INSTALL_LIBDIR "/mochan-editor");
    places << QStringLiteral(MOCHAN_MODULE_BUILD_DIR);
    QStringList errors;
    for (const QString &place : places) {
        QLibrary library(place + QStringLiteral("/mochan-writers"));
        using Entry = const ModuleWriters *(*)();
        if (const auto entry = reinterpret_cast<Entry>(library.resolve("mochanModuleWriters")))
            return entry(); // stays loaded until the program ends
        errors << library.errorString();
    }
    qWarning().noquote() << "The sticker writers did not load:" << errors.join(QStringLiteral("; "));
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
