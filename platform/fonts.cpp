#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

namespace platform {

void mapDesignFonts()
{
    // Song/Ming faces first; the CJK face also carries the Latin letters a caption may mix in.
    const QStringList song { QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                             QStringLiteral("Noto Serif CJK SC"),
                             QStringLiteral("WenQuanYi Zen Hei") };
    QFont::insertSubstitutions(QStringLiteral("宋体"), song);
    QFont::insertSubstitutions(QStringLiteral("SimSun"), song);

    // Text across a sticker is set bold: a face with a real bold weight that carries CJK.
    QFont::insertSubstitutions(boldFamily(),
                               { QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("WenQuanYi Zen Hei"),
                                 QStringLiteral("DejaVu Sans") });

    const QStringList sans { QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans") };
    QFont::insertSubstitutions(QStringLiteral("Verdana"), sans);
    QFont::insertSubstitutions(QStringLiteral("Arial"), sans);
    QFont::insertSubstitutions(
        QStringLiteral("Courier"),
        { QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono") });
}

QString boldFamily()
{
    return QStringLiteral("黑体");
}

QString emojiFamily()
{
    return QStringLiteral("Noto Color Emoji");
}

} // namespace platform
