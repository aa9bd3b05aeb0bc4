// rectool text: the text shown in a recording, read from its pictures, with
// when it appeared and went away and where it stood.
#include <atomic>
#include <cstdio>
#include <optional>

#include "format/format_error.h"
#include "screen_text/recording_text.h"
#include "screen_text/text_json.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/interruption.h"
#include "tools/rectool/common/open_recording.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/media/media_commands.h"
#include "tools/rectool/media/text_reading_progress.h"

namespace rectool {
namespace {

using screen_text::ScreenText;

// "MM:SS.mmm" from the section's start.
std::string clockTime(std::int64_t ms) {
    // Minutes are not folded into hours: 3,725,042 ms give "62:05.042".
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%03lld", static_cast<long long>(ms / 60000),
                  static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
    return text;
}

// One line for each text, as in "0  00:01.500-00:04.000  File": the section's number, when the
// text was shown, and what it says.
std::string plainText(const std::vector<ScreenText>& texts) {
    std::string out;
    for (const ScreenText& t : texts)
        out +=
            std::to_string(t.section) + "  " + clockTime(t.startMs) + "-" + clockTime(t.endMs) + "  " + t.text + "\n";
    return out;
}

}  // namespace

// Checks every option but the section's number before opening the recording. Returns 0 when at
// least one section was read, 1 when a language is missing, 2 when each section gave an error, and
// kInterruptedStatus after a signal.
int runText(const Argv& argv) {
    Args args(argv, {"--section", "--lang", "--jobs", "-o"}, {"--json"});
    const std::string file = args.onlyPositional("FILE");
    screen_text::TextOptions options;
    options.languages = args.value("--lang").value_or(screen_text::kDefaultLanguages);
    if (!screen_text::validLanguages(options.languages))
        throw UsageError("--lang takes languages such as eng or eng+chi_sim, not '" + options.languages + "'");
    const int jobs = args.intValue("--jobs", 1);
    if (jobs < 1 || jobs > 64) throw UsageError("--jobs takes 1 to 64");
    const std::optional<std::string> out = args.value("-o");

    const OpenRecording r = openRecording(file);
    std::vector<int> sections;
    if (auto s = args.value("--section")) {
        const int index = parseNumber(*s, "--section");
        r.section(index);  // a section the file does not have, or that does not read
        sections.push_back(index);
    } else {
        for (int i = 0; i < r.layout().sectionCount(); ++i) sections.push_back(i);
    }

    // The total is for the progress display alone. A section whose header cannot be read adds
    // nothing to it, but stays in the list and is still passed to the reader.
    std::int64_t totalFrames = 0;
    for (int i : sections) {
        try {
            totalFrames += r.recording->section(i).header.frameCount;
        } catch (const rec::FormatError&) {
        }
    }
    TextReadingProgress progress(totalFrames);
    StopOnSignals stopOnSignals;
    const std::atomic<bool>& stop = stopOnSignals.stop();

    std::vector<screen_text::SectionText> read;
    try {
        read = screen_text::readRecordingText(
            *r.recording, sections, options, jobs, [&](std::int64_t frames) { progress.add(frames); }, &stop);
    } catch (const screen_text::MissingLanguage& e) {
        std::fprintf(stderr, "rectool: %s\n", e.what());
        return 1;
    }
    progress.end();

    // An interruption does not come as an exception here: the reader returns and the flag tells.
    // It has to be checked before any output, or a partial reading would be written as if it were
    // whole.
    if (stop) {
        std::fprintf(stderr, "rectool: interrupted; %s\n", out ? (*out + " not written").c_str() : "nothing written");
        return kInterruptedStatus;
    }
    // Errors go to stderr so that stdout holds nothing but the text or the JSON. Their number also
    // decides the exit status at the end: with three sections, two errors still give 0 and three
    // give 2.
    std::vector<std::string> errors;
    const std::vector<ScreenText> texts = screen_text::allTexts(read, &errors);
    for (const std::string& e : errors) std::fprintf(stderr, "rectool: %s\n", e.c_str());
    const std::string text = args.flag("--json") ? screen_text::textsJsonText(texts) + "\n" : plainText(texts);
    // The output is chosen only after everything has been read, so a failed or interrupted reading
    // does not touch the file given by -o.
    if (out) {
        writeWholeFile(*out, text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // Some texts read are worth having; a recording none of whose sections
    // reads is not one.
    return errors.size() == read.size() ? 2 : 0;
}

}  // namespace rectool
