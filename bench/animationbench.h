#pragma once

namespace bench {

// Animated captions on generated gradients, FFmpeg's generated sources and photograph-like
// frames: press to the animated composite playing, beside a still caption's press to composite;
// then the composite's bytes, fidelity and encoding time beside gifsicle -O3 and FFmpeg's
// palettegen/paletteuse given the same frames. Prints its own table.
void printAnimationTables(int runs);

} // namespace bench
