/*
 * Sums the frames that several threads report and redraws one percentage line; the sum is atomic,
 * the drawing is under a mutex.
 */
#include "tools/rectool/media/text_reading_progress.h"

#include <unistd.h>

#include <cstdio>

namespace rectool {

TextReadingProgress::TextReadingProgress(std::int64_t totalFrames)
    : shown_(::isatty(STDERR_FILENO) == 1), total_(totalFrames) {}

void TextReadingProgress::add(std::int64_t frames) {
    if (!shown_) return;
    const std::int64_t done = done_ += frames;
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Calls dropped here still count, as done_ was raised above.
    if (now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\rreading text: %3d%%", static_cast<int>(total_ > 0 ? done * 100 / total_ : 100));
    std::fflush(stderr);
    drawn_ = true;
}

void TextReadingProgress::end() {
    const std::lock_guard lock(mutex_);
    // Only a drawn line needs ending, so a second call writes nothing.
    if (drawn_) std::fputs("\n", stderr);
    drawn_ = false;
}

}  // namespace rectool
