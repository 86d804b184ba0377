/*
 * Runs the whole sticker search on pictures made in code, then mostly decodes the resulting file
 * and holds it against the rules of the chat's Target. The data functions pass a target as its
 * index into targets() or fix a chat by name, and each test builds its own source stream and
 * search, so no test depends on another's result. Expected places and pixels come from the same
 * helpers the stickers are laid out with, such as pictureRectFor, balloonFillOn and
 * StickerPainter. One test watches the search's callbacks instead, to check what is told before
 * encoding begins.
 */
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
    // A PNG chunk is four bytes of length, four of type, then its data. The data of acTL is the
    // frame count and then the play count, both big-endian 32-bit, so the plays begin 8 bytes
    // after the type's first letter and end at 12. With the type at byte 37, they are bytes 45 to
    // 48.
    const qsizetype chunk = apng.indexOf("acTL");
    // A file without the chunk, or cut off inside it, gives -1, which no expected play count
    // equals; 0 stays free to mean forever.
    if (chunk < 0 || chunk + 12 > apng.size())
        return -1;
    return qFromBigEndian<quint32>(apng.constData() + chunk + 8);
}

} // namespace

// Qt Test calls a slot once for each row of the slot of the same name ending in _data, so the two
// names must change together.
class tst_StickerSearch : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, so the design fonts are mapped before any caption is
    // painted.
    void initTestCase() { platform::mapDesignFonts(); }
    void everyTarget_data();
    void everyTarget();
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
    // Still-only chats get an animated row too: there the moving picture has to come out as a
    // still.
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
    // A limit of 0 stands for no limit, so the size is then left unchecked.
    QVERIFY2(made.limit == 0 || made.bytes.size() <= made.limit,
             qPrintable(QStringLiteral("%1 bytes").arg(made.bytes.size())));
    // Decides which half of the rules applies: the format, and either the timing checks or a
    // single frame.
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
        // boundedTo cuts each side by itself and keeps no proportions, so this is the right
        // expectation only for a source already within 640 × 640, or a square one.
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
        // Neither side may pass its bound, and at least one must come within a pixel of it, which
        // leaves room for rounding to whole or even sides. A 4:3 picture within 370 × 320 would
        // reach 370 wide and about 277 high: the width alone meets its bound.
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
            // The length limit covers all the plays together: four plays of 600 ms count as 2400
            // ms. The lower bound also turns down 0, forever, and the -1 of a missing chunk.
            QVERIFY2(plays >= 1 && plays <= rules.maxPlays && plays * total <= rules.maxMs,
                     qPrintable(QStringLiteral("%1 plays of %2 ms").arg(plays).arg(total)));
        }
        for (const int ms : file.durations) {
            // A frame of 0 ms fails even for a chat that sets no shortest frame.
            QVERIFY2(ms >= std::max(1, rules.minFrameMs),
                     qPrintable(QStringLiteral("%1 ms").arg(ms)));
            // Whole-number division rounds the bound down: at 30 frames a second it is 33 ms, so a
            // delay cut to whole milliseconds passes.
            if (rules.maxFps > 0)
                QVERIFY2(ms >= 1000 / rules.maxFps, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        }
    } else {
        QCOMPARE(file.images.size(), 1);
    }
    // Checked on every frame, since transparency can be lost in a later frame alone, where it is
    // coded as a change from the one before.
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
        // Only a square canvas has room around the picture; on the others the picture fills the
        // file, so its own size is used.
        if (rules.canvas != Target::Canvas::Square)
            onSticker = QRect(QPoint(0, 0), size);
        // The disc's start is 40,90 in a picture of 240 × 180, scaled to where the picture lies.
        // Were it shown 512 × 384, the point would be 85,192 from its top left corner. A change to
        // movingDisc's size or path has to be followed here.
        const QPoint start = onSticker.topLeft()
            + QPoint(40 * onSticker.width() / 240, 90 * onSticker.height() / 180);
        const QColor disc(40, 90, 220);
        QVERIFY(near(file.images.first().pixelColor(start), disc, 40));
        // The last frame must no longer have the disc's colour where it started; a frame drawn
        // over the old one without clearing it would fail.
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

// A picture of proportions no size divides evenly is resampled once, straight to its size on
// the sticker: fine stripes keep what one smooth scaling gives them.
void tst_StickerSearch::resampledOnce()
{
    // Stripes two pixels wide swap colours every three rows: 0,0 is dark, 2,0 light and 2,3 dark
    // again. Detail this fine blurs visibly if it is scaled twice. Both colours are opaque, so
    // their premultiplied values equal the plain ones and can be written straight into the rows.
    QImage stripes(1000, 333, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < stripes.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(stripes.scanLine(y));
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = (x / 2 + y / 3) % 2 ? qRgb(250, 250, 250) : qRgb(20, 40, 160);
    }
    const std::atomic<bool> cancelled = false;
    // Without a caption, nothing but scaling and encoding can change the pixels. The size expected
    // below belongs to the first target in the list, so reordering targets() can break this test.
    const Sticker made = StickerSearch(targets().first(), {}, LongAnimation::SpeedUp)
                             .run(codec::FrameStream::of({ stripes }, { 0 }), cancelled);
    QVERIFY(made.ok);
    // 333 × 640 / 1000 is 213.12, so the height is rounded and the two sides scale by slightly
    // different factors. The reference below therefore ignores the aspect ratio, to land on
    // exactly the same size.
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
    // Starts at -1 so that a painted callback that never came differs from one that came before
    // any progress, which leaves 0.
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
    // Images of different formats do not compare equal, so both sides are converted to one format
    // first.
    QCOMPARE(painted[0].images[0].convertToFormat(QImage::Format_ARGB32), expected);
}

void tst_StickerSearch::frameBounds_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("plays");
    // The last column is the play count written in the file. This row expects 1, so the repeat it
    // names is not in that count.
    QTest::newRow("two frames play again") << 2 << 500 << 1;
    QTest::newRow("sixty frames joined") << 60 << 40 << 1;
    // Six frames of 100 ms make 600 ms, and four plays 2400 ms.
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
    // A budget of no bytes leaves no room to hold painted frames, so this run paints them afresh
    // for each pass; the file must still be the same byte for byte.
    FrameBudget none(0);
    const Sticker repainted = search.run(picture, cancelled, {}, &none);
    QVERIFY(held.ok && repainted.ok);
    QCOMPARE(repainted.bytes, held.bytes);
    QCOMPARE(playsOf(held.bytes), plays);
    QCOMPARE(held.plays, plays);
    const DecodedSticker file = DecodedSticker::of(held.bytes, held.format);
    // Both bounds are used as they stand, so this chat has to set a maxFrames; elsewhere 0 means
    // unbounded and would fail here.
    QVERIFY2(file.images.size() >= line->minFrames && file.images.size() <= line->maxFrames,
             qPrintable(QString::number(file.images.size())));
    // Compares neighbours within one play only; the step from the last frame back to the first is
    // not looked at.
    for (qsizetype i = 1; i < file.images.size(); ++i)
        QVERIFY2(file.images[i] != file.images[i - 1], qPrintable(QString::number(i)));
}

void tst_StickerSearch::shortFramesJoined_data()
{
    QTest::addColumn<int>("target");
    for (qsizetype t = 0; t < targets().size(); ++t) {
        // Still-only chats are left out, as they would give one frame and no delays to check.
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
    // Thirty frames of 5 ms last 150 ms. If that length is kept, at most 13 frames longer than 10
    // ms fit, so joining cannot be avoided.
    const Sticker made = StickerSearch(targets()[target], {}, LongAnimation::SpeedUp)
                             .run(streamOf(movingDisc(30, 5)), cancelled);
    QVERIFY(made.ok);
    const DecodedSticker file = DecodedSticker::of(made.bytes, made.format);
    // Without this, an animation joined into a single frame could pass the check on the delays.
    QVERIFY(file.images.size() > 1);
    for (const int ms : file.durations)
        QVERIFY2(ms > 10, qPrintable(QStringLiteral("a frame of %1 ms").arg(ms)));
}

// Sets up a GUI application before the tests, which drawing caption text needs; the guiless
// variant would not provide one.
QTEST_MAIN(tst_StickerSearch)
#include "tst_stickersearch.moc"
