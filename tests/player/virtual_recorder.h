#pragma once
// What the virtual clock shows and plays, written down for the tests: every
// settled picture with its time, frame and changed area, and every sound
// command as text ("300 play 0", with " x1.5" for another tempo).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "format/recording.h"
#include "player/virtual/virtual_playback.h"

namespace player_testing {

struct Shot {
    std::int64_t ms;
    std::int32_t frame;
    bool frameStep;
    rec::Image picture;
    rec::Rect changed;
};

struct Played {
    player::VirtualResult result;
    std::vector<Shot> shots;
    std::vector<std::string> sound;
};

inline Played recordVirtually(std::shared_ptr<const rec::Recording> recording, player::VirtualOptions o,
                              player::PictureDrawer& drawer) {
    o.drawer = &drawer;
    Played p;
    p.result = player::playVirtually(
        std::move(recording), o,
        [&](const player::VirtualPicture& v) {
            p.shots.push_back({v.ms, v.frame, v.frameStep, *v.screen, v.changed});
        },
        [&](const player::SoundCommand& c) {
            char tempo[32];
            std::snprintf(tempo, sizeof tempo, " x%g", c.tempo);
            p.sound.push_back(
                std::to_string(c.ms) + " " + c.command +
                (c.command == "play" ? " " + std::to_string(c.fromMs) + (c.tempo == 1 ? "" : tempo) : ""));
        });
    return p;
}

}  // namespace player_testing
