/*
 * Draws the benchmarks' input pictures and runs the outside programs they are compared with. The
 * pictures depend on nothing but the frame number, the size and a fixed seed, so two runs measure
 * the same pixels. photographFrames() cuts or paints its frames from a single photographLike()
 * ground.
 */
#include "benchsources.h"

#include "stats.h"

#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

namespace bench {

QList<QImage> generatedFrames(int count)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame(336, 200, QImage::Format_RGB32);
        QPainter painter(&frame);
        QLinearGradient gradient(QPointF(i * 7 % 336, 0), QPointF(336 - i * 5 % 336, 200));
        gradient.setColorAt(0, QColor::fromHsv(i * 3 % 360, 160, 240));
        gradient.setColorAt(1, QColor::fromHsv((i * 3 + 150) % 360, 200, 120));
        painter.fillRect(frame.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 230, 60));
        // The disc stays whole: its centre runs from 40 to 295 across and 40 to 160 down, with a
        // radius of 30 in a frame of 336 by 200.
        painter.drawEllipse(QPointF(40 + i * 11 % 256, 100 + 60 * std::sin(i / 4.0)), 30, 30);
        frames << frame;
    }
    return frames;
}

double runMs(const QString &program, const QStringList &arguments)
{
    QProcess process;
    const qint64 start = monotonicNs();
    process.start(program, arguments);
    // waitForFinished() is also false when the program could not be started or runs beyond ten
    // minutes.
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    return double(monotonicNs() - start) / 1e6;
}

QImage photographLike(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator grain(11);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // From -5 to 5, one value for all three channels, so the grain changes brightness and
            // hardly the hue.
            const int g = int(grain.bounded(11)) - 5;
            const double shade = 0.5 + 0.5 * std::sin(x / 37.0) * std::cos(y / 29.0);
            line[x] = qRgb(qBound(0, int(170 + 70 * shade) + g, 255),
                           qBound(0, int(150 + 60 * std::sin((x + y) / 53.0)) + g, 255),
                           qBound(0, int(140 + 50 * std::cos(x / 71.0)) + g, 255));
        }
    }
    return image;
}

QList<QImage> photographFrames(QSize size, int count, bool pan)
{
    // Widened by the whole pan: 20 frames of 500 need 560 pixels, and the last view, from 57 to
    // 557, still lies inside.
    const QImage ground = photographLike(size + QSize(pan ? 3 * count : 0, 0));
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage frame = ground.copy(QRect(QPoint(pan ? 3 * i : 0, 0), size));
        if (!pan) {
            QPainter painter(&frame);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(60, 40, 30));
            painter.drawEllipse(QPointF(50 + 12 * i, size.height() / 2.0), 28, 28);
        }
        frames << frame;
    }
    return frames;
}

} // namespace bench
