/*
 * Derives shorter, faster or sparser timings from a list of frame numbers and the delays beside
 * it. The methods that alter a timing return a new one and leave their own as it was, so calls can
 * be chained. Both lists are indexed by the same position and must stay equally long.
 */
#include "sticker/frametiming.h"

#include <algorithm>
#include <numeric>

namespace sticker {

FrameTiming FrameTiming::of(const QList<int> &delays)
{
    FrameTiming timing;
    timing.delays = delays;
    for (qsizetype i = 0; i < delays.size(); ++i)
        timing.sources << int(i);
    return timing;
}

int FrameTiming::totalMs() const
{
    return std::accumulate(delays.begin(), delays.end(), 0);
}

FrameTiming FrameTiming::firstOnly() const
{
    FrameTiming first;
    if (!sources.isEmpty()) {
        first.sources = { sources.first() };
        first.delays = { 0 };
    }
    return first;
}

FrameTiming FrameTiming::spedUpTo(int maxMs) const
{
    FrameTiming faster = *this;
    const int total = totalMs();
    if (total <= maxMs)
        return faster;
    // Rounded down in turn, carrying the remainder, so that the whole ends within maxMs.
    qint64 shown = 0;
    int given = 0;
    // Delays 50, 50, 50 with maxMs 100 fall due at 33, 66 and 100, so they become 33, 33 and 34.
    for (int &delay : faster.delays) {
        shown += delay;
        const int due = int(shown * maxMs / total);
        delay = due - given;
        given = due;
    }
    return faster;
}

FrameTiming FrameTiming::firstMs(int maxMs) const
{
    FrameTiming first;
    int start = 0;
    // Delays 40, 40, 40 with maxMs 100 become 40, 40, 20.
    for (qsizetype i = 0; i < sources.size() && start < maxMs; ++i) {
        first.sources << sources[i];
        first.delays << std::min(delays[i], maxMs - start);
        start += delays[i];
    }
    return first;
}

FrameTiming FrameTiming::repeated(int times) const
{
    FrameTiming rounds;
    for (int i = 0; i < times; ++i) {
        rounds.sources << sources;
        rounds.delays << delays;
    }
    return rounds;
}

FrameTiming FrameTiming::atMostFrames(int frames) const
{
    // Ten frames of 30 ms cut to 4 have a share of 75: they merge into 90, 90, 90 and 30, and the
    // last joins to leave 90, 90, 120. Where all delays are 0 the share is still 1, which merges
    // everything into one frame.
    if (count() <= frames || frames <= 0)
        return *this;
    // Every frame but the last lasts at least the share, and the last joins the one before it
    // when it is shorter: never more frames than the whole holds shares.
    return atMostEvery(std::max(1, (totalMs() + frames - 1) / frames));
}

FrameTiming FrameTiming::atMostEvery(int minMs) const
{
    FrameTiming fewer;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (!fewer.sources.isEmpty() && fewer.delays.last() < minMs) {
            fewer.delays.last() += delays[i];
            continue;
        }
        fewer.sources << sources[i];
        fewer.delays << delays[i];
    }
    // A short last frame joins the one before it.
    if (fewer.sources.size() > 1 && fewer.delays.last() < minMs) {
        fewer.sources.removeLast();
        const int last = fewer.delays.takeLast();
        fewer.delays.last() += last;
    }
    return fewer;
}

QList<double> FrameTiming::changeShares(const QList<double> &addedUp) const
{
    if (sources.size() < 2 || addedUp.isEmpty())
        return {};
    // Falling sources would give shares that go back down; a repeated source is allowed and
    // repeats its share.
    for (qsizetype i = 0; i < sources.size(); ++i) {
        if (sources[i] < 0 || sources[i] >= addedUp.size()
            || (i > 0 && sources[i] < sources[i - 1]))
            return {};
    }
    // Counted from the first frame shown, so shares run from 0 to 1: sums of 2, 5 and 10 give 0,
    // 0.375 and 1.
    const double first = addedUp[sources.first()], total = addedUp[sources.last()] - first;
    if (total <= 0)
        return {};
    QList<double> shares;
    shares.reserve(sources.size());
    for (const int source : sources)
        shares << (addedUp[source] - first) / total;
    return shares;
}

} // namespace sticker
