#include "sticker/stickerfacts.h"

#include <QtTest>

using namespace sticker;

// The line that tells a user what a sticker is and what gave way to make it.
class tst_StickerFacts : public QObject
{
    Q_OBJECT
private slots:
    void tooLong_data();
    void tooLong();
};

void tst_StickerFacts::tooLong_data()
{
    QTest::addColumn<int>("sourceMs");
    QTest::addColumn<int>("madeMs");
    QTest::addColumn<QString>("told");
    QTest::newRow("far apart") << 5250 << 3000 << QStringLiteral("(原长 5.3 秒,已加快到 3.0 秒)");
    // In tenths both would read 3.0 s.
    QTest::newRow("close") << 3010 << 2990 << QStringLiteral("(原长 3.01 秒,已加快到 2.99 秒)");
}

void tst_StickerFacts::tooLong()
{
    QFETCH(int, sourceMs);
    QFETCH(int, madeMs);
    QFETCH(QString, told);
    Sticker made;
    made.ok = true;
    made.size = QSize(512, 512);
    made.frameCount = 36;
    made.durationMs = madeMs;
    made.sourceMs = sourceMs;
    made.tooLong = true;
    made.limit = 300'000;
    made.bytes = QByteArray(295'000, 0);
    const QString facts = factsOf(made, LongAnimation::SpeedUp);
    QVERIFY2(facts.endsWith(told), qPrintable(facts));
}

QTEST_GUILESS_MAIN(tst_StickerFacts)
#include "tst_stickerfacts.moc"
