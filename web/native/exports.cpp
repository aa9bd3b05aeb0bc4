// What the page calls: one player at a time. Every command first delivers the
// ticks due by the page's clock, so timers the command starts count from now.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "player/pace_options.h"
#include "player/timeline.h"
#include "web/native/web_player.h"

namespace {

std::vector<std::uint8_t> theFile;  // the bytes the page is handing over
std::unique_ptr<web::WebPlayer> thePlayer;
std::string theText;  // the last string handed out
// The timeline of the recording opened last: the page counts time by it,
// after the end of playing too (the core is then gone).
player::Timeline theTimeline;
player::TimelinePosition thePosition;  // the last one asked for

web::WebPlayer* at(double nowMs) {
    if (thePlayer && !thePlayer->closed()) thePlayer->tick(nowMs);
    return thePlayer && !thePlayer->closed() && thePlayer->hasCore() ? thePlayer.get() : nullptr;
}

const char* handOut(std::string text) {
    theText = std::move(text);
    return theText.c_str();
}

// The page's ms (any number) as the timeline's: whole, within a few
// thousand years.
std::int64_t msOf(double ms) {
    return std::isfinite(ms) ? std::llround(std::clamp(ms, -1e14, 1e14)) : 0;
}

// The state of the open section, or an empty one.
player::PlaybackState state() {
    return thePlayer && thePlayer->hasCore() ? thePlayer->core().state() : player::PlaybackState{};
}

}  // namespace

extern "C" {

// Room for a player file of `size` bytes: the page writes its bytes there and
// then calls rp_open, which takes them over without a copy.
EMSCRIPTEN_KEEPALIVE unsigned char* rp_file(unsigned size) {
    thePlayer.reset();
    theFile.assign(size, 0);
    return theFile.data();
}

// Opens the file handed over and plays its first section at `rate`, with the
// idle limit and pausing at marks, and only frames [rangeFirst, rangeEnd) when
// rangeFirst is not negative: 1, or 0 after the page heard the message, which
// names the file by `name` (UTF-8; empty: "the file").
EMSCRIPTEN_KEEPALIVE int rp_open(double nowMs, double rate, double idleLimitMs, int pauseAtMarks, int rangeFirst,
                                 int rangeEnd, const char* name) {
    player::CoreOptions options;
    web::WebPlayer::AskedRange range;
    if (rangeFirst >= 0) range = std::make_pair(rangeFirst, rangeEnd);
    options.rate = rate;
    options.idleLimitMs = static_cast<std::int64_t>(idleLimitMs);
    options.pauseAtMarks = pauseAtMarks != 0;
    thePlayer = std::make_unique<web::WebPlayer>(std::move(theFile), options, range, name ? name : "");
    theFile = {};
    theTimeline = {};
    thePlayer->tick(nowMs);
    const bool opened = thePlayer->open();
    if (opened) theTimeline = thePlayer->core().timeline();
    return opened ? 1 : 0;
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
    return state().width;
}
EMSCRIPTEN_KEEPALIVE int rp_height() {
    return state().height;
}

// The frame on screen, the section's frames.
EMSCRIPTEN_KEEPALIVE int rp_frame() {
    return thePlayer && thePlayer->hasCore() ? state().nextFrame - 1 : -1;
}
EMSCRIPTEN_KEEPALIVE int rp_frames() {
    return state().frameCount;
}
EMSCRIPTEN_KEEPALIVE int rp_sections() {
    return state().sectionCount;
}
EMSCRIPTEN_KEEPALIVE int rp_section() {
    return state().section;
}
EMSCRIPTEN_KEEPALIVE const char* rp_caption(int section) {
    return handOut(thePlayer && thePlayer->hasCore() ? thePlayer->core().sectionCaption(section) : std::string());
}

// The whole recording's time (the recording's own, in ms; timeline.h), as
// the position bar, seek(), the find field and ?t= count it: its length, and
// where each section starts and how long it plays.
EMSCRIPTEN_KEEPALIVE double rp_duration() {
    return static_cast<double>(theTimeline.duration());
}
EMSCRIPTEN_KEEPALIVE double rp_section_start(int section) {
    if (section < 0 || section >= theTimeline.sectionCount()) return 0;
    return static_cast<double>(theTimeline.sectionStart(section));
}
EMSCRIPTEN_KEEPALIVE double rp_section_length(int section) {
    if (section < 0 || section >= theTimeline.sectionCount()) return 0;
    return static_cast<double>(theTimeline.sectionLength(section));
}
// When frame `frame` of section `section` starts.
EMSCRIPTEN_KEEPALIVE double rp_time_of(int section, int frame) {
    return static_cast<double>(theTimeline.timeOf(section, frame));
}
// The frame on screen at `ms`: its section here, its frame by rp_position_frame.
EMSCRIPTEN_KEEPALIVE int rp_position_at(double ms) {
    thePosition = theTimeline.at(msOf(ms));
    return thePosition.section;
}
EMSCRIPTEN_KEEPALIVE int rp_position_frame() {
    return thePosition.frame;
}
// The moment a text on screen from `fromMs` to `toMs` of its section (as the
// text index counts) comes into what is played; -1 when it never does.
EMSCRIPTEN_KEEPALIVE double rp_moment_of(int section, double fromMs, double toMs) {
    const auto moment = theTimeline.momentOf(section, msOf(fromMs), msOf(toMs));
    return moment ? static_cast<double>(*moment) : -1;
}

// The open section's click marks: how many, and the frame of each.
EMSCRIPTEN_KEEPALIVE int rp_mark_count() {
    return thePlayer && thePlayer->hasCore() ? static_cast<int>(thePlayer->core().markFrames().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE int rp_mark_frame(int i) {
    if (!thePlayer || !thePlayer->hasCore()) return -1;
    const std::vector<std::int32_t>& marks = thePlayer->core().markFrames();
    return i >= 0 && i < static_cast<int>(marks.size()) ? marks[static_cast<std::size_t>(i)] : -1;
}

// The transport's state: bit 0 paused, 1 fast play, 2 pause possible, 3 fast
// play possible, 4 pausing at marks.
EMSCRIPTEN_KEEPALIVE int rp_state() {
    const player::PlaybackState s = state();
    return (s.paused ? 1 : 0) | (s.fast ? 2 : 0) | (s.pauseEnabled ? 4 : 0) | (s.fastPlayEnabled ? 8 : 0) |
           (s.pauseAtMarks ? 16 : 0);
}
EMSCRIPTEN_KEEPALIVE double rp_rate() {
    return state().rate;
}
EMSCRIPTEN_KEEPALIVE double rp_idle_limit() {
    return static_cast<double>(state().idleLimitMs);
}

// The rates the speed control and the keys step through: the core's own list.
EMSCRIPTEN_KEEPALIVE int rp_rate_step_count() {
    return static_cast<int>(player::kRateSteps.size());
}
EMSCRIPTEN_KEEPALIVE double rp_rate_step(int i) {
    return i >= 0 && i < rp_rate_step_count() ? player::kRateSteps[static_cast<std::size_t>(i)] : 0;
}

// Watching at one's own pace.
EMSCRIPTEN_KEEPALIVE void rp_set_rate(double rate, double nowMs) {
    if (auto* p = at(nowMs)) p->core().setRate(rate);
}
// One step slower (-1) or faster (+1).
EMSCRIPTEN_KEEPALIVE void rp_step_rate(int direction, double nowMs) {
    if (auto* p = at(nowMs)) p->core().stepRate(direction);
}
EMSCRIPTEN_KEEPALIVE void rp_set_idle_limit(double ms, double nowMs) {
    if (auto* p = at(nowMs)) p->core().setIdleLimit(static_cast<std::int64_t>(ms));
}
EMSCRIPTEN_KEEPALIVE void rp_set_pause_at_marks(int pause, double nowMs) {
    if (auto* p = at(nowMs)) p->core().setPauseAtMarks(pause != 0);
}
// The next (+1) or previous (-1) click mark, paused first.
EMSCRIPTEN_KEEPALIVE void rp_mark(int direction, double nowMs) {
    if (auto* p = at(nowMs)) p->core().goToMark(direction, player::Navigation::PauseFirst);
}
// The next (+1) or previous (-1) section.
EMSCRIPTEN_KEEPALIVE void rp_step_section(int direction, double nowMs) {
    if (auto* p = at(nowMs)) p->core().stepSection(direction, player::Navigation::KeepPlaying);
}

// Paused (1) or playing (0); nothing when it already is so, or in fast play.
EMSCRIPTEN_KEEPALIVE void rp_set_paused(int paused, double nowMs) {
    if (auto* p = at(nowMs)) p->core().setPaused(paused != 0);
}
EMSCRIPTEN_KEEPALIVE void rp_toggle_fast(double nowMs) {
    if (auto* p = at(nowMs); p && p->core().state().fastPlayEnabled) p->core().toggleFastPlay();
}
EMSCRIPTEN_KEEPALIVE void rp_restart(double nowMs) {
    if (auto* p = at(nowMs)) p->core().restart();
}
EMSCRIPTEN_KEEPALIVE void rp_play_section(int section, double nowMs) {
    if (auto* p = at(nowMs)) p->core().goToSection(section, player::Navigation::KeepPlaying);
}

// Frame `frame` of section `section` on screen (the section switch first when
// it is another one); playing goes on from there.
EMSCRIPTEN_KEEPALIVE void rp_seek(int section, int frame, double nowMs) {
    if (auto* p = at(nowMs)) p->core().goTo(section, frame, player::Navigation::KeepPlaying);
}

// One frame on (+1) or back (-1), paused first: "后一帧" and "前一帧".
EMSCRIPTEN_KEEPALIVE void rp_step(int direction, double nowMs) {
    if (auto* p = at(nowMs)) p->core().step(direction, player::Navigation::PauseFirst);
}

// Pauses right after the frame step that shows frame `frame` (a link to a frame).
EMSCRIPTEN_KEEPALIVE void rp_pause_at(int frame) {
    if (thePlayer) thePlayer->pauseAt(frame);
}
}
