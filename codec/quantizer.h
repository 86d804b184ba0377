#pragma once

#include <QImage>
#include <QList>
#include <vector>

struct liq_attr;
struct liq_histogram;
struct liq_result;

namespace codec {

// How long a palette may take: Careful for what is shown, Rough (libimagequant's fastest) where
// only the size of the file it makes is wanted, as when a search foretells a size from a few
// frames.
enum class PaletteEffort { Careful, Rough };

// The program's one door to libimagequant: a palette of at most a number of colours, learnt
// from a histogram of many images or from one image, and images mapped to it. Any thread, one
// at a time.
class Quantizer
{
public:
    // speed: libimagequant's, 1 (best) to 10 (fastest). oneThread: work on the calling thread
    // alone, where the other cores have work of their own (libimagequant's helper threads then
    // only wait, spinning, and take time from it).
    Quantizer(int maxColours, int speed, bool oneThread = false);
    ~Quantizer();
    Quantizer(const Quantizer &) = delete;
    Quantizer &operator=(const Quantizer &) = delete;

    // A colour the palette keeps as it is.
    void addFixed(QRgb colour);
    // Adds an image's colours to the histogram; pixels the mask marks (one byte a pixel, row by
    // row; empty for none) count for nothing. False if it failed.
    bool learn(const QImage &image, const std::vector<uint8_t> &ignored = {});
    // The same for a sample of about samplePixels of the image's pixels, evenly spread, where
    // it is the index-th of count images alike (an animation's frames): each is sampled at other
    // pixels, and every pixel is learnt in one image at least. One image is learnt whole.
    // libimagequant settles a histogram of every pixel of a long animation in seconds, and past
    // a bound of its own coarsens every colour: a palette of a sample may be as good.
    bool learnSample(const QImage &image, int index, int count, qsizetype samplePixels,
                     const std::vector<uint8_t> &ignored = {});
    // Adds colours, each with its count of pixels, to the histogram; false if it failed.
    bool learnColours(const QList<QRgb> &colours, const std::vector<int> &pixels);
    // The palette of what was learnt; false if it failed.
    bool settle();
    // The palette of this image alone, with the fixed colours; false if it failed.
    bool settleOn(const QImage &image);
    bool isSettled() const { return m_result != nullptr; }

    // Maps the image to the palette, one index a pixel into rows (one pointer a row); false if
    // it failed. Mapping refines the palette a little.
    bool map(const QImage &image, unsigned char **rows, float dithering);
    bool map(const QImage &image, std::vector<uint8_t> &indices, float dithering);
    // The palette now, as RGBA.
    QList<QRgb> palette() const;

    // The speed for a palette of this effort: libimagequant's fastest for a rough one.
    static int speedFor(PaletteEffort effort, int careful)
    {
        return effort == PaletteEffort::Rough ? 10 : careful;
    }

private:
    bool learnEvery(const QImage &image, const std::vector<uint8_t> &ignored, int step, int phase);

    liq_attr *m_attr;
    liq_histogram *m_histogram;
    liq_result *m_result = nullptr;
    QList<QRgb> m_fixed;
    bool m_oneThread;
};

} // namespace codec
