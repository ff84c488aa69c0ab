#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvane {

struct PaletteColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const PaletteColor &) const = default;
};

/// The waterfall's colour scale: black through blue, cyan and yellow to red, as 256 entries so
/// that painting a row is a table look-up per pixel. Built once, on first use, and shared.
class WaterfallPalette {
public:
    static constexpr std::size_t size = 256;

    static const WaterfallPalette &shared();

    const PaletteColor &operator[](std::uint8_t index) const { return entries_[index]; }

    /// Entry for an amplitude on the 0...1 scale: above 1 is the top entry; below 0 and NaN
    /// are the bottom one; otherwise the integer part of amplitude * 255.
    static std::uint8_t indexFor(float amplitude) {
        if (!(amplitude > 0.0F)) // also catches NaN
            return 0;
        if (amplitude > 1.0F)
            return 255;
        return static_cast<std::uint8_t>(amplitude * 255.0F);
    }

private:
    WaterfallPalette();

    std::array<PaletteColor, size> entries_;
};

} // namespace orvane
