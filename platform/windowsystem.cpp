#include "platform/windowsystem.h"

#include <QByteArray>
#include <QCursor>

namespace platform {

void preferX11()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
}

QPoint pointerPosition()
{
    return QCursor::pos();
}

} // namespace platform
