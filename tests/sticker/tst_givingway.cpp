#include "platform/fonts.h"
#include "sticker/frameprobe.h"
#include "sticker/settingsearch.h"
#include "sticker/stickerencoder.h"
#include "sticker/stickersearch.h"
#include "support/stickersources.h"

#include <QElapsedTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <future>

using namespace sticker;

class tst_GivingWay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::mapDesignFonts(); }
    void budgetNotMet();
    void givesWayInOrder();
    void flatColoursLossless();
    void cancelledGivingWay();
    void smallerSizeWeighed_data();
    void smallerSizeWeighed();
    void topOfPaletteProbed_data();
    void topOfPaletteProbed();
};

// Noise that no setting can squeeze into a few hundred bytes: nothing is made.
void tst_GivingWay::budgetNotMet()
{
    Target tiny = targets().first();
    tiny.maxBytes = 300;
    const std::atomic<bool> cancelled = false;
    const Sticker made = StickerSearch(tiny, { aCaption }, LongAnimation::SpeedUp)
                             .run(streamOf(noise(20, 50)), cancelled);
    QVERIFY(!made.ok);
    QVERIFY(made.bytes.isEmpty());
    QVERIFY(!made.attempts.isEmpty());
    for (const Attempt &attempt : made.attempts)
        QVERIFY(attempt.bytes > tiny.maxBytes);
}

// Quality gives way first, then the size, then the frame rate: each is lowered only once the
// one before it has nothing under the limit (tried at its floor, or foretold far over it).
void tst_GivingWay::givesWayInOrder()
{
    Target small = targets().first();
    small.maxBytes = 90'000;
    const std::atomic<bool> cancelled = false;
    const Sticker made
        = StickerSearch(small, {}, LongAnimation::SpeedUp).run(streamOf(noise(30, 50)), cancelled);
    QVERIFY(made.ok);
    QVERIFY(made.bytes.size() <= small.maxBytes);
    const QList<Attempt> &tried = made.attempts;
    for (qsizetype i = 1; i < tried.size(); ++i) {
        const Attempt &before = tried[i - 1], &now = tried[i];
        QVERIFY(now.minFrameMs >= before.minFrameMs);
        if (now.minFrameMs == before.minFrameMs)
            QVERIFY(now.scale <= before.scale);
        if (now.minFrameMs > before.minFrameMs || now.scale < before.scale) {
            // Nothing fitted at the setting that gave way.
            for (const Attempt &earlier : tried.mid(0, i))
                QVERIFY2(earlier.bytes > small.maxBytes,
                         qPrintable(QStringLiteral("attempt %1").arg(i)));
        }
    }
    QVERIFY2(made.minFrameMs > 0, "this budget needs fewer frames");
    QCOMPARE(made.scale, small.minScaleFor(QSize(200, 150)));
    QVERIFY(made.frameCount < 30);
}

// Flat colours make every lossy WebP larger than lossless: where lossless does not fit, the frame
// rate or the size gives way without a lossy encode.
void tst_GivingWay::flatColoursLossless()
{
    Target whatsapp = *std::find_if(targets().cbegin(), targets().cend(), [](const Target &target) {
        return target.fileTag == QLatin1String("WhatsApp");
    });
    const std::atomic<bool> cancelled = false;
    codec::HeldFrames shapes;
    for (int i = 0; i < 24; ++i) {
        shapes.images << movingShapes(256, i);
        shapes.delays << 40;
    }
    const codec::FrameStream moving = streamOf(shapes);
    const Sticker whole
        = StickerSearch(whatsapp, {}, LongAnimation::SpeedUp).run(moving, cancelled);
    QVERIFY(whole.ok);
    QCOMPARE(whole.quality, 100);
    whatsapp.maxBytes = whole.bytes.size() * 9 / 10;
    const Sticker made = StickerSearch(whatsapp, {}, LongAnimation::SpeedUp).run(moving, cancelled);
    QVERIFY(made.ok);
    QVERIFY(made.bytes.size() <= whatsapp.maxBytes);
    for (const Attempt &attempt : made.attempts)
        QVERIFY2(attempt.quality == 100,
                 qPrintable(QStringLiteral("quality %1 at %2 ms, %3 bytes")
                                .arg(attempt.quality)
                                .arg(attempt.minFrameMs)
                                .arg(attempt.bytes)));
    QVERIFY(made.minFrameMs > 0 || made.scale < 1);
}

void tst_GivingWay::cancelledGivingWay()
{
    Target signal = *std::find_if(targets().cbegin(), targets().cend(),
                                  [](const Target &target) { return target.fileTag == "Signal"; });
    std::atomic<bool> cancelled = false;
    const codec::FrameStream picture = streamOf(movingDisc(12, 100));
    // A limit that the first encode, the floor at the full frame rate, misses: the next frame
    // rate's first encode goes beside it.
    signal.maxBytes = StickerSearch(signal, {}, LongAnimation::SpeedUp)
                          .run(picture, cancelled)
                          .attempts.first()
                          .bytes
        * 32 / 100;
    QElapsedTimer sinceCancel;
    StickerSearch::Reports reports;
    reports.progress = [&](int, int percent) {
        if (percent >= 50 && !cancelled.exchange(true))
            sinceCancel.start();
    };
    auto searched = std::async(std::launch::async, [&] {
        return StickerSearch(signal, {}, LongAnimation::SpeedUp).run(picture, cancelled, reports);
    });
    QVERIFY2(searched.wait_for(std::chrono::seconds(60)) == std::future_status::ready,
             "the search ended");
    const Sticker made = searched.get();
    QVERIFY2(cancelled, "cancelled half way through the first encode");
    QVERIFY(!made.ok);
    QVERIFY2(sinceCancel.elapsed() < 2000,
             qPrintable(QStringLiteral("ended %1 ms after the cancel").arg(sinceCancel.elapsed())));
}

void tst_GivingWay::smallerSizeWeighed_data()
{
    // What a pixel took at the size probed, against one at this size.
    QTest::addColumn<double>("probedWeight");
    QTest::addColumn<bool>("weighed");
    QTest::newRow("fewer bytes a pixel here") << 2.0 << true;
    // A flat GIF's floor can make more than a better quality: the probes' quality is tried.
    QTest::newRow("more bytes a pixel here") << 0.5 << false;
}

// A smaller size takes other bytes a pixel than the size probed: its first encode is foretold
// from what its own first frames take, where that is less than the probes' bytes a pixel.
void tst_GivingWay::smallerSizeWeighed()
{
    QFETCH(double, probedWeight);
    QFETCH(bool, weighed);
    const std::atomic<bool> cancelled = false;
    const codec::FrameStream frames = streamOf(noise(16, 50));
    const double pixels = double(frames.size.width()) * frames.size.height() * frames.count();
    const auto bytesAt = [&](int quality) {
        return double(StickerEncoder::encode(Format::Gif, frames, quality, cancelled).size());
    };
    const double floor = bytesAt(25), best = bytesAt(100);
    const auto probesOf = [&](double weight) {
        SizeModel probes(Format::Gif);
        probes.add(25, weight * floor, pixels, SizeModel::Kind::Probe);
        probes.add(100, weight * best, pixels, SizeModel::Kind::Probe);
        return probes;
    };
    SizeModel model = probesOf(probedWeight);
    const qint64 limit = qint64(bytesAt(60) / QualityRange::Aim);
    const double here = FrameProbe(Format::Gif, frames, limit).foretold(25, cancelled) / pixels;
    SettingSearch::Probed probed { 25, probedWeight * here, 1.0 };
    QList<Attempt> attempts;
    const SettingSearch::Shared shared { Format::Gif, limit,    cancelled, model,
                                         probed,      attempts, {},        {} };
    SettingSearch setting(shared, frames, pixels, 25, 0.85, 0, true);
    setting.run();
    QVERIFY2(!attempts.isEmpty(), "an encode at this size");
    // What the probes foretell had they been made at this size, or as they were made.
    const double foretold
        = *probesOf(weighed ? 1.0 : probedWeight).qualityFor(QualityRange::Aim * limit, pixels);
    const int expected = std::clamp(int(std::lround(foretold)), 25, 100);
    QVERIFY2(expected > 35, "the limit leaves room above the floor");
    QCOMPARE(attempts.first().quality, expected);
    QCOMPARE(attempts.first().scale, 0.85);
}

void tst_GivingWay::topOfPaletteProbed_data()
{
    QTest::addColumn<int>("frames");
    // The floor as the size model knows it (from a setting that gave way), against as made.
    QTest::addColumn<double>("floorWeight");
    QTest::addColumn<bool>("topFirst");
    QTest::newRow("room above the floor") << 32 << 1.0 << true;
    QTest::newRow("the floor near the limit") << 32 << 1.4 << false;
    // The probe's first frames would be a quarter of the setting's.
    QTest::newRow("few frames") << 16 << 1.0 << false;
}

// At a setting after one that gave way, nothing has told how fast an animated PNG's palette
// grows its file but the typical slope: where the floor leaves room under the limit, the first
// frames at the top of the palette tell whether it fits, and it is then the first encode.
void tst_GivingWay::topOfPaletteProbed()
{
    QFETCH(int, frames);
    QFETCH(double, floorWeight);
    QFETCH(bool, topFirst);
    const std::atomic<bool> cancelled = false;
    const codec::FrameStream stream = streamOf(noise(frames, 50));
    const double pixels = double(stream.size.width()) * stream.size.height() * stream.count();
    const auto bytesAt = [&](int quality) {
        return double(StickerEncoder::encode(Format::Apng, stream, quality, cancelled).size());
    };
    const double floor = bytesAt(25), top = bytesAt(99);
    const qint64 limit = qint64(1.15 * top / QualityRange::Aim);
    SizeModel model(Format::Apng);
    model.add(100, 10.0 * limit, pixels, SizeModel::Kind::Probe);
    model.add(25, floorWeight * floor, pixels);
    const int typical = QualityRange(25, limit).next(model, pixels);
    QVERIFY2(typical < 90, "the typical slope foretells the top over the limit");
    SettingSearch::Probed probed;
    QList<Attempt> attempts;
    const SettingSearch::Shared shared { Format::Apng, limit,    cancelled, model,
                                         probed,       attempts, {},        {} };
    SettingSearch setting(shared, stream, pixels, 25, 1.0, 40, true);
    QVERIFY(!setting.run().isEmpty());
    QCOMPARE(attempts.first().quality, topFirst ? 99 : typical);
    if (topFirst)
        QCOMPARE(attempts.size(), 1);
}

QTEST_MAIN(tst_GivingWay)
#include "tst_givingway.moc"
