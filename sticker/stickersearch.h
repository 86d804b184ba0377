#pragma once

#include "codec/framestream.h"
#include "document/history.h"
#include "sticker/framebudget.h"
#include "sticker/frametiming.h"
#include "sticker/stickertarget.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <optional>

namespace sticker {

// What an animation longer than a target allows becomes.
enum class LongAnimation { SpeedUp, KeepStart };

// One encode the search tried.
struct Attempt
{
    int quality;
    double scale; // of the target's full size
    int minFrameMs; // 0: every frame kept
    qint64 bytes; // where the encode stopped past the limit, what it had written by then
};

struct Sticker
{
    bool ok = false;
    QByteArray bytes;
    Format format = Format::Png;
    QSize size;
    int frameCount = 0;
    int durationMs = 0; // 0 for a still
    int plays = 0; // how often the animation plays; 0: forever
    qint64 limit = 0; // 0: none
    bool tooLong = false; // the picture plays longer than the target allows
    bool firstFrameOnly = false; // an animation made into a still
    int sourceMs = 0; // how long the picture plays
    double scale = 1.0; // of the target's full size, where the size gave way
    int minFrameMs = 0; // where the frame rate gave way: no frame shows shorter
    int quality = 0; // the encoder's, from 0 to 100
    QList<Attempt> attempts;
    codec::HeldFrames shown; // what the file shows, made small enough for the preview
};

// Finds, for one target, the best sticker under the target's limit: the encoder's quality and
// colours give way first, then the size (down to the target's bound), then the frame rate
// (down to 5 frames a second). Any thread; stops soon once cancelled turns true.
class StickerSearch
{
public:
    static constexpr int LowestFps = 5;
    // Many stickers are searched for two at a time: a search keeps both cores busy much of the
    // time already. The searches at once share a budget for their painted frames, half as much
    // again as one search holds at most (PaintedFrames::MaxHeldBytes).
    static constexpr int SearchesAtOnce = 2;
    static constexpr qint64 HeldAtOnceBytes = 192 * 1024 * 1024;

    // Without a preview the sticker's shown frames stay empty: the file is not read back.
    enum class Preview { Made, None };
    StickerSearch(const Target &target, const QList<balloon::Caption> &captions,
                  LongAnimation longAnimation, Preview preview = Preview::Made);

    // What the preview holds at most: its frames fit its widget, all of them in this.
    static constexpr QSize PreviewSize { 512, 512 };
    static constexpr qint64 MaxPreviewBytes = 48 * 1024 * 1024;

    // The picture as the target plays it, before size or frame rate give way: an animation's
    // first frame for a still target, an animation too long sped up or cut, frames too short
    // for the target joined to the next.
    FrameTiming asPlayed(const codec::FrameStream &picture) const;

    // What the search tells while it works, on its own thread.
    struct Reports
    {
        // The search's step under way, from 1 (each a full encode, with any encoded beside it),
        // and the per cent of it done; told when either changes. How many steps a search takes
        // is known only when it ends.
        std::function<void(int step, int percent)> progress;
        // Before the first encode: the first frame as the sticker will show it at its full size
        // (the picture and its captions on the canvas), made small enough for the preview.
        std::function<void(const codec::HeldFrames &first)> painted;
    };
    // The picture's passes are made on this thread, as often as the search needs; painted frames
    // are held within the budget (by default one of the search's own), made afresh beyond it.
    Sticker run(const codec::FrameStream &picture, const std::atomic<bool> &cancelled,
                const Reports &reports = {}, FrameBudget *budget = nullptr) const;

private:
    Target m_target;
    QList<balloon::Caption> m_captions;
    LongAnimation m_long;
    Preview m_preview;
};

} // namespace sticker
