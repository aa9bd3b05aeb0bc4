#pragma once
// The browser's player: the playback core with the page as its view. The page
// calls tick() from requestAnimationFrame (or a timer while hidden); the
// timers then deliver every tick the wall clock has reached, in order, so the
// core decides which picture shows when, as in the window. Pictures are copied
// into an RGBA mirror of the screen, only where they changed, for the canvas.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/playback_core.h"
#include "player/tick_delivery.h"
#include "player/virtual_timers.h"
#include "web/native/browser_drawer.h"

namespace web {

class WebPlayer : public player::PlayerView {
public:
    // Frames [first, end) the page asks for (play_range.h: of the only section).
    using AskedRange = std::optional<std::pair<std::int32_t, std::int32_t>>;
    // Plays the player file whose bytes are `file` (the page's, moved in: the
    // recording reads them where they are).
    WebPlayer(std::vector<std::uint8_t> file, player::CoreOptions options, AskedRange range, std::string name);
    ~WebPlayer() override;

    // Opens the recording and plays its first section; false after the view
    // heard what is wrong.
    bool open();
    // Delivers the ticks due by `nowMs` (the page's clock).
    void tick(double nowMs);
    // Pauses right after the frame step that shows frame `frame` or a later one,
    // before the cursor glides on (-1: never). For tests and links to a frame.
    void pauseAt(std::int32_t frame) { pauseAt_ = frame; }
    player::PlaybackCore& core() { return *core_; }
    bool hasCore() const { return core_ != nullptr; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    bool closed() const { return closed_; }

    // PlayerView
    void showPicture(const rec::Image& screen, const rec::Rect& changed, bool scaledView) override;
    void showMessage(const std::string& text) override;
    void requestClose() override;
    void applyWindowOptions(const rec::PlayOptions& options) override;
    void layoutPicture() override;
    void transportChanged() override;
    void showPosition(std::int32_t k, const std::string& readout) override;
    void sectionStarted() override;
    void seekProgress(std::int32_t done, std::int32_t total) override;
    void sectionCounter(int current, int count) override;
    void progressBegin(int maximum, int section) override;
    void progressStep(int position) override;
    void progressEnd() override;

private:
    // Timers on the page's clock: a timer started during a command or a step
    // counts from the moment it is started, as a real one does, not from the
    // tick before the work that started it.
    struct WallTimers : player::VirtualTimers {
        std::uint32_t startFrameTimer(double periodMs) override;
        std::uint32_t startCursorTimer(double periodMs) override;
        void catchUp();
        double zero = -1;  // the page's ms at the timers' 0
    };

    BrowserDrawer drawer_;
    WallTimers timers_;
    std::vector<std::uint8_t> file_;  // until the recording holds it
    player::CoreOptions options_;
    AskedRange range_;
    std::string name_;  // the file's, for the library's messages
    std::unique_ptr<player::PlaybackCore> core_;
    std::unique_ptr<player::TickDelivery> ticks_;
    std::vector<std::uint8_t> rgba_;
    bool closed_ = false;
    std::int32_t pauseAt_ = -1;
};

}  // namespace web
