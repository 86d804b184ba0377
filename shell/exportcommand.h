#pragma once

#include "balloon/caption.h"
#include "balloon/tailplacement.h"
#include "sticker/stickertarget.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>

namespace shell {

// `mochan-editor --export`: each file's sticker for each chat, made without a window as the
// export window makes it, the caption drawn as the main window draws its balloon. Both cores
// work, one sticker each; a line a sticker goes to standard output, problems to standard error.
struct ExportCommand
{
    QList<const sticker::Target *> targets;
    QString caption; // empty: none
    std::optional<QPoint> at; // the balloon's tip, in the picture's own pixels
    balloon::TailPlacement placement = balloon::DefaultPlacement;
    // A text across the picture instead of the balloon: at the end the style names, its middle
    // at the height of --at when given.
    balloon::CaptionStyle style = balloon::CaptionStyle::Balloon;
    balloon::TextEdge edge = balloon::TextEdge::White;
    QString outputFolder;
    QStringList files;

    // 0 when every sticker was written. Every file is read and checked first: if one cannot be
    // exported, nothing is written.
    int run() const;

    // The chats the command knows, with their files and limits, for --help.
    static QString chatsHelp();
};

} // namespace shell
