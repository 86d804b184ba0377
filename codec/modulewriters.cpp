// The entry of the module that holds the writers needing FFmpeg's libraries and libwebp.
#include "codec/videowriter.h"
#include "codec/webpwriter.h"
#include "codec/writermodule.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" Q_DECL_EXPORT const codec::ModuleWriters *mochanModuleWriters()
{
    // FFmpeg's encoders tell their versions and settings on standard error; only errors, please.
    av_log_set_level(AV_LOG_ERROR);
    static const codec::ModuleWriters writers { codec::writeWebP, codec::writeWebM };
    return &writers;
}
