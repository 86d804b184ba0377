#pragma once

#include <QString>

class QWidget;

namespace platform {

// A modal message box with an information icon and one OK button. CR LF shows as one line break.
void showInformation(QWidget *parent, const QString &title, const QString &text);

// A modal message box with a warning icon and one OK button.
void showWarning(QWidget *parent, const QString &title, const QString &text);

} // namespace platform
