/*
 * Puts together the title and text of the usage guide from fixed sentences and the studio's name
 * and contact details, and shows them in a message box.
 */
#include "shell/usagehelp.h"

#include "platform/messagebox.h"
#include "shell/studio.h"

namespace shell {

QString usageHelpTitle()
{
    return studio::programName() + QStringLiteral("使用帮助:");
}

QString usageHelpText()
{
    const QString crlf = QStringLiteral("\r\n");
    // The doubled breaks leave an empty line between the steps.
    return QStringLiteral("1.首先导入一张原始图片,点击添加信息") + crlf + crlf
        + QStringLiteral("2.移动信息位置:使用鼠标左键在图片区域") + crlf + crlf
        + QStringLiteral("3.点击即可移动方位满意后可以保存为新图片") + crlf + crlf
        + QStringLiteral("4.导出表情(图片右键菜单或 Ctrl+E):做成微信、QQ、Telegram、WhatsApp、"
                         "Discord、Signal、Slack、iMessage、LINE 各自收的表情")
        + crlf + crlf + QStringLiteral("网站主页: ") + studio::homePage()
        + QStringLiteral("   |   qq: ") + studio::contactNumber() + crlf;
}

void showUsageHelp(QWidget *parent)
{
    platform::showInformation(parent, usageHelpTitle(), usageHelpText());
}

} // namespace shell
