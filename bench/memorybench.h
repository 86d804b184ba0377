#pragma once

#include <QString>

namespace bench {

// Each chat's sticker of a small GIF that decodes to a great deal (600 frames of 800 × 800,
// 40 ms each, two shapes moving: about a megabyte, 1.5 GB decoded), made as the export window
// makes it: the peak resident size of the whole program while it is made, beside the size
// before; the time; the longest the GUI thread went without answering a 50 ms timer. Beside
// them the floor: one encode at the settings the search chose, frames decoded and painted as
// they are encoded and none held, its time and peak. Of the chats whose names hold filter.
void printExportMemoryTable(const QString &filter = {});

} // namespace bench
