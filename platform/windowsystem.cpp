#include "platform/windowsystem.h"

#include <QByteArray>

namespace platform {

void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
}

} // namespace platform
