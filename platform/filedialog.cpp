#include "platform/filedialog.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace platform {

FileDialog::FileDialog(const Design &design, QWidget *parent)
    : QObject(parent)
    , m_design(design)
    , m_dialog(new QFileDialog(parent))
{
    setObjectName(design.name);
    m_dialog->setObjectName(design.name);
    m_dialog->setOption(QFileDialog::DontUseNativeDialog);
    m_dialog->setWindowTitle(design.title);
    m_dialog->setNameFilter(design.filterLabel);
    m_dialog->setDefaultSuffix(design.defaultSuffix);
    m_dialog->selectFile(design.fileName);
    listPatterns();
    // Choosing the one filter entry again would list only what its label names.
    connect(m_dialog, &QFileDialog::filterSelected, this, &FileDialog::listPatterns);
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
    m_dialog->setAcceptMode(kind == Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    m_dialog->setFileMode(kind == Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    listPatterns();
    if (m_dialog->exec() != QDialog::Accepted || m_dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return m_dialog->selectedFiles().constFirst();
}

} // namespace platform
