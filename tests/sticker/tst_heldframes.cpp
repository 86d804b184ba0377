#include "codec/animationreader.h"
#include "codec/gifencoder.h"
#include "platform/fonts.h"
#include "sticker/paintedframes.h"
#include "sticker/stickerpainter.h"
#include "sticker/stickersearch.h"
#include "support/stickersources.h"

#include <QtTest>

using namespace sticker;

class tst_HeldFrames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::mapDesignFonts(); }
    void heldOrRepainted_data();
    void heldOrRepainted();
    void sharedFrameBudget();
};

void tst_HeldFrames::heldOrRepainted_data()
{
    QTest::addColumn<int>("target");
    // Whether the limit makes the first size and frame rate give way: an encoder of one thread
    // then begins the next setting's first encode while the floor of the one before is encoded.
    QTest::addColumn<bool>("givesWay");
    for (qsizetype t = 0; t < targets().size(); ++t) {
        const Format format = targets()[t].animated;
        if (!QList<Format> { Format::Gif, Format::WebP, Format::Apng }.contains(format)
            || targets()[t].stillOnly)
            continue;
        QTest::addRow("%s", qPrintable(targets()[t].fileTag)) << int(t) << false;
        if (format == Format::Apng)
            QTest::addRow("%s gives way", qPrintable(targets()[t].fileTag)) << int(t) << true;
    }
}

namespace {

// The settings the attempts were made at.
QSet<std::pair<double, int>> settingsOf(const QList<Attempt> &attempts)
{
    QSet<std::pair<double, int>> settings;
    for (const Attempt &attempt : attempts)
        settings.insert({ attempt.scale, attempt.minFrameMs });
    return settings;
}

QList<std::tuple<int, double, int, qint64>> listed(const QList<Attempt> &attempts)
{
    QList<std::tuple<int, double, int, qint64>> list;
    for (const Attempt &attempt : attempts)
        list.append({ attempt.quality, attempt.scale, attempt.minFrameMs, attempt.bytes });
    return list;
}

} // namespace

// A picture whose painted frames do not fit the budget is decoded and painted again for every
// pass, and makes the same sticker as one whose frames are held.
void tst_HeldFrames::heldOrRepainted()
{
    QFETCH(int, target);
    QFETCH(bool, givesWay);
    const std::atomic<bool> cancelled = false;
    const QByteArray gif = codec::GifEncoder::encode(streamOf(movingDisc(12, 100)), 256, cancelled);
    codec::FrameStream picture = codec::AnimationReader::stream(gif, &cancelled);
    QCOMPARE(picture.count(), 12);
    int passes = 0;
    const auto decoding = picture.pass;
    picture.pass = [&passes, decoding](const codec::FrameStream::Take &take) {
        ++passes;
        return decoding(take);
    };
    // A limit the first encode misses, so that the search tries more: from half the first
    // sticker's bytes down, until the search encodes more than once (a search that predicts
    // well fits the first encode under a limit it can meet).
    Target tight = targets()[target];
    const qint64 untight = StickerSearch(tight, { aCaption }, LongAnimation::SpeedUp)
                               .run(picture, cancelled)
                               .attempts.first()
                               .bytes;
    QList<std::pair<int, int>> told; // step, per cent
    StickerSearch::Reports reports;
    reports.progress = [&told](int step, int percent) {
        told.append({ step, percent });
    };
    Sticker held;
    int heldPasses = 0;
    const auto searchedEnough = [&] {
        return held.ok && held.attempts.size() > 1
            && (!givesWay || settingsOf(held.attempts).size() > 1);
    };
    for (int percent = 50; percent > (givesWay ? 5 : 30) && !searchedEnough(); percent -= 3) {
        tight.maxBytes = untight * percent / 100;
        told.clear();
        passes = 0;
        held = StickerSearch(tight, { aCaption }, LongAnimation::SpeedUp)
                   .run(picture, cancelled, reports);
        heldPasses = std::exchange(passes, 0);
    }
    const StickerSearch search(tight, { aCaption }, LongAnimation::SpeedUp);
    FrameBudget none(0);
    const Sticker repainted = search.run(picture, cancelled, {}, &none);
    QVERIFY(held.ok && repainted.ok);
    QVERIFY(searchedEnough());
    QCOMPARE(repainted.bytes, held.bytes);
    QCOMPARE(listed(repainted.attempts), listed(held.attempts));
    // Held: one pass a scale and frame rate tried, and one for the delays of the file read
    // back; repainted: at least one for every encode.
    QVERIFY2(
        passes >= repainted.attempts.size() && heldPasses < passes,
        qPrintable(QStringLiteral("%1 passes held, %2 repainted").arg(heldPasses).arg(passes)));

    // The progress is of the encode under way: steps one after the other, each counting up from
    // its start; an encode beside another shares its step.
    QVERIFY(!told.isEmpty());
    QCOMPARE(told.first().first, 1);
    bool whole = false;
    for (qsizetype i = 1; i < told.size(); ++i) {
        const auto [step, percent] = told[i];
        const auto [stepBefore, percentBefore] = told[i - 1];
        QVERIFY(step == stepBefore || step == stepBefore + 1);
        QVERIFY(percent >= 0 && percent <= 100);
        QVERIFY(step > stepBefore || percent > percentBefore);
        whole = whole || percent == 100;
    }
    const int steps = told.last().first;

    // Where none was encoded beside another, the last to fit told it took every frame.
    if (steps == held.attempts.size())
        QVERIFY(whole);
    QVERIFY2(
        steps <= held.attempts.size() && 2 * steps >= held.attempts.size(),
        qPrintable(QStringLiteral("%1 steps, %2 encodes").arg(steps).arg(held.attempts.size())));
}

// A cancel stops the search at once, and the encode begun for the next setting beside the floor.
// Searches at the same time share their painted frames' budget: what one holds another cannot,
// and paints afresh for each pass, until the first has let its frames go.
void tst_HeldFrames::sharedFrameBudget()
{
    const Target *whatsapp = targetNamed(QStringLiteral("whatsapp"));
    QVERIFY(whatsapp);
    const std::atomic<bool> cancelled = false;
    const codec::HeldFrames disc = movingDisc(8, 100);
    codec::FrameStream picture = streamOf(disc);
    int decodes = 0;
    const auto decoding = picture.pass;
    picture.pass = [&decodes, decoding](const codec::FrameStream::Take &take) {
        ++decodes;
        return decoding(take);
    };
    const StickerPainter painter(*whatsapp, picture.size, { aCaption });
    const FrameTiming timing
        = StickerSearch(*whatsapp, { aCaption }, LongAnimation::SpeedUp).asPlayed(picture);
    QCOMPARE(timing.count(), 8);
    const qint64 frameBytes = painter.paint(disc.images.first(), 1.0).sizeInBytes();
    FrameBudget budget(10 * frameBytes); // one search's frames and a quarter
    // How often the picture is decoded for two passes over the painted frames.
    const auto decodedForTwoPasses = [&](PaintedFrames &painted) {
        decodes = 0;
        for (int pass = 0; pass < 2; ++pass) {
            int taken = 0;
            painted.at(timing, 1.0).pass([&taken](int, const QImage &) { return ++taken > 0; });
            if (taken != timing.count())
                return -1;
        }
        return decodes;
    };
    auto first = std::make_unique<PaintedFrames>(picture, painter, cancelled, budget);
    QCOMPARE(decodedForTwoPasses(*first), 1);
    {
        PaintedFrames second(picture, painter, cancelled, budget);
        QCOMPARE(decodedForTwoPasses(second), 2);
    }
    first.reset();
    PaintedFrames third(picture, painter, cancelled, budget);
    QCOMPARE(decodedForTwoPasses(third), 1);
}

QTEST_MAIN(tst_HeldFrames)
#include "tst_heldframes.moc"
