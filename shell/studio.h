#pragma once

#include <QString>

// The studio's own addresses, shown in the welcome caption and the usage help.
namespace studio {

// The name the program calls itself in its dialogs and message boxes.
inline QString programName()
{
    return QStringLiteral("墨蝉QQ表情编辑器");
}

inline QString webHost()
{
    return QStringLiteral("www.mochan-studio.cn");
}

inline QString homePage()
{
    return QStringLiteral("http://") + webHost() + QLatin1Char('/');
}

inline QString contactNumber()
{
    return QStringLiteral("800012345");
}

inline QString welcomeText()
{
    return QStringLiteral("欢迎访问 - 墨蝉工作室\r\n网站地址: ") + webHost();
}

} // namespace studio
