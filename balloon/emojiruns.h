#pragma once

#include <QList>
#include <QString>

namespace balloon {

// A stretch of a text that shows as one or more emoji: position and length in UTF-16 units.
struct EmojiRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const EmojiRun &other) const = default;
};

// Where a caption holds emoji, so that they can be set in the colour emoji face: Latin and
// Chinese faces carry monochrome outlines of some of them, which would otherwise win. Emoji
// sequences (skin tones, joined figures, flags, keycaps) stay in one run.
QList<EmojiRun> emojiRuns(const QString &text);

} // namespace balloon
