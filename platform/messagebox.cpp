/*
 * Both public functions go through one helper, which builds the box on the stack and blocks in
 * exec() until the user closes it.
 */
#include "platform/messagebox.h"

#include "platform/dialogplacement.h"
#include "platform/linebreaks.h"

#include <QMessageBox>

namespace platform {

namespace {

void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, normalizeLineBreaks(text), QMessageBox::Ok, parent);
    // Otherwise Qt guesses the format, and a text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    if (parent)
        centreOver(&box, parent->window());
    box.exec();
}

} // namespace

void showInformation(QWidget *parent, const QString &title, const QString &text)
{
    showMessage(parent, QMessageBox::Information, title, text);
}

void showWarning(QWidget *parent, const QString &title, const QString &text)
{
    showMessage(parent, QMessageBox::Warning, title, text);
}

} // namespace platform
