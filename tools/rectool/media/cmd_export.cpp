// rectool export: a recording as a standard video (MP4, WebM, MKV, GIF) that
// looks exactly like the player.
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

#include "screen_text/line_reader.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/interruption.h"
#include "tools/rectool/export/recording_export.h"
#include "tools/rectool/export/video_encoder.h"
#include "tools/rectool/media/media_commands.h"
#include "tools/rectool/media/offscreen_gui.h"
#include "tools/rectool/media/page_text_index.h"
#include "tools/rectool/publish/html_export.h"

namespace rectool {
namespace {

// Minutes and seconds, with the minutes running on past an hour: 3725 seconds give "62:05".
std::string clock(std::int64_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

// The progress line on a terminal: percent, pictures, speed, time left.
class ProgressLine {
public:
    // When stderr is not a terminal, nothing is ever drawn, which keeps carriage returns out of
    // logs and pipes.
    ProgressLine() : shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
    // Called as the export advances; draws at most five times a second. The speed is recording
    // time done per time spent: 30,000 of 120,000 ms after 10 s is 25% at 3.0x, and the other 90 s
    // at that speed leave "0:30".
    void operator()(std::int64_t doneMs, std::int64_t totalMs, std::int64_t pictures) {
        if (!shown_) return;
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const double spent = std::chrono::duration<double>(now - start_).count();
        const double speed = spent > 0 ? static_cast<double>(doneMs) / 1000.0 / spent : 0;
        // Before any progress the speed is 0 and the time left is shown as 0 rather than divided
        // by zero. The upper bound keeps the later conversion to an integer in range when the
        // speed is tiny.
        const double left =
            std::clamp(speed > 0 ? static_cast<double>(totalMs - doneMs) / 1000.0 / speed : 0.0, 0.0, 1e9);
        const double percent = totalMs > 0 ? 100.0 * static_cast<double>(doneMs) / static_cast<double>(totalMs) : 100;
        // The carriage return draws over the previous line, and the spaces at the end cover what a
        // longer one left behind.
        std::fprintf(stderr, "\r%3d%%  %lld pictures  %.1fx real time  %s left   ",
                     static_cast<int>(std::clamp(percent, 0.0, 100.0)), static_cast<long long>(pictures), speed,
                     clock(static_cast<std::int64_t>(left)).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    // Moves off the progress line so that later messages start on a line of their own. Prints
    // nothing if no progress was drawn.
    void end() {
        if (drawn_) std::fputs("\n", stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point start_, last_{};
};

// Only a number that was given is held against the minimum. The fallback may lie below it and so
// stand for "not given", as -1 does for --crf, where 0 is a valid choice.
int optionalNumber(const Args& args, const std::string& name, int fallback, int least) {
    auto v = args.value(name);
    if (!v) return fallback;
    const int n = parseNumber(*v, name);
    if (n < least) throw UsageError(name + " must be at least " + std::to_string(least));
    return n;
}

// Goes by the extension in any letter case. A slash after the last dot means that the dot belongs
// to a folder, so "site.html/video" is not a page.
bool isHtmlPath(const std::string& out) {
    const auto dot = out.find_last_of('.');
    if (dot == std::string::npos || out.find('/', dot) != std::string::npos) return false;
    std::string ext = out.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "html" || ext == "htm";
}

// The page plays the recording itself: the video's encoding and drawing
// options have no meaning there.
int runHtmlExport(const Args& args, const ExportRequest& q) {
    for (const char* name : {"--fps", "--crf", "--preset"})
        if (args.value(name)) throw UsageError(std::string(name) + " does not apply to an .html export");
    for (const char* name : {"--lossless", "--no-cursor", "--no-marks", "--no-caption", "--time"})
        if (args.flag(name)) throw UsageError(std::string(name) + " does not apply to an .html export");
    HtmlExportRequest page;
    // Copies just the part that the two kinds of request share: which recording and what of it to
    // play.
    static_cast<PlayRequest&>(page) = q;
    page.out = q.out;
    // The text on screen, for the page's find field.
    if (!args.flag("--no-text")) {
        screen_text::TextOptions options;
        options.languages = args.value("--lang").value_or(screen_text::kDefaultLanguages);
        if (!screen_text::validLanguages(options.languages))
            throw UsageError("--lang takes languages such as eng or eng+chi_sim, not '" + options.languages + "'");
        // Signals are watched only while the text is read; the watch ends with this block, before
        // the page is written.
        const StopOnSignals stopOnSignals;
        try {
            page.textIndex = pageTextIndex(page, options, stopOnSignals.stop());
        } catch (const screen_text::MissingLanguage& e) {
            std::fprintf(stderr, "rectool: %s\n", e.what());
            return 1;
        } catch (const Interrupted&) {
            std::fprintf(stderr, "rectool: interrupted; %s not written\n", q.out.c_str());
            return kInterruptedStatus;
        }
    } else if (args.value("--lang")) {
        throw UsageError("--lang does not apply with --no-text");
    }
    exportHtml(page);
    return 0;
}

}  // namespace

// Sorts out all the options first and then takes one of two ways: a page goes to runHtmlExport,
// while a video is drawn and encoded here. Returns 0, the encoder's own status when encoding
// fails, or kInterruptedStatus; other errors go on to the caller.
int runExport(const Argv& argv) {
    Args args(argv, {"-o", "--section", "--range", "--fps", "--crf", "--preset", "--speed", "--idle-limit", "--lang"},
              {"--lossless", "--no-cursor", "--no-marks", "--no-caption", "--time", "--no-text"});
    ExportRequest q;
    static_cast<PlayRequest&>(q) = readPlayRequest(args);
    q.out = args.required("-o");
    const bool html = isHtmlPath(q.out);
    const auto container = containerForPath(q.out);
    if (!container && !html)
        throw UsageError("cannot tell the format of " + q.out + ": use .mp4, .webm, .mkv, .gif or .html");
    if (container) q.encode.container = *container;
    q.encode.lossless = args.flag("--lossless");
    // Tested only when the path names a video container. For a page, runHtmlExport refuses
    // --lossless itself.
    if (q.encode.lossless && container && *container != Container::Mkv)
        throw UsageError("--lossless needs an .mkv output");
    q.encode.fps = optionalNumber(args, "--fps", 0, 1);
    // The fallbacks 0 for --fps and -1 for --crf are below what a user may type, so they cannot be
    // mistaken for a choice.
    q.encode.crf = optionalNumber(args, "--crf", -1, 0);
    q.encode.preset = args.value("--preset").value_or("");
    q.overlays.cursor = !args.flag("--no-cursor");
    q.overlays.marks = !args.flag("--no-marks");
    q.overlays.caption = !args.flag("--no-caption");
    q.overlays.time = args.flag("--time") ? player::Overlays::Time::Always : player::Overlays::Time::Never;
    if (html) return runHtmlExport(args, q);
    if (args.value("--lang")) throw UsageError("--lang applies to an .html export only");
    if (args.flag("--no-text")) throw UsageError("--no-text applies to an .html export only");

    const OffscreenGui gui;  // the caption and the readout
    av_log_set_level(AV_LOG_ERROR);

    StopOnSignals stopOnSignals;
    ProgressLine line;
    try {
        // Passed by reference because the line keeps state: a copy would draw the progress, and
        // end() on this object would then not know that anything was drawn.
        exportRecording(q, std::ref(line), stopOnSignals.stop());
    } catch (const EncodeError& e) {
        line.end();
        std::fprintf(stderr, "rectool: %s\n", e.what());
        return e.status();
    } catch (const Interrupted&) {
        line.end();
        std::fprintf(stderr, "rectool: interrupted; %s not written\n", q.out.c_str());
        return kInterruptedStatus;
    } catch (...) {
        // Finishes the progress line before the error travels on, so that the message does not
        // land on it.
        line.end();
        throw;
    }
    line.end();
    return 0;
}

}  // namespace rectool
