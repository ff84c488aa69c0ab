#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

#include <cstdint>
#include <vector>

class QPainter;

namespace orvane {

/// The waterfall as the view shows it: the ring of sweeps stretched to a size in device pixels,
/// newest row on top, with bilinear smoothing in both directions.
///
/// Two stages, so that a sweep costs its own lines and not the picture: a copy of the ring whose
/// lines are already scaled to the target width (same ring order, same line count), updated
/// row by row as sweeps arrive; and the picture, a ring of device lines of its own. Each device
/// line stands for a fixed place in the history of sweeps (sweep s covers lines s x f to
/// (s + 1) x f for f device lines per sweep), so a sweep adds its f lines at the top and the
/// older lines keep what they hold; only the lines that blend with a sweep not yet there (at the
/// top) or one already gone (at the bottom) are made again. Both rings are rebuilt whole only
/// when the target size, the source or rows already drawn change. Drawing is two unscaled copies,
/// one either side of the picture ring's wrap.
///
/// A view with fewer device lines than the ring has sweeps blends its lines afresh on every
/// sweep instead: a line there spans several sweeps, its samples move with every one, and the
/// picture is smaller than the ring.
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

    /// Draws the picture at `deviceSize` (device pixel ratio `dpr`) with its top-left corner at
    /// `at` (points); false, drawing nothing, when there is nothing to draw or no memory to draw
    /// it in.
    bool paint(QPainter &painter, QPointF at, const Source &source, QSize deviceSize, double dpr);

    /// Forgets what was scaled, for a source that is another ring altogether.
    void invalidate() { rowsValid_ = false; }

private:
    struct Tap {
        int first = 0;  ///< the left (or upper) of the two samples blended
        int second = 0; ///< the right (or lower) one; the same at the last sample
        int weight = 0; ///< of `second`, out of 256
    };
    static std::vector<Tap> taps(int sourceLength, int targetLength);

    enum class Change { none, appended, whole };
    Change updateRows(const Source &source, int deviceWidth);
    void scaleLine(const QImage &ring, int line);
    /// Makes the picture's lines for history places `from` ... `to` (inclusive).
    void composeLines(std::int64_t from, std::int64_t to);
    /// Blends every line afresh, for a picture of fewer lines than the ring.
    void composeAll();
    /// The newest history place drawn, the one at the top, for `appends` sweeps.
    std::int64_t topLine(std::uint64_t appends) const;

    std::vector<Tap> columns_;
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
    /// The sweep in the ring's newest line, as the lines were composed.
    int newestRow_ = 0;

    QImage picture_;
    bool pictureValid_ = false;
    /// Device lines per sweep, and whether that is at least one: whether the picture is a ring.
    double linesPerSweep_ = 1.0;
    bool isRing_ = false;
    std::vector<Tap> lines_;
    /// The lines at the top made with a sweep still to come, from here up: made again on the
    /// next sweep (the bottom's, which blend the oldest sweep with one already gone, are found
    /// from the sweep count each time).
    std::int64_t provisionalFrom_ = 0;
    std::int64_t top_ = 0;
};

} // namespace orvane
