#pragma once

#include <functional>

class QWidget;

namespace shell {

// Starts the editor, runs it until its window closes and returns the exit code, 0. Variants of
// the program (benchmarks, drills) pass whenShown to act on the window once it is shown.
int runEditor(int &argc, char **argv, const std::function<void(QWidget &window)> &whenShown = {});

} // namespace shell
