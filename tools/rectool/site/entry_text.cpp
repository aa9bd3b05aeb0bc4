/*
 * Reads the text off a recording's screen, one section at a time. The constructor lists the parts
 * worth reading, read fills the slot of one part, and texts joins the slots. Call read once for
 * each part: it counts down to tell when the last is done.
 */
#include "tools/rectool/site/entry_text.h"

#include "format/format_error.h"

namespace rectool {

EntryText::EntryText(std::shared_ptr<const rec::Recording> recording, const SiteEntry& entry)
    : recording_(std::move(recording)) {
    for (std::size_t i = 0; i < entry.sections.size(); ++i) {
        const SiteSection& s = entry.sections[i];
        if (recording_->problem()) break;  // the catalogue's file no longer reads as it did
        const rec::Section& section = recording_->section(static_cast<int>(i));
        std::int32_t frames = section.header.frameCount;
        if (entry.playsUntilMs >= 0) {
            if (entry.playsUntilMs <= s.startMs) break;  // past the damage: never played
            // The damage falls inside this section, so only whole frames before it count: a start
            // of 10000 ms, an interval of 100 and play until 12550 give 2550 / 100 = 25 frames.
            if (entry.playsUntilMs < s.startMs + s.durationMs && section.header.frameInterval > 0)
                frames = static_cast<std::int32_t>((entry.playsUntilMs - s.startMs) / section.header.frameInterval);
        }
        if (frames > 0) parts_.push_back({static_cast<int>(i), frames});
    }
    // One slot for each part from the start, so the texts come out in section order whatever order
    // the parts are read in.
    read_.resize(parts_.size());
    left_ = parts_.size();
}

std::int64_t EntryText::frames() const {
    std::int64_t n = 0;
    for (const Part& p : parts_) n += p.frames;
    return n;
}

bool EntryText::read(std::size_t n, screen_text::LineReader& reader, const screen_text::TextOptions& options,
                     const std::function<void()>& frameRead, const std::atomic<bool>& stop) {
    const Part part = parts_[n];
    // The reader stops early when told: at the damage, or on Ctrl+C.
    std::atomic<bool> enough{stop.load()};
    auto onFrame = [&](std::int32_t done, std::int32_t) {
        if (frameRead) frameRead();
        if (done >= part.frames || stop) enough = true;
    };
    try {
        read_[n] = screen_text::readSectionText(*recording_, part.section, reader, options, onFrame, &enough);
    } catch (const rec::FormatError&) {
        // A section that does not read gives no text, but still counts as done below; otherwise
        // the last part would never report true.
        read_[n].clear();
    }
    return --left_ == 0;
}

std::vector<screen_text::ScreenText> EntryText::texts() const {
    std::vector<screen_text::ScreenText> all;
    for (const auto& part : read_) all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace rectool
