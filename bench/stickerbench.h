#pragma once

#include <QString>

namespace bench {

// Each chat's sticker made by the export's search from the benchmark's animations (a cartoon on
// a clear ground, a moving gradient, a panning photograph of 400 × 300 and 40 frames), beside a
// peer pipeline of the command-line tools given the same full-quality frames with a halving
// search of its own: bytes against the limit, PSNR against those frames, encodes tried, time.
void printStickerTable(const QString &filter, bool oursOnly = false);

} // namespace bench
