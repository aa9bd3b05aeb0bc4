/*
 * Hands drawing to JavaScript, which works on the image's pixels in the module's own memory. Each
 * method passes the pixel pointer with the image's size, and a four-number array through which the
 * script reports the touched area. That array comes back to the caller as a rectangle.
 */
#include "web/native/browser_drawer.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, recplay_draw_text, (unsigned* pixels, int width, int height, int x, int y, const char* text,
                                const char* face, int pointSize, int styles, unsigned rgb, int* touched), {
    Module.recplayNative.drawText(pixels, width, height, x, y, UTF8ToString(text), UTF8ToString(face),
                                  pointSize, styles, rgb, touched);
});
EM_JS(void, recplay_draw_ellipse, (unsigned* pixels, int width, int height, int left, int top, int w,
                                   int h, unsigned rgb, int pen, int* touched), {
    Module.recplayNative.drawEllipse(pixels, width, height, left, top, w, h, rgb, pen, touched);
});
// clang-format on

namespace web {

rec::Rect BrowserDrawer::drawText(rec::Image& target, int x, int y, const std::string& utf8,
                                  const player::FontSpec& font, std::uint32_t rgb) {
    // An empty rectangle tells the caller that nothing was drawn.
    if (target.empty() || utf8.empty()) return {};
    // The styles travel as one bit each, so bold and underlined text passes 1 | 4 = 5; the script
    // must read the same bits.
    const int styles =
        (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0) | (font.strikeOut ? 8 : 0);
    // Starts as zeros, so the result is defined even if the script writes nothing to it.
    int touched[4] = {0, 0, 0, 0};
    // The strings are read up to their terminating null, so text after an embedded null is not
    // drawn.
    recplay_draw_text(target.pixels.data(), target.width, target.height, x, y, utf8.c_str(), font.face.c_str(),
                      font.pointSize, styles, rgb, touched);
    return rec::Rect{touched[0], touched[1], touched[2], touched[3]};
}

rec::Rect BrowserDrawer::drawEllipse(rec::Image& target, int left, int top, int width, int height, std::uint32_t rgb,
                                     int penWidth) {
    if (target.empty()) return {};
    int touched[4] = {0, 0, 0, 0};
    recplay_draw_ellipse(target.pixels.data(), target.width, target.height, left, top, width, height, rgb, penWidth,
                         touched);
    return rec::Rect{touched[0], touched[1], touched[2], touched[3]};
}

}  // namespace web
