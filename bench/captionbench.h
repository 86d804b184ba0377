#pragma once

#include "stats.h"

namespace bench {

// Add-caption latency, from a left press on the picture to the cover on screen again with the
// new composite, against the bare work done with plain widgets; idle and, withLoad, with every
// core busy; then, idle, a bottom text, and a balloon over two captions kept.
QList<Row> captionLatencyRows(int runs, bool withLoad);

// Resident memory after 10, 100 and 1000 captions, CPU time per caption, and the size of a
// saved composite.
QList<Row> steadyStateRows();

} // namespace bench
