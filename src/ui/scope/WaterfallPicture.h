#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace orvane {

/// The waterfall as the view shows it: the ring of sweeps stretched to a size in device pixels,
/// newest row on top, with bilinear smoothing in both directions.
///
/// Two stages, so that a sweep costs one row of horizontal scaling: a copy of the ring whose
/// lines are already scaled to the target width (same ring order, same line count), updated
/// row by row as sweeps arrive and rebuilt whole only when the target width, the source or
/// rows already drawn change; and the picture, whose every line is a blend of two scaled ring
/// lines taken in display order, so the ring's wrap leaves no seam.
class WaterfallPicture {
public:
    /// Where the rows come from, as of the paint that asks.
    struct Source {
        /// Format_RGBX8888 lines in ring order; null draws nothing.
        const QImage *ring = nullptr;
        /// The ring line of the newest sweep, drawn at the top.
        int newestRow = 0;
        /// Sweeps appended so far: the lines written since the last call are the newest ones.
        std::uint64_t appends = 0;
        /// Moves on whenever lines already in the ring were changed in place.
        std::uint64_t rewrites = 0;
    };

    /// The picture at `deviceSize` (Format_RGB32, device pixel ratio `dpr`); a null image when
    /// there is nothing to draw or no memory to draw it in. Valid until the next call.
    const QImage &picture(const Source &source, QSize deviceSize, double dpr);

    /// Forgets what was scaled, for a source that is another ring altogether.
    void invalidate() { rowsValid_ = false; }

private:
    struct Tap {
        int first = 0;  ///< the left (or upper) of the two samples blended
        int second = 0; ///< the right (or lower) one; the same at the last sample
        int weight = 0; ///< of `second`, out of 256
    };
    static std::vector<Tap> taps(int sourceLength, int targetLength);

    bool updateRows(const Source &source, int deviceWidth);
    void scaleLine(const QImage &ring, int line);
    void compose(int newestRow);

    std::vector<Tap> columns_;
    std::vector<Tap> lines_;
    int linesSource_ = 0;
    int sourceWidth_ = 0;
    /// One source line converted to 0xffRRGGBB words, the target's pixel format.
    std::vector<std::uint32_t> sourceLine_;
    /// Per target pixel, its two samples from `sourceLine_`, and its weight once per byte.
    std::vector<std::uint32_t> lefts_;
    std::vector<std::uint32_t> rights_;
    std::vector<std::uint16_t> byteWeights_;
    QImage rows_;
    bool rowsValid_ = false;
    std::uint64_t appends_ = 0;
    std::uint64_t rewrites_ = 0;
    QImage picture_;
    bool pictureValid_ = false;
};

} // namespace orvane
