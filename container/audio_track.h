#pragma once
// Writing a section's sound track into the temporary WAV file before the section
// plays, with the progress window when the section asks for it.
#include <cstdint>
#include <functional>

#include "byte_reader.h"

class QWidget;
class TJdForm;

struct AudioTrackOptions {
    bool showProgress = false;  // the section's showProgress is 1
    bool multiSection = false;  // the label then names the section: 正在打开第N节
    int currentSection = 0;     // 0-based
    QWidget* owner = nullptr;   // the player window, owner of the progress window
    // Called after each step once the bar is updated and repainted (tests watch the bar here).
    std::function<void(const TJdForm&)> afterStep;
};

// Unpacks the audio chunk (from the section's start + 4 to its frame data) into
// the file that `openTrack` creates or truncates (a descriptor, or -1). Returns
// 1 when the track was written and -1 on failure, after showing the failure:
// "failed2" when the file cannot be created, "解压缩2失败" when a zlib chunk does
// not inflate, or one line naming what is wrong with a malformed chunk. The caller
// then adds "读取声音失败" and plays the section without sound. Runs on the
// user-interface thread and blocks it; the progress window is repainted after
// every step and no other event is handled meanwhile.
int unpackAudio(const std::function<int()>& openTrack, rec::Bytes chunk, std::int32_t audioCoding,
                const AudioTrackOptions& options);
