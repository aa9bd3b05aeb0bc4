/*
 * Reads several sections of a recording in parallel and joins their texts. Workers, each with its
 * own LineReader, draw section indexes from a shared counter and write to the result slot of that
 * index, so results keep the order asked for and need no lock.
 */
#include "screen_text/recording_text.h"

#include <memory>
#include <mutex>
#include <thread>

#include "format/format_error.h"

namespace screen_text {

std::vector<SectionText> readRecordingText(const rec::Recording& recording, const std::vector<int>& sections,
                                           const TextOptions& options, int jobs, const FramesRead& progress,
                                           const std::atomic<bool>* stop) {
    std::vector<SectionText> results(sections.size());
    const int workers = std::max(1, std::min<int>(jobs, static_cast<int>(sections.size())));
    std::vector<std::unique_ptr<LineReader>> readers;
    // Made before any thread starts, so a missing language is thrown to the caller. Even an empty
    // list of sections makes one reader.
    for (int j = 0; j < workers; ++j) readers.push_back(std::make_unique<LineReader>(options.languages));

    std::mutex progressLock;
    std::atomic<std::size_t> next{0};
    auto work = [&](LineReader& reader) {
        // On a stop, sections not yet begun keep their default result.
        for (std::size_t n; (n = next++) < sections.size() && !(stop && *stop);) {
            results[n].section = sections[n];
            std::int32_t reported = 0;
            TextProgress onFrames;
            if (progress)
                onFrames = [&](std::int32_t done, std::int32_t) {
                    const std::lock_guard hold(progressLock);
                    // done is the section's running total, while progress takes increments: 10 and
                    // then 25 are passed on as 10 and 15.
                    progress(done - reported);
                    reported = done;
                };
            try {
                results[n].texts = readSectionText(recording, sections[n], reader, options, onFrames, stop);
            } catch (const rec::FormatError& e) {
                // A damaged section costs only its own texts; the worker goes on to the next.
                results[n].error = e.what();
            }
        }
    };
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works with the first reader.
    for (int j = 1; j < workers; ++j) threads.emplace_back(work, std::ref(*readers[static_cast<std::size_t>(j)]));
    work(*readers.front());
    for (std::thread& t : threads) t.join();
    return results;
}

std::vector<ScreenText> allTexts(const std::vector<SectionText>& sections, std::vector<std::string>* errors) {
    std::vector<ScreenText> texts;
    for (const SectionText& s : sections) {
        if (s.error && errors) errors->push_back(*s.error);
        texts.insert(texts.end(), s.texts.begin(), s.texts.end());
    }
    return texts;
}

}  // namespace screen_text
