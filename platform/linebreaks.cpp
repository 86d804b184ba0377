/*
 * Reduces CR LF, then lone CR, to LF; the reverse order would double breaks.
 */
#include "platform/linebreaks.h"

namespace platform {

QString normalizeLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace platform
