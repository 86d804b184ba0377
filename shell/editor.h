#pragma once

#include "document/picturedocument.h"
#include "shell/mainwindow.h"

#include <memory>

namespace shell {

// The editor as the program runs it: the design's fonts and Chinese texts, the document with the
// sample picture, the window, and the exit hook that releases the composite when the
// application is about to quit. Needs the application; the tests and the benchmark start it
// as the program does.
class Editor
{
public:
    Editor();
    // At the program's exit order: the exit hook first (unless it has run), then the window.
    ~Editor();
    Editor(const Editor &) = delete;
    Editor &operator=(const Editor &) = delete;

    MainWindow &window() const { return *m_window; }
    document::PictureDocument &document() { return m_document; }

    // The exit hook, then the window goes.
    void close();

private:
    document::PictureDocument m_document;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace shell
