#pragma once

#include "codec/framestream.h"

namespace codec {

// The frames of a stream made on a thread of their own, at most a few ahead of the one taking
// them: where making a frame costs about what taking it does (mapping it to a palette, then
// filtering and deflating it), a pass keeps two cores busy. The maker is stopped and waited for
// before a pass returns.
FrameStream madeAhead(const FrameStream &frames, int most = 2);

} // namespace codec
