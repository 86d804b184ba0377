#include "sticker/sizemodel.h"

#include <cmath>

namespace sticker {

namespace {

// The log of bytes a quality step adds, where two encodes have not yet told it: from encodes
// of the benchmark's cartoon, gradient and photograph.
double typicalSlope(codec::Format format)
{
    switch (format) {
    case codec::Format::WebM:
        return 0.07; // the crf: bytes halve about every 6
    case codec::Format::WebP:
        return 0.03;
    default:
        return 0.012; // the colours of a palette
    }
}

} // namespace

SizeModel::SizeModel(codec::Format format)
    : m_format(format)
{
}

void SizeModel::add(int quality, double bytes, double pixels, Kind kind)
{
    if (bytes > 0 && pixels > 0)
        m_points << Point { quality, std::log(bytes / pixels), kind };
}

// WebP's quality 100 is lossless, a mode of its own: it tells nothing of the lossy qualities.
bool SizeModel::losslessApart(int quality) const
{
    return m_format == codec::Format::WebP && quality >= 100;
}

// The lossless probe against the lossy probe of the lowest quality.
bool SizeModel::lossyNoSmaller() const
{
    const Point *lossless = nullptr, *lowest = nullptr;
    for (const Point &point : m_points) {
        if (point.kind != Kind::Probe)
            continue;
        if (losslessApart(point.quality))
            lossless = &point;
        else if (!lowest || point.quality < lowest->quality)
            lowest = &point;
    }
    return lossless && lowest && lowest->perPixel >= lossless->perPixel;
}

QList<SizeModel::Point> SizeModel::pointsOf(Kind kind) const
{
    QList<Point> points;
    for (const Point &point : m_points)
        if (point.kind == kind && !losslessApart(point.quality))
            points << point;
    return points;
}

// A PNG's or an animated PNG's quality 100 keeps every colour, where the others keep a palette:
// its bytes tell where that mode ends, not how the palette's colours grow.
bool SizeModel::truecolourApart(int quality) const
{
    return (m_format == codec::Format::Png || m_format == codec::Format::Apng) && quality >= 100;
}

// Through the two newest encodes of distinct qualities in one mode: the secant that closes in on
// a size.
std::optional<double> SizeModel::slopeOf(const QList<Point> &points) const
{
    for (qsizetype i = points.size() - 1; i > 0; --i) {
        for (qsizetype j = i - 1; j >= 0; --j) {
            const int apart = points[i].quality - points[j].quality;
            if (apart == 0
                || truecolourApart(points[i].quality) != truecolourApart(points[j].quality))
                continue;
            const double measured = (points[i].perPixel - points[j].perPixel) / apart;
            // Noise of a few bytes between near qualities, or a larger file at a lower quality,
            // says nothing reliable of the slope.
            if (measured > 0.001)
                return measured;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool SizeModel::slopeMeasured() const
{
    return slopeOf(pointsOf(Kind::Full)) || slopeOf(pointsOf(Kind::Probe));
}

std::optional<std::pair<QList<SizeModel::Point>, double>> SizeModel::basis() const
{
    const QList<Point> full = pointsOf(Kind::Full), probes = pointsOf(Kind::Probe);
    if (full.isEmpty() && probes.isEmpty())
        return std::nullopt;
    const double slope = slopeOf(full).value_or(slopeOf(probes).value_or(typicalSlope(m_format)));
    // Every colour kept tells little of how large a palette's file is (on the moving gradient
    // 848 KB against 205 KB for 72 colours): a palette's encode anchors the others, a full one
    // before a probe, where there is one.
    const auto palettesOf = [this](QList<Point> points) {
        points.removeIf([this](const Point &point) { return truecolourApart(point.quality); });
        return points;
    };
    for (const QList<Point> &anchors : { palettesOf(full), palettesOf(probes), full }) {
        if (!anchors.isEmpty())
            return std::pair { anchors, slope };
    }
    return std::pair { probes, slope };
}

std::optional<double> SizeModel::qualityFor(double bytes, double pixels) const
{
    const auto known = basis();
    if (!known || bytes <= 0 || pixels <= 0)
        return std::nullopt;
    const auto &[anchors, slope] = *known;
    const double wanted = std::log(bytes / pixels);
    // From the encode nearest in size to the one wanted.
    const Point *nearest = &anchors.first();
    for (const Point &point : anchors)
        if (std::abs(point.perPixel - wanted) < std::abs(nearest->perPixel - wanted))
            nearest = &point;
    const double quality = nearest->quality + (wanted - nearest->perPixel) / slope;
    // Every colour kept is foretold from encodes that kept them, where there are any.
    const std::optional<double> truecolour
        = truecolourApart(100) ? bytesAt(100, pixels) : std::nullopt;
    return quality >= 99.5 && truecolour && *truecolour > bytes ? 99.0 : quality;
}

std::optional<double> SizeModel::bytesAt(int quality, double pixels) const
{
    if (truecolourApart(quality)) {
        // From the newest encode that kept every colour, a full one before a probe.
        std::optional<double> perPixel;
        for (const Kind kind : { Kind::Probe, Kind::Full }) {
            for (const Point &point : m_points)
                if (point.kind == kind && truecolourApart(point.quality))
                    perPixel = point.perPixel;
        }
        return perPixel ? std::optional(pixels * std::exp(*perPixel)) : std::nullopt;
    }
    const auto known = basis();
    if (!known || losslessApart(quality))
        return std::nullopt;
    const auto &[anchors, slope] = *known;
    // From the encode nearest in quality.
    const Point *nearest = &anchors.first();
    for (const Point &point : anchors)
        if (std::abs(point.quality - quality) < std::abs(nearest->quality - quality))
            nearest = &point;
    return pixels * std::exp(nearest->perPixel + (quality - nearest->quality) * slope);
}

} // namespace sticker
