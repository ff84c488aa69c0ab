#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>
#include <optional>
#include <span>

namespace orvane {

/// The recent scope sweeps as a scrolling colour image: one row of pixels per sweep, the newest
/// on top. When the edges move by whole pixels with the span unchanged (tuning in centre mode)
/// the older rows move sideways with them, so a signal keeps its column for its frequency.
///
/// The rows live in a ring: a sweep overwrites the oldest row in place and becomes the newest,
/// so an append costs one row, not a move of the whole history. Readers that draw every sweep
/// take the ring and the index of its newest row; `image()` composes the picture in display
/// order for those that want one image.
///
/// Lives on the GUI thread. The observed properties notify only on a real change; every
/// `append` adds a row, so `imageChanged` fires on each one.
class Waterfall : public QObject {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(std::optional<qint64> lowerEdge READ lowerEdge NOTIFY lowerEdgeChanged)
    Q_PROPERTY(qint64 span READ span NOTIFY spanChanged)

public:
    /// Rows kept: the oldest is dropped once this many sweeps have arrived.
    static constexpr std::int64_t rows = 300;
    static constexpr std::int64_t bytesPerPixel = 4;

    explicit Waterfall(QObject *parent = nullptr);

    /// `width` x `rows` pixels in Format_RGBX8888, row 0 the newest sweep; a null image until
    /// the first sweep and after `reset`. A new image each call, independent of later appends:
    /// it copies the whole history, so what draws every sweep reads `ring()` instead.
    QImage image() const;
    /// Frequency (Hz) of the image's left column; absent while empty.
    std::optional<qint64> lowerEdge() const { return lowerEdge_; }
    /// Upper minus lower edge (Hz) of the sweeps in the image; 0 while empty.
    qint64 span() const { return span_; }

    /// Pixels per row, one per bin; 0 while empty.
    std::int64_t width() const { return width_; }
    /// Row `age` of the history, 0 the newest sweep and `rows` - 1 the oldest: red, green,
    /// blue, 255 per pixel; black is 0, 0, 0, 255. Empty while the waterfall is, or when
    /// `age` is out of range.
    std::span<const std::uint8_t> row(std::int64_t age) const;
    /// Exact frequency (Hz) of the left column, advanced in whole-pixel steps.
    double alignedLowerEdge() const { return alignedLowerEdge_; }

    /// The storage behind `row()`: `width` x `rows` pixels in Format_RGBX8888 in ring order,
    /// the newest sweep at `newestRow()` and older ones below it, wrapping from the last line
    /// to the first. Null while empty. Read it in place: a copy that is still held when the
    /// next sweep arrives makes that sweep copy the whole ring.
    const QImage &ring() const { return ring_; }
    /// The ring line that holds the newest sweep.
    int newestRow() const { return newestRow_; }

    /// Counts every sweep appended, for readers that keep work per row: the rows appended
    /// since they last looked are the only new ones, unless `rewrites()` moved on too.
    std::uint64_t appends() const { return appends_; }
    /// Counts every change to rows already in the ring: a restart, a sideways shift, a reset.
    std::uint64_t rewrites() const { return rewrites_; }

    /// Adds one raw sweep (amplitudes 0...1, edges in Hz) as the newest row. A different bin
    /// count or span starts a black image; an empty sweep does nothing.
    void append(std::span<const float> points, std::int64_t lowerEdge, std::int64_t upperEdge);

    /// Back to empty: no image, no pixels, no lower edge, span 0.
    void reset();

signals:
    void imageChanged();
    void lowerEdgeChanged();
    void spanChanged();

private:
    bool restart(std::int64_t lowerEdge);
    void shift(std::int64_t pixels);
    void paintNewestRow(std::span<const float> points);
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_ * bytesPerPixel); }

    QImage ring_;
    int newestRow_ = 0;
    std::uint64_t appends_ = 0;
    std::uint64_t rewrites_ = 0;
    std::int64_t width_ = 0;
    std::optional<qint64> lowerEdge_;
    qint64 span_ = 0;
    double alignedLowerEdge_ = 0.0;
};

} // namespace orvane
