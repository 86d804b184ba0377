#include "balloon/balloonpainter.h"
#include "codec/animationreader.h"
#include "codec/fidelity.h"
#include "codec/gifencoder.h"
#include "composite/framelayout.h"
#include "platform/fonts.h"
#include "sticker/paintedframes.h"
#include "sticker/stickerencoder.h"
#include "sticker/stickerpainter.h"
#include "sticker/stickersearch.h"
#include "support/colours.h"
#include "support/stickerfile.h"
#include "support/stickersources.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <QtTest>
#include <future>

using namespace sticker;

namespace {

// How often an animated PNG plays, from its animation control chunk; 0 is forever.
int playsOf(const QByteArray &apng)
{
    const qsizetype chunk = apng.indexOf("acTL");
    if (chunk < 0 || chunk + 12 > apng.size())
        return -1;
    return qFromBigEndian<quint32>(apng.constData() + chunk + 8);
}

} // namespace

class tst_StickerSearch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { platform::mapDesignFonts(); }
    void everyTarget_data();
    void everyTarget();
    void budgetNotMet();
    void givesWayInOrder();
    void flatColoursLossless();
    void heldOrRepainted_data();
    void heldOrRepainted();
    void sharedFrameBudget();
    void cancelledGivingWay();
    void resampledOnce();
    void paintedFirst();
    void frameBounds_data();
    void frameBounds();
    void shortFramesJoined_data();
    void shortFramesJoined();
};

void tst_StickerSearch::everyTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("animated");
    for (qsizetype t = 0; t < targets().size(); ++t) {
        for (const bool animated : { true, false }) {
            QTest::addRow("%s %s", qPrintable(targets()[t].fileTag),
                          animated ? "animated" : "still")
                << int(t) << animated;
        }
    }
}

void tst_StickerSearch::everyTarget()
{
    QFETCH(int, target);
    QFETCH(bool, animated);
    const Target &rules = targets()[target];
    // Four seconds: longer than some chats allow, so those speed it up.
    const codec::HeldFrames picture = animated ? movingDisc(40, 100) : movingDisc(1, 0);
    const std::atomic<bool> cancelled = false;
    const Sticker made = StickerSearch(rules, { aCaption }, LongAnimation::SpeedUp)
                             .run(streamOf(picture), cancelled);
    QVERIFY(made.ok);
    QVERIFY2(made.limit == 0 || made.bytes.size() <= made.limit,
             qPrintable(QStringLiteral("%1 bytes").arg(made.bytes.size())));
    const bool moves = animated && !rules.stillOnly;
    QCOMPARE(made.format, rules.formatFor(moves));

    const DecodedSticker file = DecodedSticker::of(made.bytes, made.format);
    const QHash<Format, QString> formats { { Format::Gif, "gif" },
                                           { Format::Png, "png" },
                                           { Format::WebP, "webp" },
                                           { Format::Apng, "apng/apng" },
                                           { Format::WebM, "matroska,webm/vp9" } };
    QCOMPARE(file.format, formats[made.format]);
    QVERIFY(!file.images.isEmpty());
    const QSize size = file.images.first().size();
    QCOMPARE(size, made.size);
    switch (rules.canvas) {
    case Target::Canvas::Own:
        QCOMPARE(size,
                 rules.side > 0 ? picture.images.first().size().boundedTo({ 640, 640 })
                                : picture.images.first().size());
        break;
    case Target::Canvas::OneSide:
        QCOMPARE(std::max(size.width(), size.height()), rules.side);
        break;
    case Target::Canvas::Square:
        QCOMPARE(size, QSize(rules.side, rules.side));
        break;
    case Target::Canvas::Within:
        QVERIFY2(size.width() <= rules.within.width() && size.height() <= rules.within.height()
                     && (size.width() >= rules.within.width() - 1
                         || size.height() >= rules.within.height() - 1),
                 "as large as fits");
        break;
    }
    if (rules.evenSides)
        QVERIFY2(size.width() % 2 == 0 && size.height() % 2 == 0, "even sides");

    if (moves) {
        QVERIFY2(file.images.size() > 1, qPrintable(QString::number(file.images.size())));
        const int total = std::accumulate(file.durations.begin(), file.durations.end(), 0);
        if (rules.maxMs > 0)
            QVERIFY2(total <= rules.maxMs, qPrintable(QStringLiteral("%1 ms").arg(total)));
        QVERIFY(file.images.size() >= rules.minFrames);
        if (rules.maxFrames > 0)
            QVERIFY(file.images.size() <= rules.maxFrames);
        if (rules.maxPlays > 0) {
            const int plays = playsOf(made.bytes);
            QVERIFY2(plays >= 1 && plays <= rules.maxPlays && plays * total <= rules.maxMs,
                     qPrintable(QStringLiteral("%1 plays of %2 ms").arg(plays).arg(total)));
        }
        for (const int ms : file.durations) {
            QVERIFY2(ms >= std::max(1, rules.minFrameMs),
                     qPrintable(QStringLiteral("%1 ms").arg(ms)));
            if (rules.maxFps > 0)
                QVERIFY2(ms >= 1000 / rules.maxFps, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        }
    } else {
        QCOMPARE(file.images.size(), 1);
    }
    for (qsizetype i = 0; i < file.images.size(); ++i) {
        for (const QPoint corner : { QPoint(0, 0), QPoint(size.width() - 1, size.height() - 1) })
            QVERIFY2(qAlpha(file.images[i].pixel(corner)) == 0,
                     qPrintable(QStringLiteral("frame %1: corner %2,%3 alpha %4")
                                    .arg(i)
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(qAlpha(file.images[i].pixel(corner)))));
    }
    if (moves) {
        // The disc moves on and leaves nothing behind.
        QRect onSticker = rules.pictureRectFor(picture.images.first().size());
        if (rules.canvas != Target::Canvas::Square)
            onSticker = QRect(QPoint(0, 0), size);
        const QPoint start = onSticker.topLeft()
            + QPoint(40 * onSticker.width() / 240, 90 * onSticker.height() / 180);
        const QColor disc(40, 90, 220);
        QVERIFY(near(file.images.first().pixelColor(start), disc, 40));
        QVERIFY2(!near(file.images.last().pixelColor(start), disc, 40),
                 qPrintable(file.images.last().pixelColor(start).name()));
    }
    // The balloon shows where the screen had it, on every frame.
    const QPoint fill = balloonFillOn(rules, picture.images.first().size(), size);
    for (qsizetype i = 0; i < file.images.size(); ++i) {
        const QColor shown = file.images[i].pixelColor(fill);
        QVERIFY2(near(shown, balloon::BalloonPainter::fillColor(), 40) && shown.alpha() == 255,
                 qPrintable(QStringLiteral("frame %1: balloon at %2,%3 is %4")
                                .arg(i)
                                .arg(fill.x())
                                .arg(fill.y())
                                .arg(shown.name(QColor::HexArgb))));
    }
}

// Noise that no setting can squeeze into a few hundred bytes: nothing is made.
void tst_StickerSearch::budgetNotMet()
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
void tst_StickerSearch::givesWayInOrder()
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
void tst_StickerSearch::flatColoursLossless()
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

void tst_StickerSearch::heldOrRepainted_data()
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
void tst_StickerSearch::heldOrRepainted()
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
void tst_StickerSearch::sharedFrameBudget()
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

void tst_StickerSearch::cancelledGivingWay()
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

// A picture of proportions no size divides evenly is resampled once, straight to its size on
// the sticker: fine stripes keep what one smooth scaling gives them.
void tst_StickerSearch::resampledOnce()
{
    QImage stripes(1000, 333, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < stripes.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = (x / 2 + y / 3) % 2 ? qRgb(250, 250, 250) : qRgb(20, 40, 160);
    }
    const std::atomic<bool> cancelled = false;
    const Sticker made = StickerSearch(targets().first(), {}, LongAnimation::SpeedUp)
                             .run(codec::FrameStream::of({ stripes }, { 0 }), cancelled);
    QVERIFY(made.ok);
    QCOMPARE(made.size, QSize(640, 213));
    const QImage file = QImage::fromData(made.bytes).convertToFormat(QImage::Format_RGB32);
    const QImage once = stripes.scaled(made.size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
    const codec::Fidelity fidelity = codec::Fidelity::of(once, file);
    QVERIFY2(fidelity.meanDifference < 1.0,
             qPrintable(QStringLiteral("%1 dB, mean difference %2")
                            .arg(fidelity.psnr)
                            .arg(fidelity.meanDifference)));
}

// Before its first encode the search shows the first frame as the sticker will show it: the
// picture and its caption painted on the canvas at the sticker's full size.
void tst_StickerSearch::paintedFirst()
{
    const Target &target = *targetNamed(QStringLiteral("whatsapp"));
    const codec::FrameStream picture = streamOf(movingDisc(6, 100));
    QList<codec::HeldFrames> painted;
    int progressBefore = -1;
    int reports = 0;
    StickerSearch::Reports told;
    told.progress = [&](int, int) {
        ++reports;
    };
    told.painted = [&](const codec::HeldFrames &first) {
        painted << first;
        progressBefore = reports;
    };
    const std::atomic<bool> cancelled = false;
    const Sticker made
        = StickerSearch(target, { aCaption }, LongAnimation::SpeedUp).run(picture, cancelled, told);
    QVERIFY(made.ok);
    QCOMPARE(painted.size(), 1);
    QCOMPARE(progressBefore, 0);
    QCOMPARE(painted[0].images.size(), 1);
    const QImage expected = StickerPainter(target, picture.size, { aCaption })
                                .paint(picture.first(), 1.0)
                                .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(painted[0].images[0].convertToFormat(QImage::Format_ARGB32), expected);
}

void tst_StickerSearch::frameBounds_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("plays");
    QTest::newRow("two frames play again") << 2 << 500 << 1;
    QTest::newRow("sixty frames joined") << 60 << 40 << 1;
    QTest::newRow("a short loop plays four times") << 6 << 100 << 4;
}

// A chat that takes a bounded number of frames and plays gets them, with no frame shown twice
// in a row, whether its frames are held or painted again for every pass.
void tst_StickerSearch::frameBounds()
{
    QFETCH(int, frames);
    QFETCH(int, delayMs);
    QFETCH(int, plays);
    const Target *line = targetNamed(QStringLiteral("line-animated"));
    QVERIFY(line);
    const std::atomic<bool> cancelled = false;
    const StickerSearch search(*line, { aCaption }, LongAnimation::SpeedUp);
    const codec::FrameStream picture = streamOf(movingDisc(frames, delayMs));
    const Sticker held = search.run(picture, cancelled);
    FrameBudget none(0);
    const Sticker repainted = search.run(picture, cancelled, {}, &none);
    QVERIFY(held.ok && repainted.ok);
    QCOMPARE(repainted.bytes, held.bytes);
    QCOMPARE(playsOf(held.bytes), plays);
    QCOMPARE(held.plays, plays);
    const DecodedSticker file = DecodedSticker::of(held.bytes, held.format);
    QVERIFY2(file.images.size() >= line->minFrames && file.images.size() <= line->maxFrames,
             qPrintable(QString::number(file.images.size())));
    for (qsizetype i = 1; i < file.images.size(); ++i)
        QVERIFY2(file.images[i] != file.images[i - 1], qPrintable(QString::number(i)));
}

void tst_StickerSearch::shortFramesJoined_data()
{
    QTest::addColumn<int>("target");
    for (qsizetype t = 0; t < targets().size(); ++t) {
        if (QList<Format> { Format::Gif, Format::Apng }.contains(targets()[t].animated)
            && !targets()[t].stillOnly)
            QTest::addRow("%s", qPrintable(targets()[t].fileTag)) << int(t);
    }
}

// Browsers, and the chats built on them, show a GIF's or an animated PNG's frame of 10 ms or less
// for 100 ms: frames that short (a fast source, or a long one sped up) are joined.
void tst_StickerSearch::shortFramesJoined()
{
    QFETCH(int, target);
    const std::atomic<bool> cancelled = false;
    const Sticker made = StickerSearch(targets()[target], {}, LongAnimation::SpeedUp)
                             .run(streamOf(movingDisc(30, 5)), cancelled);
    QVERIFY(made.ok);
    const DecodedSticker file = DecodedSticker::of(made.bytes, made.format);
    QVERIFY(file.images.size() > 1);
    for (const int ms : file.durations)
        QVERIFY2(ms > 10, qPrintable(QStringLiteral("a frame of %1 ms").arg(ms)));
}

QTEST_MAIN(tst_StickerSearch)
#include "tst_stickersearch.moc"
