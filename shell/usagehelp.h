#pragma once

#include <QString>

class QWidget;

namespace shell {

QString usageHelpTitle();
QString usageHelpText();

// Shows the usage guide in a modal message box and returns when the user dismisses it.
void showUsageHelp(QWidget *parent);

} // namespace shell
