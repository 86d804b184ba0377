/*
 * Gives the emoji font family to the runs that balloon::emojiRuns finds in a block.
 */
#include "caption/emojihighlighter.h"

#include "balloon/emojiruns.h"
#include "platform/fonts.h"

namespace caption {

EmojiHighlighter::EmojiHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
}

// Qt calls this again when a block's text changes.
void EmojiHighlighter::highlightBlock(const QString &text)
{
    QTextCharFormat emoji;
    emoji.setFontFamilies({ platform::emojiFamily() });
    for (const balloon::EmojiRun &run : balloon::emojiRuns(text))
        setFormat(int(run.start), int(run.length), emoji);
}

} // namespace caption
