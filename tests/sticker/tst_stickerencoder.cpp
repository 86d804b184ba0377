#include "codec/framechange.h"
#include "sticker/frametiming.h"
#include "sticker/qualityrange.h"
#include "sticker/sizemodel.h"
#include "sticker/stickerencoder.h"
#include "support/pictures.h"
#include "support/stickersources.h"

#include <QtTest>

using namespace sticker;

// What a sticker's encodes make, and what the search foretells from them.
class tst_StickerEncoder : public QObject
{
    Q_OBJECT
private slots:
    void stopsPastTheLimit_data();
    void stopsPastTheLimit();
    void foretoldByChange_data();
    void foretoldByChange();
    void firstFramesAsInTheWhole();
    void truecolourForetoldApart();
    void stopsWithinAStep();
};

void tst_StickerEncoder::stopsPastTheLimit_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("stoppedBy"); // frames taken at most
    QTest::addColumn<int>("foretoldBy"); // frames taken at most, told the whole's frames
    QTest::newRow("GIF") << int(Format::Gif) << 20 << 12;
    QTest::newRow("APNG") << int(Format::Apng) << 20 << 12;
    // VP9 holds 25 frames back before its first packet.
    QTest::newRow("WebM") << int(Format::WebM) << 39 << 39;
}

// An encode stops as soon as its file passes the limit, or is foretold well over it: the frames
// after it are not taken, and where it stopped foretells the whole file's size.
void tst_StickerEncoder::stopsPastTheLimit()
{
    QFETCH(int, format);
    QFETCH(int, stoppedBy);
    const auto writing = Format(format);
    codec::FrameStream frames = streamOf(noise(40, 50));
    int taken = 0;
    const auto given = frames.pass;
    frames.pass = [&taken, given](const codec::FrameStream::Take &take) {
        taken = 0;
        return given([&](int index, const QImage &frame) {
            ++taken;
            return take(index, frame);
        });
    };
    const std::atomic<bool> cancelled = false;
    const QByteArray whole = StickerEncoder::encode(writing, frames, 100, cancelled);
    QCOMPARE(taken, 40);
    codec::ByteCap cap { whole.size() / 3 };
    QVERIFY(StickerEncoder::encode(writing, frames, 100, cancelled, &cap).isEmpty());
    QVERIFY(cap.stopped());
    QVERIFY(cap.written > cap.limit);
    QVERIFY2(taken <= stoppedBy, qPrintable(QStringLiteral("%1 frames of 40 taken").arg(taken)));
    const double foretold = double(cap.projected(40)) / whole.size();
    QVERIFY2(foretold > 0.7 && foretold < 1.5, qPrintable(QString::number(foretold)));

    // Told how many frames the whole has, an encode foretold well over the limit stops a quarter
    // of the way in, however far it is from the limit yet; one foretold just under goes on.
    QFETCH(int, foretoldBy);
    codec::ByteCap early { whole.size() * 2 / 3, 40 };
    QVERIFY(StickerEncoder::encode(writing, frames, 100, cancelled, &early).isEmpty());
    QVERIFY2(taken <= foretoldBy, qPrintable(QStringLiteral("%1 frames of 40 taken").arg(taken)));
    QVERIFY(early.written <= early.limit || foretoldBy == stoppedBy);
    codec::ByteCap under { whole.size() * 21 / 20, 40 };
    QVERIFY(!StickerEncoder::encode(writing, frames, 100, cancelled, &under).isEmpty());
    QVERIFY(!under.stopped());
}

void tst_StickerEncoder::foretoldByChange_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("GIF") << int(Format::Gif);
    QTest::newRow("APNG") << int(Format::Apng);
}

// An animation that changes in its first quarter alone: counted by frames, that quarter foretells
// the whole four times over the limit, and an encode that fits is stopped; counted by what
// changes, it goes on.
void tst_StickerEncoder::foretoldByChange()
{
    QFETCH(int, format);
    const auto writing = Format(format);
    codec::HeldFrames busyFirst = noise(10, 50);
    for (int i = 10; i < 40; ++i) {
        busyFirst.images << busyFirst.images.last();
        busyFirst.delays << 50;
    }
    const codec::FrameStream frames = streamOf(busyFirst);
    const std::atomic<bool> cancelled = false;
    const QByteArray whole = StickerEncoder::encode(writing, frames, 100, cancelled);
    codec::ByteCap byFrames { whole.size() * 21 / 20, 40 };
    QVERIFY2(StickerEncoder::encode(writing, frames, 100, cancelled, &byFrames).isEmpty(),
             "counted by frames, the first quarter foretells the whole over");
    const FrameTiming timing = FrameTiming::of(frames.delays);
    codec::ByteCap byChange { whole.size() * 21 / 20, 40 };
    byChange.changed = timing.changeShares(codec::changeAddedUp(frames, cancelled));
    QCOMPARE(byChange.changed.size(), 40);
    QCOMPARE(StickerEncoder::encode(writing, frames, 100, cancelled, &byChange), whole);
    QVERIFY(!byChange.stopped());
}

// The search foretells a file's size from its first frames encoded alone: they must be encoded as
// the whole animation's are (a still in fewer colours is dithered, an animation is not), else the
// foretold size is off by half.
void tst_StickerEncoder::firstFramesAsInTheWhole()
{
    const QImage still = diagonalGradient({ 160, 120 }, QColor(200, 40, 60), QColor(30, 160, 220));
    const codec::FrameStream frames
        = streamOf(codec::HeldFrames { QList<QImage>(8, still), QList<int>(8, 100) });
    const std::atomic<bool> cancelled = false;
    // Dither shows as colours changing from pixel to pixel along a row, where bands of one
    // colour change a few times.
    const auto changesOf = [](const QByteArray &apng) {
        const QImage shown = QImage::fromData(apng, "png").convertToFormat(QImage::Format_RGB32);
        int changes = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 1; x < shown.width(); ++x)
                changes += shown.pixel(x, y) != shown.pixel(x - 1, y);
        }
        return changes;
    };
    const int whole = changesOf(StickerEncoder::encode(Format::Apng, frames, 25, cancelled));
    const int still25 = changesOf(StickerEncoder::encode(
        Format::Apng, codec::FrameStream::of({ still }, { 0 }), 25, cancelled));
    const int first
        = changesOf(StickerEncoder::encodeFirst(Format::Apng, frames, 1, 25, cancelled));
    QVERIFY2(still25 > 3 * whole / 2, "the still is dithered");
    QVERIFY2(first > 0 && first < 5 * whole / 4,
             qPrintable(QStringLiteral("%1 changes along the rows, the whole's first frame %2")
                            .arg(first)
                            .arg(whole)));
}

// An animated PNG's best quality keeps every colour, a mode apart from its palettes: its size is
// foretold from encodes that kept them, and the palette's qualities from the palette's encodes,
// full or probes.
void tst_StickerEncoder::truecolourForetoldApart()
{
    const double pixels = 512.0 * 512 * 40;
    SizeModel model(Format::Apng);
    model.add(100, 1'200'000, pixels, SizeModel::Kind::Probe);
    model.add(70, 220'000, pixels);
    QCOMPARE(qRound(*model.bytesAt(100, pixels)), 1'200'000);
    // The palette's qualities grow slower than the jump to every colour.
    const double at90 = *model.bytesAt(90, pixels);
    QVERIFY2(at90 > 220'000 && at90 < 400'000, qPrintable(QString::number(at90)));
    // A size past what the palette's best foretells, but far under every colour's, takes the
    // palette's best.
    QCOMPARE(*model.qualityFor(600'000, pixels), 99.0);
    QVERIFY(*model.qualityFor(1'500'000, pixels) >= 99.5);

    // Probes alone, every colour's nearer the aim than the palette's (a moving gradient): the
    // palette's probe foretells the palette's qualities, and the search starts at its best
    // rather than a step away from every colour's, which tells nothing of it.
    SizeModel probed(Format::Apng);
    probed.add(100, 848'000, pixels, SizeModel::Kind::Probe);
    probed.add(54, 205'000, pixels, SizeModel::Kind::Probe);
    QVERIFY(*probed.bytesAt(94, pixels) < 400'000);
    QCOMPARE(*probed.qualityFor(486'000, pixels), 99.0);
    QualityRange range(25, 512'000);
    range.tried(100, -1);
    QCOMPARE(range.next(probed, pixels), 99);
    // Where the best is not a mode of its own, its miss keeps the next a step away.
    SizeModel gif(Format::Gif);
    gif.add(54, 205'000, pixels, SizeModel::Kind::Probe);
    QCOMPARE(range.next(gif, pixels), 100 - QualityRange::Step);
}

// Once a quality fits, the next is worth an encode only where the size aimed at is foretold at
// least a step above it.
void tst_StickerEncoder::stopsWithinAStep()
{
    const double pixels = 512.0 * 512 * 40;
    const qint64 limit = 500'000;
    SizeModel model(Format::WebP);
    model.add(75, 157'000, pixels, SizeModel::Kind::Probe);
    model.add(90, 660'000, pixels, SizeModel::Kind::Probe);
    QualityRange range(30, limit);
    range.tried(100, -1);
    model.add(87, 430'000, pixels);
    range.tried(87, 430'000);
    // The probes' slope puts the aim one quality above the fit, and every quality a quarter of
    // the way up over the limit.
    QCOMPARE(range.next(model, pixels), -1);
    // Further under the limit, the search goes on.
    QualityRange under(30, limit);
    under.tried(100, -1);
    SizeModel far(Format::WebP);
    far.add(75, 157'000, pixels, SizeModel::Kind::Probe);
    far.add(90, 660'000, pixels, SizeModel::Kind::Probe);
    far.add(80, 250'000, pixels);
    under.tried(80, 250'000);
    QVERIFY(under.next(far, pixels) > 80);
}

QTEST_GUILESS_MAIN(tst_StickerEncoder)
#include "tst_stickerencoder.moc"
