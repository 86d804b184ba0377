#pragma once

#include <QString>

namespace bench {

// Animated captions on generated gradients, FFmpeg's generated sources and photograph-like
// frames: press to the animated composite playing, beside a still caption's press to composite;
// then the composite's bytes, fidelity and encoding time beside gifsicle -O3 and FFmpeg's
// palettegen/paletteuse given the same frames. Prints its own table; only the sources whose names
// hold filter, if one is given.
void printAnimationTables(int runs, const QString &filter);

} // namespace bench
