/*
 * Compares pictures channel by channel: add() gathers squared and absolute differences in a Sum,
 * which may run over many frames, and result() turns the totals into decibels and a mean. Alpha
 * takes no part.
 */
#include "codec/fidelity.h"

#include <cmath>

namespace codec {

Fidelity Fidelity::Sum::result() const
{
    // With no squares the ratio below would divide by zero, so equal pictures get a fixed 99 dB.
    if (m_count == 0 || m_squares == 0)
        return { 99.0, m_count == 0 ? 0.0 : m_differences / double(m_count) };
    const double mse = m_squares / double(m_count);
    // A difference of 1 in every channel makes the mse 1, which gives about 48.1 dB.
    return { 10 * std::log10(255.0 * 255.0 / mse), m_differences / double(m_count) };
}

void Fidelity::Sum::add(const QImage &a, const QImage &b, const QRegion &where)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // A region wholly outside a adds nothing, not even to the count.
    const QRegion region = where.isEmpty() ? QRegion(x.rect()) : where & x.rect();
    for (const QRect &rect : region) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
            const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
            for (int col = rect.left(); col <= rect.right(); ++col)
                add(qRed(p[col]) - qRed(q[col]), qGreen(p[col]) - qGreen(q[col]),
                    qBlue(p[col]) - qBlue(q[col]));
        }
    }
}

Fidelity Fidelity::of(const QImage &a, const QImage &b, const QRegion &where)
{
    Sum sum;
    sum.add(a, b, where);
    return sum.result();
}

} // namespace codec
