#pragma once
// Finding the recording in a player file. Nothing outside the file says where it
// lies: the sections are found from the file's tail. A single-section player ends
// with its section; a multi-section player ends with a table of up to 50 section
// entries and a 68-byte trailer tagged "vidpakedj".
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "format/byte_reader.h"
#include "format/format_error.h"

namespace rec {

inline constexpr std::size_t kBundleTrailerSize = 68;
inline constexpr std::size_t kSectionEntrySize = 80;
inline constexpr std::size_t kSectionTailSize = 44;
inline constexpr int kMaxSections = 50;
inline constexpr std::array<std::uint8_t, 10> kBundleTag = {'v', 'i', 'd', 'p', 'a', 'k', 'e', 'd', 'j', 0};

struct SectionTail {
    std::array<std::uint8_t, 28> unread{};
    std::int32_t recordedStart = 0;  // where the section began when it was written
    std::array<std::uint8_t, 12> sectionTag{};
};
SectionTail parseSectionTail(Bytes block44);

struct SectionEntry {
    std::string caption;  // GB2312 bytes, at most 51
    std::int32_t sectionStart = 0;
    std::int32_t sectionEnd = 0;  // one past the section's last byte
};

struct PlayerLayout {
    bool multiSection = false;
    std::vector<SectionEntry> sections;  // a single-section player has one, without caption
    int sectionCount() const { return static_cast<int>(sections.size()); }
};

// Locates the sections from the file's tail and checks that each range lies
// inside the file and can hold a section's fixed blocks. Without the tag, a
// section start that cannot be a recording's is NotARecording.
Result<PlayerLayout> locateSections(Bytes file);

}  // namespace rec
