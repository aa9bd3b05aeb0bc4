#pragma once
// What the views read of the playback core: one snapshot of its state, taken
// on the thread that drives the core. Views never write the core's state; they
// change it through its commands.
#include <cstdint>

namespace player {

// The check marks of the popup menu: the recording's options as the viewer
// changed them.
struct MenuChecks {
    bool fullScreen = false;  // "全屏幕"
    bool showTime = false;    // "显示时间": the time readout on the picture
    bool autoScale = false;   // "自动缩放"
    bool loop = false;        // "循环播放": decides what happens at the end
    bool exitAtEnd = false;   // "结束自动退出"
    bool operator==(const MenuChecks&) const = default;
};

// Where frame steps stand with the operations that must not overlap one.
enum class StepGate {
    Idle,         // a frame tick may run a step
    Stepping,     // a frame step runs; ticks meanwhile are counted as missed
    Held,         // a layout change or closing holds steps off
    TrackBarJump  // the track bar's jump runs its own step
};

// The cursor's glide from the position of the frame on screen to that of the
// next record, in sub-steps of the cursor timer.
struct Glide {
    double fromX = 0, fromY = 0, toX = 0, toY = 0;
    int step = 0;              // sub-steps since the frame step
    int steps = 0;             // the sub-steps of this frame's glide
    int stepsPerFrame = 1;     // the frame interval / 40 ms, at least 1
    bool holdsAtMark = false;  // the frame has a click mark: the cursor holds still for half the frame
};

struct PlaybackState {
    // ---- the recording
    int section = 0;  // the open section, from 0
    int sectionCount = 0;
    bool multiSection = false;
    // ---- the open section
    bool hasSection = false;             // a section is open and its picture read
    std::int32_t width = 0, height = 0;  // the recorded picture (imageWidth, imageHeight)
    std::int32_t frameCount = 0;         // totalFrames
    std::int32_t frameInterval = 0;      // ms
    // The frame the next frame step shows; the one on screen is nextFrame - 1.
    std::int32_t nextFrame = 0;
    // The track bar: one position per key frame, the thumb on the last key
    // frame at or before the frame shown.
    int keyFrameCount = 0;
    int keyFrame = 0;
    bool hasAudio = false;
    // ---- the transport
    bool playing = false;  // frames advance (also in fast play)
    bool paused = false;   // "暂停" is checked
    bool fast = false;     // "快速播放" is checked
    bool pauseEnabled = true, fastPlayEnabled = true;
    MenuChecks menu;
    // Watching at one's own pace.
    double rate = 1;
    std::int64_t idleLimitMs = 0;  // 0: stills are kept whole
    bool pauseAtMarks = false;
    bool scaledView = false;  // the picture is stretched over a box smaller than it
    StepGate gate = StepGate::Idle;
    bool cursorTickUnderWay = false;  // a timer's thread waits for a cursor step to run
    bool closing = false;
    // The play range ("playfromto(a,b)" or a driver's): frames [rangeStart, rangeEnd).
    bool rangeActive = false;
    std::int32_t rangeStart = 0, rangeEnd = 0;
    Glide glide;
};

}  // namespace player
