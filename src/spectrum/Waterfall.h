#pragma once

#include <QImage>
#include <QObject>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane {

/// The recent scope sweeps as a scrolling colour image: one row of pixels per sweep, the newest
/// on top. When the edges move by whole pixels with the span unchanged (tuning in centre mode)
/// the older rows move sideways with them, so a signal keeps its column for its frequency.
///
/// Lives on the GUI thread. The observed properties notify only on a real change; every
/// `append` makes a new image, so `imageChanged` fires on each one.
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
    /// the first sweep and after `reset`. Independent of later appends.
    QImage image() const { return image_; }
    /// Frequency (Hz) of the image's left column; absent while empty.
    std::optional<qint64> lowerEdge() const { return lowerEdge_; }
    /// Upper minus lower edge (Hz) of the sweeps in the image; 0 while empty.
    qint64 span() const { return span_; }

    /// Pixels per row, one per bin; 0 while empty.
    std::int64_t width() const { return width_; }
    /// The pixel buffer behind the image: rows of red, green, blue, 255, row 0 first; black
    /// is 0, 0, 0, 255.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    /// Exact frequency (Hz) of the left column, advanced in whole-pixel steps.
    double alignedLowerEdge() const { return alignedLowerEdge_; }

    /// Adds one raw sweep (amplitudes 0...1, edges in Hz) as the newest row and renders a new
    /// image. A different bin count or span starts a black image; an empty sweep does nothing.
    void append(std::span<const float> points, std::int64_t lowerEdge, std::int64_t upperEdge);

    /// Back to empty: no image, no pixels, no lower edge, span 0.
    void reset();

signals:
    void imageChanged();
    void lowerEdgeChanged();
    void spanChanged();

private:
    void restart(std::int64_t lowerEdge);
    void shift(std::int64_t pixels);
    void scroll();
    void paintTopRow(std::span<const float> points);
    void render();
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_ * bytesPerPixel); }

    QImage image_;
    std::vector<std::uint8_t> pixels_;
    std::int64_t width_ = 0;
    std::optional<qint64> lowerEdge_;
    qint64 span_ = 0;
    double alignedLowerEdge_ = 0.0;
};

} // namespace orvane
