#pragma once

#include <QImage>
#include <QRegion>
#include <cstdlib>

namespace codec {

// How closely one picture shows another, over the red, green and blue of each pixel: the peak
// signal-to-noise ratio (99 dB where they are the same) and the mean absolute difference.
struct Fidelity
{
    double psnr = 99.0;
    double meanDifference = 0.0;

    // Sums differences pixel by pixel, over one picture or over all the frames of an animation.
    class Sum
    {
    public:
        // A difference met by this many pixels.
        void add(int red, int green, int blue, qint64 pixels = 1)
        {
            for (const int diff : { red, green, blue }) {
                m_squares += double(diff) * diff * double(pixels);
                m_differences += double(std::abs(diff)) * double(pixels);
            }
            m_count += 3 * pixels;
        }
        // Pixels shown exactly.
        void addSame(qint64 pixels) { m_count += 3 * pixels; }
        // b against a, within where (all of a when empty).
        void add(const QImage &a, const QImage &b, const QRegion &where = {});
        Fidelity result() const;

    private:
        double m_squares = 0;
        double m_differences = 0;
        qint64 m_count = 0;
    };

    // b against a, within where (all of a when empty).
    static Fidelity of(const QImage &a, const QImage &b, const QRegion &where = {});
};

} // namespace codec
