// Locating sections and reading their blocks, lists and headers, then walking
// every frame of every section, on an arbitrary player file.
#include <cstddef>
#include <cstdint>

#include "format/recording_decoder.h"
#include "format/section.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rec::Bytes file(data, size);
    auto layout = rec::locateSections(file);
    if (!layout) return 0;
    for (int i = 0; i < layout->sectionCount(); ++i) {
        auto s = rec::readSection(file, *layout, i);
        if (!s) continue;
        // Keep each input quick: big pictures are valid but slow to fill.
        if (static_cast<std::int64_t>(s->header.frameWidth) * s->header.frameHeight > 256 * 256) continue;
        (void)rec::catchFormatError([&] {
            rec::RecordingDecoder d(file, *s);
            while (d.step()) {
            }
            if (s->header.frameCount > 1) d.seekTo(s->header.frameCount - 1);
            return true;
        });
    }
    return 0;
}
