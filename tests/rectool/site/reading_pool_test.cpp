// The site's threads: every file's task and every piece of text reading it
// adds are run, on at most one text reader a thread, made only when text is
// read; a recording is read no further than it plays; the first failure
// stops the rest and comes back to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>

#include "tests/support/test_recordings.h"
#include "tools/rectool/site/entry_text.h"
#include "tools/rectool/site/reading_pool.h"

namespace {

using rectool::EntryText;
using rectool::ReadingPool;

TEST(ReadingPool, ReadsEveryPieceOnOneReaderAThread) {
    const auto recording = rec::testing::opened(rec::testing::threeSectionPlayer(0));
    rectool::SiteEntry entry;
    entry.sections = {{"one", 0, 300}, {"two", 300, 400}, {"three", 700, 500}};
    entry.playsUntilMs = 500;  // sections 0 and 1, to its second frame: 5 frames
    const std::atomic<bool> stop{false};
    ReadingPool pool(2, "eng", nullptr, stop);
    std::mutex lock;
    std::set<const screen_text::LineReader*> readers;
    std::atomic<int> frames{0}, finished{0}, files{0};
    pool.run(6, [&](std::size_t) {
        ++files;
        auto text = std::make_shared<EntryText>(recording, entry);
        for (std::size_t n = 0; n < text->parts().size(); ++n)
            pool.add([&, text, n](screen_text::LineReader& reader) {
                {
                    const std::lock_guard hold(lock);
                    readers.insert(&reader);
                }
                if (text->read(
                        n, reader, {}, [&] { ++frames; }, stop))
                    ++finished;
            });
    });
    EXPECT_EQ(files, 6);
    EXPECT_EQ(finished, 6);  // each file's last piece says so, once
    EXPECT_EQ(frames, 6 * 5);
    EXPECT_GE(readers.size(), 1u);
    EXPECT_LE(readers.size(), 2u);
}

TEST(ReadingPool, MakesNoReaderWithoutText) {
    const std::atomic<bool> stop{false};
    // A language that does not exist: making a reader would throw.
    ReadingPool pool(2, "xx_none", nullptr, stop);
    std::atomic<int> files{0};
    pool.run(20, [&](std::size_t) { ++files; });
    EXPECT_EQ(files, 20);
}

// One thread, so that what runs after the failure is known: nothing.
TEST(ReadingPool, TheFirstFailureStopsTheRestAndIsThrown) {
    const std::atomic<bool> stop{false};
    for (const bool inPiece : {false, true}) {
        ReadingPool pool(1, "xx_none", nullptr, stop);
        std::atomic<int> started{0};
        EXPECT_THROW(pool.run(100,
                              [&](std::size_t i) {
                                  ++started;
                                  if (i != 3) return;
                                  if (!inPiece) throw std::runtime_error("file 3 does not read");
                                  // a piece whose reader cannot be made: no such language
                                  pool.add([](screen_text::LineReader&) {});
                              }),
                     std::exception);
        EXPECT_EQ(started, 4) << inPiece;
    }
}

}  // namespace
