#pragma once
// The "waveaudio" device in the browser: the track file (in the module's own
// memory file system) is handed to Web Audio, which decodes and plays it
// (web/src/sound.js). Opening returns at once; decoding finishes in the
// background and a play asked for meanwhile starts where it would be by then.
#include <memory>

#include "platform/wave_device.h"

namespace web {

std::unique_ptr<recplatform::WaveDevice> makeBrowserWaveDevice();

}  // namespace web
