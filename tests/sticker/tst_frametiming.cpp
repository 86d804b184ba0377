#include "sticker/frametiming.h"

#include <QtTest>

using sticker::FrameTiming;

// Which frames a sticker shows and for how long, when a chat's rules make it shorter or slower.
class tst_FrameTiming : public QObject
{
    Q_OBJECT
private slots:
    void transforms_data();
    void transforms();
    void changeShares_data();
    void changeShares();
};

enum class Transform { SpedUp, FirstMs, AtMostEvery, FirstOnly, Repeated, AtMostFrames };

void tst_FrameTiming::transforms_data()
{
    QTest::addColumn<Transform>("transform");
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<int>("ms");
    QTest::addColumn<QList<int>>("sources");
    QTest::addColumn<QList<int>>("shown");
    const QList<int> four { 100, 100, 100, 100 };
    QTest::newRow("sped up: already short enough")
        << Transform::SpedUp << four << 400 << QList { 0, 1, 2, 3 } << four;
    QTest::newRow("sped up: to half")
        << Transform::SpedUp << four << 200 << QList { 0, 1, 2, 3 } << QList { 50, 50, 50, 50 };
    // Rounded in turn: the whole ends exactly at the limit, not three milliseconds short.
    QTest::newRow("sped up: remainders carried")
        << Transform::SpedUp << QList { 100, 100, 100 } << 100 << QList { 0, 1, 2 }
        << QList { 33, 33, 34 };
    QTest::newRow("cut: within the limit")
        << Transform::FirstMs << four << 1000 << QList { 0, 1, 2, 3 } << four;
    QTest::newRow("cut: the last frame shortened")
        << Transform::FirstMs << four << 250 << QList { 0, 1, 2 } << QList { 100, 100, 50 };
    QTest::newRow("cut: on a frame's start")
        << Transform::FirstMs << four << 200 << QList { 0, 1 } << QList { 100, 100 };
    QTest::newRow("joined: none too short")
        << Transform::AtMostEvery << four << 100 << QList { 0, 1, 2, 3 } << four;
    QTest::newRow("joined: in pairs") << Transform::AtMostEvery << QList { 20, 20, 20, 20 } << 40
                                      << QList { 0, 2 } << QList { 40, 40 };
    QTest::newRow("joined: a short last frame joins the one before")
        << Transform::AtMostEvery << QList { 60, 60, 20 } << 50 << QList { 0, 1 }
        << QList { 60, 80 };
    QTest::newRow("joined: a single frame stays")
        << Transform::AtMostEvery << QList { 10 } << 50 << QList { 0 } << QList { 10 };
    QTest::newRow("first only") << Transform::FirstOnly << four << 0 << QList { 0 } << QList { 0 };
    QTest::newRow("repeated: rounds in order")
        << Transform::Repeated << QList { 30, 70 } << 3 << QList { 0, 1, 0, 1, 0, 1 }
        << QList { 30, 70, 30, 70, 30, 70 };
    QTest::newRow("at most frames: already few enough")
        << Transform::AtMostFrames << four << 4 << QList { 0, 1, 2, 3 } << four;
    // 7 frames of 30 ms into at most 3: each lasts at least 70 ms, the short rest joins the
    // frame before it.
    QTest::newRow("at most frames: joined to fit")
        << Transform::AtMostFrames << QList { 30, 30, 30, 30, 30, 30, 30 } << 3 << QList { 0, 3 }
        << QList { 90, 120 };
}

void tst_FrameTiming::transforms()
{
    QFETCH(Transform, transform);
    QFETCH(QList<int>, delays);
    QFETCH(int, ms);
    QFETCH(QList<int>, sources);
    QFETCH(QList<int>, shown);
    const FrameTiming timing = FrameTiming::of(delays);
    FrameTiming made;
    switch (transform) {
    case Transform::SpedUp:
        made = timing.spedUpTo(ms);
        break;
    case Transform::FirstMs:
        made = timing.firstMs(ms);
        break;
    case Transform::AtMostEvery:
        made = timing.atMostEvery(ms);
        break;
    case Transform::FirstOnly:
        made = timing.firstOnly();
        break;
    case Transform::Repeated:
        made = timing.repeated(ms);
        break;
    case Transform::AtMostFrames:
        made = timing.atMostFrames(ms);
        break;
    }
    QCOMPARE(made.sources, sources);
    QCOMPARE(made.delays, shown);
    if (transform == Transform::AtMostEvery || transform == Transform::AtMostFrames)
        QCOMPARE(made.totalMs(), timing.totalMs()); // the whole plays as long as before
}

void tst_FrameTiming::changeShares_data()
{
    QTest::addColumn<QList<int>>("sources");
    QTest::addColumn<QList<double>>("addedUp"); // the picture's change, frame by frame
    QTest::addColumn<QList<double>>("shares");
    QTest::newRow("every frame") << QList<int> { 0, 1, 2, 3 } << QList<double> { 0, 10, 10, 40 }
                                 << QList<double> { 0, 0.25, 0.25, 1 };
    // A frame joined to the next shows the change of both.
    QTest::newRow("frames joined") << QList<int> { 0, 2, 3 } << QList<double> { 0, 10, 10, 40 }
                                   << QList<double> { 0, 0.25, 1 };
    QTest::newRow("from a later frame")
        << QList<int> { 1, 3 } << QList<double> { 0, 10, 10, 40 } << QList<double> { 0, 1 };
    // Taken as changing alike: played over again, or not changing at all.
    QTest::newRow("played over again")
        << QList<int> { 0, 1, 0, 1 } << QList<double> { 0, 10 } << QList<double> {};
    QTest::newRow("nothing changes")
        << QList<int> { 0, 1, 2 } << QList<double> { 0, 0, 0 } << QList<double> {};
    QTest::newRow("change unknown") << QList<int> { 0, 1 } << QList<double> {} << QList<double> {};
}

// How much of a sticker's change its first frames hold, from the picture's frames it shows.
void tst_FrameTiming::changeShares()
{
    QFETCH(QList<int>, sources);
    QFETCH(QList<double>, addedUp);
    QFETCH(QList<double>, shares);
    FrameTiming timing;
    timing.sources = sources;
    timing.delays = QList<int>(sources.size(), 100);
    QCOMPARE(timing.changeShares(addedUp), shares);
}

QTEST_GUILESS_MAIN(tst_FrameTiming)
#include "tst_frametiming.moc"
