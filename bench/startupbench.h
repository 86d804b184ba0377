#pragma once

#include "stats.h"

namespace bench {

// Starts the editor's benchmark build and the floor program in turn, runs times each, and
// reports the medians of: time to the first frame on screen, time to a clean exit when closed
// right after it, and peak resident memory.
QList<Row> startupRows(int runs);

} // namespace bench
