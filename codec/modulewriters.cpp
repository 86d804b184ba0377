// The entry of the module that holds the writers needing FFmpeg's libraries and libwebp.
#include "codec/videowriter.h"
#include "codec/webpwriter.h"
#include "codec/writermodule.h"

extern "C" Q_DECL_EXPORT const codec::ModuleWriters *mochanModuleWriters()
{
    static const codec::ModuleWriters writers { codec::writeWebP, codec::writeWebM,
                                                codec::writeApng };
    return &writers;
}
