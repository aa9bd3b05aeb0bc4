#pragma once
// A picture in memory: 32-bit pixels 0xAARRGGBB, rows top-down, no padding.
// This is the layout of QImage::Format_ARGB32/RGB32, so the player can show it
// without a conversion. Recorded screen pictures are opaque (alpha 0xFF); cursor
// images carry real alpha.
#include <cstdint>
#include <vector>

namespace rec {

// Cursor pixels that invert the screen (a set AND-mask bit over a colour) show
// the screen under them XOR their colour, as Windows draws them. They carry
// this alpha, which the icon decoder keeps free (a decoded alpha of 1 is taken
// as 2): only drawImageBlended gives it a meaning.
inline constexpr std::uint32_t kInvertAlpha = 0x01;
constexpr std::uint32_t invertingPixel(std::uint32_t rgb) {
    return kInvertAlpha << 24 | (rgb & 0xFFFFFFu);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width); }
    const std::uint32_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    std::uint32_t at(int x, int y) const { return row(y)[x]; }
    bool operator==(const Image&) const = default;
};

// Copies src into dst with its top-left corner at (x, y), clipped to dst.
void drawImage(Image& dst, const Image& src, int x, int y);

// Copies the w x h rectangle at (x, y) of src to the same place in dst, clipped
// to both.
void copyArea(const Image& src, Image& dst, int x, int y, int w, int h);

// Copies the rectangle of src whose top-left corner is (x, y) and whose size is
// dst's into dst at (0, 0). Pixels of dst whose source lies outside src keep
// their values (the player's save-under of a cursor partly off the picture).
void copyRect(const Image& src, int x, int y, Image& dst);

// Draws src over dst at (x, y), clipped, blending by src's alpha (for cursors);
// pixels of kInvertAlpha XOR their colour into dst.
void drawImageBlended(Image& dst, const Image& src, int x, int y);

}  // namespace rec
