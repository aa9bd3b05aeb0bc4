#include "tools/rectool/pictures/representative_picture.h"

#include <unordered_map>

#include "tools/rectool/pictures/poster_picture.h"

namespace rectool {

namespace {
// Key frames looked at past the tenth before the tenth's own picture is taken
// anyway: a recording that is blank that long is blank.
constexpr int kKeyFramesTried = 16;
}  // namespace

bool mostlyOneColour(const rec::Image& picture) {
    if (picture.empty()) return true;
    std::unordered_map<std::uint32_t, int> counts;
    int samples = 0, most = 0;
    const int step = 3;  // every third pixel of every third row
    for (int y = 0; y < picture.height; y += step) {
        const std::uint32_t* row = picture.row(y);
        for (int x = 0; x < picture.width; x += step) {
            most = std::max(most, ++counts[row[x] & 0xFFFFFFu]);
            ++samples;
        }
    }
    return most * 10 >= samples * 9;
}

RepresentativePicture representativePicture(const OpenRecording& r) {
    const rec::Section& s = r.section(0);
    const int tenth = std::max(0, s.header.frameCount / 10);
    RepresentativePicture chosen{pictureWithCursor(r, s, tenth), tenth};
    if (!mostlyOneColour(chosen.picture)) return chosen;
    int tried = 0;
    for (const rec::KeyFrame& k : s.keyFrames) {
        if (k.frame <= tenth || k.frame >= s.header.frameCount) continue;
        if (++tried > kKeyFramesTried) break;
        rec::Image picture = pictureWithCursor(r, s, k.frame);
        if (!mostlyOneColour(picture)) return {std::move(picture), k.frame};
    }
    return chosen;
}

}  // namespace rectool
