#include "format/container.h"

#include <algorithm>

#include "format/play_settings.h"
#include "format/text_encoding.h"

namespace rec {

// The smallest section: streamLink, stream header and caption fields, a record 0
// (payload size and end marker), L1, play settings and tail.
static constexpr std::int64_t kMinSectionSize = 4 + 160 + 8 + 4 + kPlaySettingsSize + kSectionTailSize;
static constexpr std::int32_t kMinProgramSize = 64;

SectionTail parseSectionTail(Bytes b) {
    SectionTail t;
    std::copy_n(b.data(), 28, t.unread.begin());
    t.recordedStart = loadI32(b.data() + 28);
    std::copy_n(b.data() + 32, 12, t.sectionTag.begin());
    return t;
}

template <class Fault>
static void checkRange(const SectionEntry& e, int index, std::int64_t limit) {
    std::int64_t start = e.sectionStart, end = e.sectionEnd;
    if (start < 0 || end > limit || end - start < kMinSectionSize)
        throw Fault("section " + std::to_string(index) + ": byte range " + std::to_string(start) + ".." +
                    std::to_string(end) + " does not lie inside the file (" + std::to_string(limit) +
                    " bytes available) or is too small for a section");
}

Result<PlayerLayout> locateSections(Bytes file) {
    return catchFormatError([&]() -> PlayerLayout {
        const std::int64_t size = static_cast<std::int64_t>(file.size());
        if (size < kMinSectionSize)
            throw NotARecording("file of " + std::to_string(size) + " bytes is too small to hold a recording");
        Bytes trailer = file.subspan(file.size() - kBundleTrailerSize);
        PlayerLayout layout;
        layout.multiSection = std::equal(kBundleTag.begin(), kBundleTag.end(), trailer.begin() + 56);
        if (!layout.multiSection) {
            SectionTail tail = parseSectionTail(file.subspan(file.size() - kSectionTailSize));
            SectionEntry e{{}, tail.recordedStart, static_cast<std::int32_t>(size)};
            // Without the tag, the tail's numbers are all that says a recording is here.
            checkRange<NotARecording>(e, 0, size);
            // A recording is a file of its own or follows the program it is
            // appended to, and no program is smaller than an executable's
            // 64-byte header. Ordinary files often end in such small numbers.
            if (e.sectionStart > 0 && e.sectionStart < kMinProgramSize)
                throw NotARecording("section 0: starts at byte " + std::to_string(e.sectionStart) +
                                    ", where no program before it could end");
            layout.sections.push_back(e);
            return layout;
        }
        const std::int32_t count = loadI32(trailer.data() + 12);
        if (count < 1 || count > kMaxSections)
            throw FormatError("section table: section count " + std::to_string(count) + " is outside 1 to 50");
        const std::int64_t tableStart =
            size - static_cast<std::int64_t>(kBundleTrailerSize) - static_cast<std::int64_t>(kSectionEntrySize) * count;
        if (tableStart < 0)
            throw FormatError("section table of " + std::to_string(count) + " entries does not fit the file");
        for (int i = 0; i < count; ++i) {
            Bytes rec = file.subspan(static_cast<std::size_t>(tableStart) + kSectionEntrySize * i, kSectionEntrySize);
            SectionEntry e{fieldText(rec.first(52)), loadI32(rec.data() + 52), loadI32(rec.data() + 56)};
            checkRange<FormatError>(e, i, tableStart);
            layout.sections.push_back(std::move(e));
        }
        return layout;
    });
}

}  // namespace rec
