#pragma once
// Small synthetic screens and sound for the export tests, and a folder per test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "format/image.h"
#include "tools/rectool/export/video_encoder.h"

namespace exporttest {

namespace fs = std::filesystem;

// A window on a desktop with a few lines of one-pixel "text" that differ by
// `n`: sharp edges and few colours, as recorded screens have.
inline rec::Image screen(int width, int height, int n) {
    rec::Image img(width, height, 0xFF3A6EA5u);
    for (int y = 2; y < height - 2; ++y)
        for (int x = 2; x < width - 2; ++x) img.row(y)[x] = 0xFFF0F0F0u;
    for (int line = 0; line * 6 + 5 < height - 4; ++line)
        for (int x = 4; x < width - 4; ++x)
            for (int dy = 0; dy < 3; ++dy)
                if (((x * 7 + line * 13 + dy * 5 + n * 11) % 5) < 2)
                    img.row(5 + line * 6 + dy)[x] = (n + line) % 3 == 0 ? 0xFF000000u : 0xFF202080u;
    return img;
}

// Flat blocks of strong colours, where a wrong colour matrix or range shows.
inline const std::vector<std::uint32_t> kBlockColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                         0xFFFFFFFFu, 0xFF808080u, 0xFFFFCC00u};
inline rec::Image blocks(int width, int height) {
    rec::Image img(width, height);
    const int bw = width / static_cast<int>(kBlockColours.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.row(y)[x] = kBlockColours[static_cast<std::size_t>(std::min(x / bw, 5))];
    return img;
}

// Interleaved samples no two neighbours of which repeat a pattern.
inline std::vector<std::int16_t> sound(std::size_t frames, int channels) {
    std::vector<std::int16_t> s(frames * static_cast<std::size_t>(channels));
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < s.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const auto wave = static_cast<int>((i / static_cast<std::size_t>(channels)) % 200) * 300 - 30000;
        s[i] = static_cast<std::int16_t>(wave / 2 + static_cast<int>((state >> 16) % 2000) - 1000);
    }
    return s;
}

// Settings for `container` at this size; the rest at their defaults.
inline rectool::EncodeSettings settings(rectool::Container container, int width, int height) {
    rectool::EncodeSettings s;
    s.container = container;
    s.width = width;
    s.height = height;
    return s;
}

inline rectool::EncodeSettings withSound(rectool::EncodeSettings s, int rate, int channels) {
    s.audio = true;
    s.sampleRate = rate;
    s.channels = channels;
    return s;
}

class ExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { av_log_set_level(AV_LOG_ERROR); }
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "-" + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir_ = fs::temp_directory_path() / ("export-test-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        std::error_code ignored;
        fs::remove(dir_.parent_path(), ignored);  // once the last test's folder is gone
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Names of everything in the test's folder.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path dir_;
};

}  // namespace exporttest
