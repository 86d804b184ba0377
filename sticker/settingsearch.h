#pragma once

#include "codec/bytecap.h"
#include "codec/framestream.h"
#include "sticker/frameprobe.h"
#include "sticker/qualityrange.h"
#include "sticker/sizemodel.h"
#include "sticker/stickerencoder.h"
#include "sticker/stickersearch.h"

#include <QByteArray>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

namespace sticker {

// The search for the best quality of a sticker's frames at one size and frame rate. The first
// setting probes the first few frames to foretell where to start; every encode stops once its
// file passes the limit and tells the size model what it made, for this setting and the next;
// a floor foretold far over is not encoded. The quality to try after one that does not fit is
// chosen before that one's result, so that an encoder of one thread (WebP, APNG in every colour)
// encodes it on the other core at the same time, where the frames are held (else each encode's
// pass decodes the picture again, and two at once hold twice what one does); the encodes made
// are the same either way. The probes take both cores too: WebP its best quality on the other,
// the lower ones and the encode they foretell on this one; GIF and APNG their best and their
// floor at once, each stopped once the other tells it is of no use; and a setting's floor, the
// last quality it tries, is encoded beside the next setting's first encode (WebP), chosen before
// the floor's result is known. The model counts a smaller size's pixels by what its first frames
// take against the size probed; a later setting whose palette's slope nothing measured probes
// the top of the palette, where its floor leaves room.
class SettingSearch
{
public:
    // What a pixel of the setting probed made at a quality, foretold from its first frames:
    // against it, another size's probe at that quality tells how many bytes a pixel of that
    // size takes.
    struct Probed
    {
        int quality = -1; // -1: none was probed
        double perPixel = 0;
        double scale = 1.0;
    };
    // What the settings of one sticker's search share.
    struct Shared
    {
        Format format;
        qint64 limit; // 0: none
        const std::atomic<bool> &cancelled;
        SizeModel &model;
        Probed &probed;
        QList<Attempt> &attempts;
        std::function<void()> began; // before each full encode that tells its progress
        StickerEncoder::Progress encoding; // how far that encode has got
    };

    // pixels: width × height × frames; floor: the lowest quality tried before giving way;
    // changeShares: how the frames' change is spread over them (see codec::ByteCap::changed).
    SettingSearch(const Shared &shared, const codec::FrameStream &frames, double pixels, int floor,
                  double scale, int minFrameMs, bool held, QList<double> changeShares = {});

    // Told before this setting encodes its floor, the last quality it tries (an encoder of one
    // thread only): the next setting then plans its first encode (see planFirst()).
    void setBeforeFloor(std::function<void()> beforeFloor)
    {
        m_beforeFloor = std::move(beforeFloor);
    }
    // Chooses the first quality to try before the setting before this one knows whether its
    // floor fits, so that where the frames are held it is encoded on the other core meanwhile;
    // chosen so either way, the encodes made are the same.
    void planFirst();
    // The best file under the limit; empty where none fits, or cancelled.
    QByteArray run();
    int quality() const { return m_range.fits(); }
    const codec::FrameStream &frames() const { return m_frames; }
    double scale() const { return m_scale; }
    int minFrameMs() const { return m_minFrameMs; }
    // What the floor made, or was foretold to make, per pixel, where it did not fit; else 0.
    double floorPerPixel() const { return m_floorPerPixel; }

private:
    struct Tried
    {
        int quality = -1;
        QByteArray bytes;
        codec::ByteCap cap;
    };
    // An encode on a thread of its own; dropped, it is stopped and waited for.
    struct Running
    {
        Tried tried;
        std::atomic<bool> stopped = false;
        std::atomic<bool> telling = false; // read as it goes: it may be handed over
        bool announced = false; // began() was told as it started
        std::unique_ptr<QThread> thread;
        ~Running();
    };
    void weighPixels();
    void probeTop();
    void probe();
    void probeBestAndFloor();
    void judgeBest(double best);
    // telling: the encode tells its progress, as the step of the search under way.
    void encode(Tried &tried, const std::atomic<bool> &stop,
                const std::atomic<bool> &telling) const;
    void announce() const;
    std::unique_ptr<Running> start(int quality, bool telling) const;
    // Waits for it to end, stopping it at once where stop says so, or once cancelled.
    void finish(Running &running, bool stop) const;
    void told(Tried &tried);
    int worthEncoding(const QualityRange &range, const SizeModel &model) const;
    double foretoldOver(int quality, const SizeModel &model) const;
    int afterOver(int quality) const;

    Shared m_shared;
    codec::FrameStream m_frames;
    double m_pixels;
    // The pixels as the size model counts them: weighed by the bytes a pixel at this size takes
    // against one at the size probed.
    double m_modelPixels;
    bool m_weighed = false;
    int m_floor;
    double m_scale;
    int m_minFrameMs;
    bool m_held;
    QList<double> m_changeShares;
    QualityRange m_range;
    FrameProbe m_probe;
    QByteArray m_best;
    std::unique_ptr<Running> m_ahead; // begun while the probes, or the setting before, went on
    std::function<void()> m_beforeFloor;
    double m_floorPerPixel = 0;
    double m_bestBytes = 0; // of the best quality, foretold or made at this setting
};

} // namespace sticker
