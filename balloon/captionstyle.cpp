/*
 * Prepares what the balloon's text document needs: a stylesheet and the caption as HTML.
 * captionHtml splits the text into lines, cuts each line at its emoji runs, wraps those in the
 * emoji face and passes the stretches between them to withWesternFace, which splits them again by
 * character range. The pieces are joined in their old order, with a break element between lines.
 */
#include "balloon/captionstyle.h"

#include "balloon/emojiruns.h"
#include "platform/fonts.h"
#include "platform/linebreaks.h"

#include <QStringList>

namespace balloon {

QString balloonStyleSheet()
{
    static const char *const rules[] = {
        "body { font-size: 9pt; color: black; font-family: 宋体, Verdana; }",
        "p { font-size: 9pt; color: black; font-family: 宋体, Verdana; }",
        "h1 { font-size: 14pt; color: black; font-family: 宋体, Verdana; font-weight: bold; }",
        "h2 { font-size: 13pt; color: #ff9900; font-family: 宋体, Verdana; font-weight: bold; }",
        "h3 { font-size: 12pt; color: #ff9900; font-family: 宋体, Arial; font-weight: bold; }",
        "h4 { font-size: 10pt; color: black; font-family: 宋体, Verdana; font-weight: bold; }",
        "h5 { font-size: 9pt; color: #ff9900; font-family: 宋体, Verdana; font-weight: bold; }",
        "h6 { font-size: 65%; color: #626262; font-family: 宋体, Verdana; font-weight: normal; }",
        "pre { font-size: 9pt; font-family: 宋体, Courier; background-color: #fbedbb; }",
        "code { color: #990000; font-family: 宋体, Arial; }",
        "a:link { color: blue; text-decoration: none; }",
        "a:hover { color: blue; text-decoration: underline; }",
        "sub { font-size: 65%; vertical-align: bottom; }",
        "sup { font-size: 65%; vertical-align: top; }",
        "big { font-size: 125%; }",
        "small { font-size: 75%; }",
        ".comment { color: green; }",
    };
    QString sheet;
    // Some font names are in Chinese characters, so the bytes are read as UTF-8; Latin-1 would
    // garble them.
    for (const char *rule : rules)
        sheet += QString::fromUtf8(rule) + QLatin1String("\r\n");
    return sheet;
}

namespace {

// Latin (and Greek, Cyrillic) letters, digits and their punctuation are set in the stylesheet's
// second face: the Song face's own Latin letters are a small serif drawn for print.
QString withWesternFace(const QString &text)
{
    static const QString face = QStringLiteral("<span style=\"font-family: Verdana\">");
    QString html;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        // Surrogates lie above 0x2000, so both halves of a pair fall in the same stretch and are
        // not parted. Spaces and digits count as western, curly quotes (from 0x2018) do not.
        const bool western = text.at(i).unicode() < 0x2000;
        while (end < text.size() && (text.at(end).unicode() < 0x2000) == western)
            ++end;
        const QString escaped = text.mid(i, end - i).toHtmlEscaped();
        html += western ? face + escaped + QLatin1String("</span>") : escaped;
        i = end;
    }
    return html;
}

} // namespace

QString captionHtml(const QString &plainText)
{
    const QStringList lines = platform::normalizeLineBreaks(plainText).split(QLatin1Char('\n'));
    const QString emojiFace
        = QStringLiteral("<span style=\"font-family: '%1'\">").arg(platform::emojiFamily());
    QStringList escaped;
    escaped.reserve(lines.size());
    for (const QString &line : lines) {
        QString html;
        qsizetype done = 0;
        // Run positions count from the start of this line, as does done, the end of what is
        // already written. With 好😀! the run has start 1 and length 2: 好 goes out first, then the
        // emoji, and done = 3 leaves the ! for after the loop.
        for (const EmojiRun &run : emojiRuns(line)) {
            html += withWesternFace(line.mid(done, run.start - done)) + emojiFace
                + line.mid(run.start, run.length) + QLatin1String("</span>");
            done = run.start + run.length;
        }
        // Without emoji done is still 0 and this takes the whole line; an empty line adds an empty
        // string, so blank lines survive the join.
        escaped << html + withWesternFace(line.mid(done));
    }
    // Runs of blanks are kept as typed.
    return QLatin1String("<body style=\"white-space: pre-wrap\">")
        + escaped.join(QLatin1String("<br/>")) + QLatin1String("</body>");
}

} // namespace balloon
