// What the page calls: one player at a time. Every command first delivers the
// ticks due by the page's clock, so timers the command starts count from now.
#include <emscripten.h>

#include <memory>
#include <string>

#include "block_inflate.h"
#include "mapped_file.h"
#include "recording_decoder.h"
#include "section.h"
#include "web_player.h"

namespace {

std::unique_ptr<web::WebPlayer> thePlayer;
std::string theText;  // the last string handed out

web::WebPlayer* at(double nowMs) {
    if (thePlayer && !thePlayer->closed()) thePlayer->tick(nowMs);
    return thePlayer && !thePlayer->closed() ? thePlayer.get() : nullptr;
}

const char* handOut(std::string text) {
    theText = std::move(text);
    return theText.c_str();
}

}  // namespace

extern "C" {

// Opens the player file at `path` and plays its first section: 1, or 0 after
// the page heard the message.
EMSCRIPTEN_KEEPALIVE int rp_open(const char* path, double nowMs) {
    thePlayer.reset();
    thePlayer = std::make_unique<web::WebPlayer>();
    thePlayer->tick(nowMs);
    return thePlayer->open(path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void rp_close() {
    thePlayer.reset();
}
EMSCRIPTEN_KEEPALIVE void rp_tick(double nowMs) {
    at(nowMs);
}

EMSCRIPTEN_KEEPALIVE const unsigned char* rp_rgba() {
    return thePlayer ? thePlayer->rgba().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int rp_width() {
    return thePlayer ? thePlayer->core().imageWidth : 0;
}
EMSCRIPTEN_KEEPALIVE int rp_height() {
    return thePlayer ? thePlayer->core().imageHeight : 0;
}

// The frame on screen, the section's frames.
EMSCRIPTEN_KEEPALIVE int rp_frame() {
    return thePlayer ? thePlayer->core().nextFrame - 1 : -1;
}
EMSCRIPTEN_KEEPALIVE int rp_frames() {
    return thePlayer ? thePlayer->core().totalFrames : 0;
}
EMSCRIPTEN_KEEPALIVE int rp_sections() {
    return thePlayer ? thePlayer->core().sectionCount : 0;
}
EMSCRIPTEN_KEEPALIVE int rp_section() {
    return thePlayer ? thePlayer->core().currentSection : 0;
}
EMSCRIPTEN_KEEPALIVE const char* rp_caption(int section) {
    return handOut(thePlayer ? thePlayer->core().sectionCaption(section) : std::string());
}

// The transport's state: bit 0 paused, 1 fast play, 2 pause possible, 3 fast
// play possible.
EMSCRIPTEN_KEEPALIVE int rp_state() {
    if (!thePlayer) return 0;
    const player::PlaybackCore& c = thePlayer->core();
    return (c.paused() ? 1 : 0) | (c.fastPlay ? 2 : 0) | (c.pauseEnabled() ? 4 : 0) | (c.fastPlayEnabled() ? 8 : 0);
}

EMSCRIPTEN_KEEPALIVE void rp_toggle_pause(double nowMs) {
    if (auto* p = at(nowMs); p && p->core().pauseEnabled()) p->core().togglePause();
}
EMSCRIPTEN_KEEPALIVE void rp_toggle_fast(double nowMs) {
    if (auto* p = at(nowMs); p && p->core().fastPlayEnabled()) p->core().toggleFastPlay();
}
EMSCRIPTEN_KEEPALIVE void rp_restart(double nowMs) {
    if (auto* p = at(nowMs)) p->core().restart();
}
EMSCRIPTEN_KEEPALIVE void rp_play_section(int section, double nowMs) {
    auto* p = at(nowMs);
    if (p && section >= 0 && section < p->core().sectionCount && section != p->core().currentSection)
        p->core().playdjexei(section);
}

// Frame `frame` on screen through the seek cache. Playing goes on from there;
// the core shows it paused, as its navigation does, and is resumed.
EMSCRIPTEN_KEEPALIVE void rp_seek(int frame, double nowMs) {
    auto* p = at(nowMs);
    if (!p || frame < 0 || frame >= p->core().totalFrames) return;
    player::PlaybackCore& c = p->core();
    const bool resume = !c.paused() && c.pauseEnabled();
    if (resume) c.togglePause();
    c.showFrameAt(frame);
    if (resume && at(nowMs) && c.paused()) c.togglePause();
}

// One frame on (+1) or back (-1), paused first: "后一帧" and "前一帧".
EMSCRIPTEN_KEEPALIVE void rp_step(int direction, double nowMs) {
    auto* p = at(nowMs);
    if (!p) return;
    player::PlaybackCore& c = p->core();
    if (!c.paused() && c.pauseEnabled()) c.togglePause();
    if (direction > 0) {
        c.stepForward();
    } else if (c.nextFrame - 2 >= 0) {
        c.showFrameAt(c.nextFrame - 2);
    }
}

EMSCRIPTEN_KEEPALIVE void rp_pause_at(int frame) {
    if (thePlayer) thePlayer->pauseAt(frame);
}

// Test and benchmark hooks. Inflates `length` bytes at `stream` as the block
// codec does (length and keep limit as given): the bytes kept, or -1 when the
// stream is refused.
EMSCRIPTEN_KEEPALIVE double rp_inflate(const unsigned char* stream, unsigned size, double length, double keepLimit) {
    rec::detail::Inflated out;
    if (!rec::detail::inflateLikeUncompress(rec::Bytes(stream, size), static_cast<std::uint64_t>(length),
                                            static_cast<std::uint64_t>(keepLimit), out))
        return -1;
    return static_cast<double>(out.kept);
}
}

// Decodes every record of a section, as the frame step does, and says how long
// it took in ms (the benchmark's walk; the native one runs the same loop).
extern "C" EMSCRIPTEN_KEEPALIVE double rp_walk(const char* path, int section) {
    auto file = rec::MappedFile::open(path);
    if (!file) return -1;
    const auto layout = rec::locateSections(file->bytes());
    if (!layout) return -1;
    const auto s = rec::readSection(file->bytes(), *layout, section);
    if (!s) return -1;
    const double start = emscripten_get_now();
    rec::RecordingDecoder decoder(file->bytes(), *s);
    while (decoder.step()) {
    }
    return emscripten_get_now() - start;
}
