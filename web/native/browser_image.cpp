/*
 * Decodes a picture in two calls, because the pixel buffer can only be sized once the script has
 * reported width and height. The script holds the result, or the error text, between the calls, so
 * the matching take has to follow before another decode.
 */
#include "web/native/browser_image.h"

#include <emscripten.h>

#include <utility>

// clang-format off
// 0 and the size in size[0], size[1]; or 1 and an error to take.
EM_JS(int, recplay_picture_decode, (int kind, const unsigned char* file, unsigned length,
                                    int maxWidth, int maxHeight, int* size), {
    return Module.recplayNative.decodePicture(kind, file, length, maxWidth, maxHeight, size);
});
EM_JS(void, recplay_picture_take, (unsigned* pixels), { Module.recplayNative.takePicture(pixels); });
EM_JS(int, recplay_error_take, (char* text, int room), { return Module.recplayNative.takeError(text, room); });
// clang-format on

namespace web {

bool decodeInBrowser(PictureKind kind, rec::Bytes file, int maxWidth, int maxHeight, rec::Image& out,
                     std::string& error) {
    int size[2] = {0, 0};
    if (recplay_picture_decode(static_cast<int>(kind), file.data(), static_cast<unsigned>(file.size()), maxWidth,
                               maxHeight, size) != 0) {
        char text[256];
        // The count returned is used as the text's length, so no terminating null is needed;
        // sizeof text tells the script how much room there is.
        const int n = recplay_error_take(text, sizeof text);
        error.assign(text, static_cast<std::size_t>(n));
        return false;
    }
    rec::Image decoded(size[0], size[1]);
    recplay_picture_take(decoded.pixels.data());
    // Reached only after a successful decode, so a failure leaves the caller's picture alone.
    out = std::move(decoded);
    return true;
}

}  // namespace web
