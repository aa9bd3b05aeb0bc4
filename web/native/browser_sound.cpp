/*
 * Implements the wave device by forwarding to one script object, Module.recplaySound. The device
 * keeps only whether it is open, and checks that before each play, stop or close. Since the script
 * object is shared by all devices made here, two open at once would act on the same sound.
 */
#include "web/native/browser_sound.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, recplay_sound_open, (const char* path), { return Module.recplaySound.open(UTF8ToString(path)); });
EM_JS(void, recplay_sound_play, (double fromMs, double tempo), { Module.recplaySound.play(fromMs, tempo); });
EM_JS(void, recplay_sound_stop, (), { Module.recplaySound.stop(); });
EM_JS(void, recplay_sound_close, (), { Module.recplaySound.close(); });
// clang-format on

namespace web {
namespace {

class BrowserWaveDevice : public recplatform::WaveDevice {
public:
    ~BrowserWaveDevice() override {
        if (open_) recplay_sound_close();
    }
    int open(const std::string& path) override {
        // A second open first closes the earlier track, so the script sees opens and closes in
        // pairs.
        if (open_) close(false);
        // The script reports success as 0; after a failure the device stays closed, and play and
        // stop return 1.
        open_ = recplay_sound_open(path.c_str()) == 0;
        return open_ ? 0 : 1;
    }
    int play(std::int64_t fromMs, double tempo) override {
        if (!open_) return 1;
        // A negative start plays nothing, yet still returns 0 on an open device.
        if (fromMs >= 0) recplay_sound_play(static_cast<double>(fromMs), tempo);
        return 0;
    }
    int stop() override {
        if (!open_) return 1;
        recplay_sound_stop();
        return 0;
    }
    int close(bool) override {
        if (!open_) return 1;
        recplay_sound_close();
        open_ = false;
        return 0;
    }
    bool isOpen() const override { return open_; }

private:
    bool open_ = false;
};

}  // namespace

std::unique_ptr<recplatform::WaveDevice> makeBrowserWaveDevice() {
    return std::make_unique<BrowserWaveDevice>();
}

}  // namespace web
