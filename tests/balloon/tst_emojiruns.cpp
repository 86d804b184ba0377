/*
 * Feeds short captions to balloon::emojiRuns and checks the start and length of each run it
 * returns against a table. Both count UTF-16 units, as QString indexes its text, so an emoji
 * beyond U+FFFF takes two.
 */
#include "balloon/emojiruns.h"

#include <QTest>

using balloon::EmojiRun;

// Lets a list of runs be a column of the test table, whose values pass through Qt's meta-type
// system.
Q_DECLARE_METATYPE(QList<EmojiRun>)

// Where a caption's emoji are, sequences whole: what goes to the colour face and what stays in
// the text faces.
class tst_EmojiRuns : public QObject
{
    Q_OBJECT
private slots:
    void runs_data();
    void runs();
};

void tst_EmojiRuns::runs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<EmojiRun>>("expected");
    using Runs = QList<EmojiRun>;
    QTest::newRow("no emoji") << QStringLiteral("好的 OK 123") << Runs {};
    QTest::newRow("between Chinese") << QStringLiteral("好👍的") << Runs { { 1, 2 } };
    QTest::newRow("skin tone stays with its hand")
        << QStringLiteral("👋🏽!") << Runs { { 0, 4 } };
    // Three emoji of two units each and two joiners of one: 3 × 2 + 2 = 8.
    QTest::newRow("joined family is one")
        << QStringLiteral("👨‍👩‍👧") << Runs { { 0, 8 } };
    QTest::newRow("flag: two regional letters") << QStringLiteral("中国🇨🇳") << Runs { { 2, 4 } };
    // The flag takes two units and its six tag characters two each: 2 + 12 = 14.
    QTest::newRow("subdivision flag with tags")
        << QStringLiteral("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F")
        << Runs { { 0, 14 } };
    QTest::newRow("keycap digit") << QStringLiteral("第1️⃣名") << Runs { { 1, 3 } };
    QTest::newRow("keycap without presentation") << QStringLiteral("#⃣") << Runs { { 0, 2 } };
    QTest::newRow("digit alone is text") << QStringLiteral("1名") << Runs {};
    QTest::newRow("heart asked for as emoji") << QStringLiteral("❤️") << Runs { { 0, 2 } };
    QTest::newRow("heart asked for as text") << QStringLiteral("❤︎") << Runs {};
    QTest::newRow("telephone asked for as text, then an emoji")
        << QStringLiteral("☎︎😂") << Runs { { 2, 2 } };
    // The letter at 4 ends the first run, so the next starts at 5.
    QTest::newRow("neighbours merge, text splits")
        << QStringLiteral("😂😂a😂") << Runs { { 0, 4 }, { 5, 2 } };
    // A joiner with nothing to join stays outside the run.
    QTest::newRow("joiner at the end") << QStringLiteral("😂\u200D") << Runs { { 0, 2 } };
}

void tst_EmojiRuns::runs()
{
    QFETCH(QString, text);
    QFETCH(QList<EmojiRun>, expected);
    const QList<EmojiRun> found = balloon::emojiRuns(text);
    // Compared first: QCOMPARE leaves the function on a mismatch, so the loop cannot index past
    // the shorter list.
    QCOMPARE(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].start, expected[i].start);
        QCOMPARE(found[i].length, expected[i].length);
    }
}

QTEST_GUILESS_MAIN(tst_EmojiRuns)
#include "tst_emojiruns.moc"
