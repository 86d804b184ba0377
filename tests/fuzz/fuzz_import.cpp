// libFuzzer target for the import decision: picture bytes in; whether the picture boxes would
// take them, and what a box that takes them gives back, out.
#include "pictures/picturebox.h"
#include "pictures/picturecheck.h"

#include <QApplication>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_import";
    static char *argv[] = { name, nullptr };
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    static pictures::PictureBox box;
    Q_UNUSED(app);

    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (pictures::PictureCheck::of(bytes).outcome == pictures::PictureCheck::Outcome::Showable) {
        box.setPicture(bytes);
        if (box.picture() != bytes)
            std::abort();
    }
    return 0;
}
