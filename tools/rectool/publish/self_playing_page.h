#pragma once
// A web page that plays a recording it carries (the browser player's
// recplay-standalone.html filled in): the recording as bytes in the page, the
// poster shown at once, the player's script inside the page or beside it, and
// what goes around the player (a way back, a list of sections, downloads),
// and the texts read off its screen for the player's find field.
#include <string>

#include "format/byte_reader.h"

namespace rectool {

inline constexpr const char* kSelfContained =
    "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval' blob:; style-src 'unsafe-inline'; "
    "img-src data: blob:; media-src blob:";
// The same, and files beside the page (the player's script, the poster).
inline constexpr const char* kWithFilesBeside =
    "default-src 'self'; script-src 'self' 'unsafe-inline' 'wasm-unsafe-eval' blob:; "
    "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' blob:";

struct SelfPlayingPage {
    std::string title;                 // UTF-8
    std::string nav = {}, aside = {};  // HTML in ASCII, before the title and after the player
    std::string poster;                // the poster's URL (a data: URL, or beside the page)
    std::string options;               // the player's attributes as JSON, such as {"speed":"1.5"}
    std::string playerScript;          // HTML: the player's script carried or loaded (see below)
    // What the page may load, a Content-Security-Policy: by default nothing
    // from anywhere (everything is in the page).
    std::string policy = kSelfContained;
    rec::Bytes recording;   // what the player plays (and the page's download links give)
    std::string textIndex;  // the texts read off the screen, as JSON (empty: none)
};

// The page's text (windows-1252). Throws FileError when the browser player's
// template is not built.
std::string selfPlayingPage(const SelfPlayingPage& page);

// The player's script carried in the page, gzip-compressed.
std::string carriedPlayerScript();
// The player's script loaded from `url` beside the page.
std::string loadedPlayerScript(const std::string& url);

}  // namespace rectool
