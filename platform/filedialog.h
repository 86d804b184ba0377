#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

// A window's file dialog, made once and switched to open or save before each use.
class FileDialog : public QObject
{
    Q_OBJECT
public:
    enum Kind { Open = 0, Save = 1, Folder = 2 };

    struct Design
    {
        QString name; // of the dialog and of this object
        QString title;
        QString fileName;
        QString filterLabel;
        QStringList patterns; // what the filter entry lists, whatever its label says
        QString defaultSuffix;
    };

    // Stands in for the user: the path chosen for that kind, or nothing when cancelled.
    using Chooser = std::function<std::optional<QString>(Kind)>;

    FileDialog(const Design &design, QWidget *parent);

    // Shows the dialog modally; the chosen path, or nothing when the user cancels.
    std::optional<QString> choose(Kind kind);

    // The name the next save dialog offers before the user types, a path or a bare name; its
    // suffix becomes the one a typed name without a suffix gets.
    void setProposal(const QString &name) { m_proposal = name; }
    QString proposal() const { return m_proposal; }

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    QString title() const { return m_design.title; }

private:
    QFileDialog *dialog();
    void listPatterns();

    Design m_design;
    QWidget *m_parent;
    QFileDialog *m_dialog = nullptr;
    QString m_proposal;
    Chooser m_chooser;
};

} // namespace platform
