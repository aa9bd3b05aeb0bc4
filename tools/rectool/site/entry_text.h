#pragma once
// The text on screen of one site entry, read a section at a time by whichever
// of the site's threads is free. Only what plays is read: a recording whose
// records fail part way is read up to there.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "format/recording.h"
#include "screen_text/screen_text.h"
#include "tools/rectool/site/site_entry.h"

namespace rectool {

class EntryText {
public:
    struct Part {
        int section = 0;
        std::int32_t frames = 0;  // of the section's frames, those that play
    };

    // `entry` as surveyed (its sections, and how far it plays).
    EntryText(std::shared_ptr<const rec::Recording> recording, const SiteEntry& entry);

    const rec::Recording& recording() const { return *recording_; }
    const std::vector<Part>& parts() const { return parts_; }
    std::int64_t frames() const;  // of every part

    // Reads part `n` (any thread, each part once); true for the last part to
    // be read. A section whose records do not read as the text reader walks
    // them gives no text. `frameRead` is told of every frame.
    bool read(std::size_t n, screen_text::LineReader& reader, const screen_text::TextOptions& options,
              const std::function<void()>& frameRead, const std::atomic<bool>& stop);

    // Every part's texts, in the sections' order.
    std::vector<screen_text::ScreenText> texts() const;

private:
    std::shared_ptr<const rec::Recording> recording_;
    std::vector<Part> parts_;
    std::vector<std::vector<screen_text::ScreenText>> read_;
    std::atomic<std::size_t> left_;
};

}  // namespace rectool
