// rectool thumbs: a contact sheet of a recording, to see what it holds without
// playing it.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "format/play_time.h"
#include "format/recording_decoder.h"
#include "format/text_encoding.h"
#include "format/text_list.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/media/contact_sheet.h"
#include "tools/rectool/media/media_commands.h"
#include "tools/rectool/media/offscreen_gui.h"
#include "tools/rectool/pictures/image_files.h"

namespace rectool {
namespace {

// One thumbnail to show: a frame's number, and whether it gets the sign of a marked frame.
struct Pick {
    std::int32_t frame;
    bool marked;
};

// The first frame, every key frame and every marked frame; or with `every`,
// the first frame shown at or after each multiple of that many seconds.
std::vector<Pick> framesToShow(const rec::Section& s, std::optional<int> every) {
    const std::int32_t count = s.header.frameCount;
    const std::vector<std::int32_t> marked = rec::markedFrames(s.marks, count);
    // Frame 0 is there from the start, so the list is never empty.
    std::vector<std::int32_t> frames{0};
    if (every) {
        const std::int64_t interval = s.header.frameInterval;
        // The interval is a divisor below, so an interval of 0 or less skips the loop and leaves
        // frame 0 alone.
        for (std::int64_t k = 1; interval > 0; ++k) {
            // Rounds up to the first frame at or after k times the chosen seconds. At 300 ms a
            // frame and 1 second, k = 1 gives 1299 / 300 = 4 (1200 ms), k = 2 gives 7 (2100 ms)
            // and k = 3 gives 10 (3000 ms).
            const std::int64_t f = (k * *every * 1000 + interval - 1) / interval;
            if (f >= count) break;
            frames.push_back(static_cast<std::int32_t>(f));
        }
    } else {
        for (const rec::KeyFrame& k : s.keyFrames)
            if (k.frame >= 0 && k.frame < count) frames.push_back(k.frame);
        frames.insert(frames.end(), marked.begin(), marked.end());
    }
    // Key frames and marks can name the same frame, and so can several multiples when a frame
    // lasts longer than the spacing. Sorting brings equal numbers together for unique, and
    // runThumbs depends on the rising order because its decoder only steps forward.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    std::vector<Pick> picks;
    // The binary search relies on markedFrames giving its numbers in rising order.
    for (std::int32_t f : frames) picks.push_back({f, std::binary_search(marked.begin(), marked.end(), f)});
    return picks;
}

// The caption in the section's entry comes first, and the text of its caption record stands in
// when that is empty. Without either, the heading is just "Section 0".
QString heading(const rec::Section& s) {
    std::string caption = rec::gbToUtf8(s.entry.caption);
    if (caption.empty()) caption = rec::gbToUtf8(s.caption.captionText);
    QString text = QStringLiteral("Section %1").arg(s.index);
    if (!caption.empty()) text += QStringLiteral(": ") + QString::fromStdString(caption);
    return text;
}

QString details(const rec::Section& s) {
    const rec::StreamHeader& h = s.header;
    return QStringLiteral("%1 frames, %2, %3 x %4")
        .arg(h.frameCount)
        .arg(QString::fromStdString(rec::formatPlayTime(h.frameCount, h.frameInterval)))
        .arg(h.frameWidth)
        .arg(h.frameHeight);
}

// Both bounds are allowed values. The fallback is checked as well, so it has to lie within them
// unless the option is known to be given.
int boundedNumber(const Args& args, const std::string& name, int fallback, int least, int most) {
    const int n = args.intValue(name, fallback);
    if (n < least || n > most)
        throw UsageError(name + " " + std::to_string(n) + " is outside " + std::to_string(least) + ".." +
                         std::to_string(most));
    return n;
}

}  // namespace

// Works in two passes. The sheet is sized from the number of thumbnails in each section, so the
// frames are chosen for all sections before the first picture is decoded; then each section is
// decoded and its pictures are put in place.
int runThumbs(const Argv& argv) {
    Args args(argv, {"-o", "--section", "--columns", "--width", "--every"}, {});
    const PlayRequest q = readPlayRequest(args);
    const std::string out = args.required("-o");
    const int columns = boundedNumber(args, "--columns", 4, 1, 100);
    const int width = boundedNumber(args, "--width", 240, 16, 4096);
    std::optional<int> every;
    // Asked for only when the option is present: the fallback 0 is outside the range and would be
    // refused. The longest spacing is a day, 86,400 seconds.
    if (args.value("--every")) every = boundedNumber(args, "--every", 0, 1, 24 * 3600);

    OpenRecording r = openRecording(q.file);
    const std::vector<rec::Section> sections = chosenSections(r, q, WithoutSection::Every);

    const OffscreenGui gui;  // the labels and headings

    std::vector<std::vector<Pick>> picks;
    std::vector<ContactSheet::Section> layout;
    for (const rec::Section& s : sections) {
        picks.push_back(framesToShow(s, every));
        layout.push_back(
            {heading(s), details(s), s.header.frameWidth, s.header.frameHeight, static_cast<int>(picks.back().size())});
    }
    ContactSheet sheet(std::move(layout), columns, width);

    // One walk forward through each section: far cheaper than rebuilding every
    // picture from its key frame.
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const rec::Section& s = sections[i];
        try {
            // What the decoder reports about a frame is printed and does not itself end the run; a
            // FormatError does, as a FileError.
            rec::RecordingDecoder decoder(r.bytes(), s, [](std::int32_t frame, const std::string& message) {
                std::fprintf(stderr, "rectool: frame %d: %s\n", frame, message.c_str());
            });
            // The thumbnail's position within its section, counted from 0 again for each one.
            int placed = 0;
            for (const Pick& pick : picks[i]) {
                // Steps on until the wanted frame is reached. If step() returns false earlier, the
                // picture at that point is the one placed.
                while (decoder.frame() < pick.frame && decoder.step()) {
                }
                const rec::PictureBuilder& b = decoder.builder();
                // The cursor as the player composes it, over a copy of the picture.
                rec::Image picture = b.picture();
                if (b.hasCursor()) rec::drawImageBlended(picture, b.cursorIcon(), b.cursor().x, b.cursor().y);
                const QString label =
                    QStringLiteral("#%1   %2")
                        .arg(pick.frame)
                        .arg(QString::fromStdString(rec::formatPlayTime(pick.frame, s.header.frameInterval)));
                sheet.place(static_cast<int>(i), placed++, picture, label, pick.marked);
            }
        } catch (const rec::FormatError& e) {
            throw FileError(e.what());
        }
    }
    // Saved only when every section is done, so an error on the way leaves no half-filled sheet.
    savePng(out, sheet.image());
    return 0;
}

}  // namespace rectool
