#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace bench {

// A moving gradient with a moving disc, as many stickers are: 336 × 200.
QList<QImage> generatedFrames(int count);
// Like a photograph: smooth shading with grain, thousands of colours, on a light ground; the
// view pans across it (every pixel changes) or a disc moves over it (most stay).
QImage photographLike(QSize size);
QList<QImage> photographFrames(QSize size, int count, bool pan);

// How long a program took, in milliseconds; -1 (and its errors printed) if it failed.
double runMs(const QString &program, const QStringList &arguments);

} // namespace bench
