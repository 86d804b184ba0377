#include "platform/filedialog.h"

#include "platform/dialogplacement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>

namespace platform {

FileDialog::FileDialog(const Design &design, QWidget *parent)
    : QObject(parent)
    , m_design(design)
    , m_parent(parent)
{
    setObjectName(design.name);
}

// Built on first use: a file dialog takes longer to build than the rest of the window.
QFileDialog *FileDialog::dialog()
{
    if (m_dialog)
        return m_dialog;
    m_dialog = new QFileDialog(m_parent);
    m_dialog->setObjectName(m_design.name);
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setWindowTitle(m_design.title);
    m_dialog->setNameFilter(m_design.filterLabel);
    m_dialog->selectFile(m_design.fileName);
    centreOver(m_dialog, m_parent->window());
    // Choosing the one filter entry again would list only what its label names.
    connect(m_dialog, &QFileDialog::filterSelected, this, &FileDialog::listPatterns);
    return m_dialog;
}

void FileDialog::listPatterns()
{
    if (auto *model = m_dialog->findChild<QFileSystemModel *>())
        model->setNameFilters(m_design.patterns);
}

std::optional<QString> FileDialog::choose(Kind kind)
{
    if (m_chooser)
        return m_chooser(kind);
    QFileDialog *shown = dialog();
    shown->setAcceptMode(kind == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    shown->setFileMode(kind == Open       ? QFileDialog::ExistingFile
                           : kind == Save ? QFileDialog::AnyFile
                                          : QFileDialog::Directory);
    shown->setOption(QFileDialog::ShowDirsOnly, kind == Folder);
    // The default suffix completes a name typed for saving; a typed name of an existing file
    // opens that file, suffix or not.
    shown->setDefaultSuffix(kind == Save ? m_design.defaultSuffix : QString());
    if (kind == Save && !m_proposal.isEmpty()) {
        shown->setDefaultSuffix(QFileInfo(m_proposal).suffix());
        shown->selectFile(m_proposal);
    }
    listPatterns();
    const int result = shown->exec();
    // A completion list still open when the user pressed Return is a window of its own: it
    // would stay on screen after the dialog and swallow the next click.
    for (QCompleter *completer : shown->findChildren<QCompleter *>())
        if (completer->popup() && completer->popup()->isVisible())
            completer->popup()->hide();
    if (result != QDialog::Accepted || shown->selectedFiles().isEmpty())
        return std::nullopt;
    return shown->selectedFiles().constFirst();
}

} // namespace platform
