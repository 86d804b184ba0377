/*
 * Scans a text once by code point and reports where its emoji are in UTF-16 units, the measure
 * QString uses. Text characters are stepped over one at a time; an emoji is followed to the end of
 * its sequence, and a sequence that begins where the last run ended is merged into it.
 */
#include "balloon/emojiruns.h"

namespace balloon {

namespace {

constexpr char32_t VariationEmoji = 0xFE0F;
constexpr char32_t VariationText = 0xFE0E;
constexpr char32_t Joiner = 0x200D;
constexpr char32_t Keycap = 0x20E3;

// Pictographs that show as emoji by themselves.
bool isPictograph(char32_t c)
{
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0x231A
        || c == 0x231B || (c >= 0x23E9 && c <= 0x23F3) || (c >= 0x23F8 && c <= 0x23FA)
        || c == 0x2B1B || c == 0x2B1C || c == 0x2B50 || c == 0x2B55;
}

// What continues an emoji: presentation, skin tones, tags, a keycap.
bool continuesEmoji(char32_t c)
{
    return c == VariationEmoji || c == Keycap || (c >= 0x1F3FB && c <= 0x1F3FF)
        || (c >= 0xE0020 && c <= 0xE007F);
}

} // namespace

QList<EmojiRun> emojiRuns(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    QList<EmojiRun> runs;
    qsizetype at = 0; // in UTF-16 units
    const auto units = [](char32_t c) {
        return c > 0xFFFF ? 2 : 1;
    };
    for (qsizetype i = 0; i < points.size();) {
        const char32_t c = points[i];
        const char32_t next = i + 1 < points.size() ? points[i + 1] : 0;
        // A character shown as text unless asked for as emoji, such as a keycap's digit.
        const bool asked = next == VariationEmoji || next == Keycap;
        // The digit 1 is no pictograph, but followed by U+FE0F it starts a run; a heart, U+2764,
        // followed by U+FE0E stays text.
        if ((!isPictograph(c) && !asked) || next == VariationText) {
            at += units(c);
            ++i;
            continue;
        }
        EmojiRun run { at, 0 };
        qsizetype j = i;
        run.length += units(points[j++]);
        for (;;) {
            if (j < points.size() && continuesEmoji(points[j])) {
                run.length += units(points[j++]);
            } else if (j + 1 < points.size() && points[j] == Joiner) {
                // What follows a joiner is taken whatever it is, while a joiner at the very end of
                // the text is left out. Three figures joined by two give 2 + 1 + 2 + 1 + 2 = 8
                // units.
                run.length += units(points[j]) + units(points[j + 1]);
                j += 2;
            } else {
                break;
            }
        }
        // This also holds a flag together: its two letters are pictographs of their own, units 0
        // to 2 and 2 to 4, merged into one run of 4.
        if (!runs.isEmpty() && runs.last().start + runs.last().length == run.start)
            runs.last().length += run.length;
        else
            runs << run;
        at += run.length;
        i = j;
    }
    return runs;
}

} // namespace balloon
