#pragma once

#include <QSyntaxHighlighter>

namespace caption {

// Shows the emoji typed into a text box in the colour emoji face, as the balloon does.
class EmojiHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit EmojiHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

} // namespace caption
