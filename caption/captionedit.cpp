#include "caption/captionedit.h"

#include "caption/emojihighlighter.h"

#include <QKeyEvent>
#include <QMimeData>

namespace caption {

namespace {

bool isPictureOnly(const QMimeData *source)
{
    if (!source || source->hasText())
        return false;
    return source->hasImage() || !source->formats().filter(QStringLiteral("image/")).isEmpty();
}

} // namespace

CaptionEdit::CaptionEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    new EmojiHighlighter(document());
}

bool CaptionEdit::event(QEvent *event)
{
    // Left to the window's own shortcuts: copying with nothing selected copies the picture, and
    // Ctrl+E, which a text box on X11 takes as the end of the line (End still is), exports.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->matches(QKeySequence::Copy) && !textCursor().hasSelection())
            || key->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_E)) {
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

bool CaptionEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return isPictureOnly(source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void CaptionEdit::insertFromMimeData(const QMimeData *source)
{
    if (isPictureOnly(source))
        emit picturePasted();
    else
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace caption
