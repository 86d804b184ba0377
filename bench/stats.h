#pragma once

#include <QList>
#include <QString>
#include <algorithm>
#include <chrono>

namespace bench {

inline qint64 monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The value below which the given share of the samples lie (0.5 for the median).
inline double percentile(QList<double> samples, double share)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = qsizetype(share * double(samples.size() - 1) + 0.5);
    return samples.at(std::min(index, samples.size() - 1));
}

struct Row
{
    QString measure;
    double editor;
    double floor; // 0 where there is no floor to compare with
    QString unit;
};

} // namespace bench
