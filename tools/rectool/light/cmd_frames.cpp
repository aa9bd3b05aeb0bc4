// rectool frame and rectool frames: recorded pictures as PNG files.
#include <unistd.h>
#include <cstdio>
#include <filesystem>

#include "format/recording_decoder.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/light/light_commands.h"
#include "tools/rectool/pictures/image_files.h"

namespace rectool {
namespace {

// Payload failures inside a readable section are reported and skipped, as the
// player does: the picture is drawn without the failed block.
rec::PictureBuilder::MessageSink warnings() {
    // Captures nothing, so it can outlive this call; runFrame and runFrames each pass one to the
    // decoding code.
    return [](std::int32_t frame, const std::string& message) {
        std::fprintf(stderr, "rectool: frame %d: %s\n", frame, message.c_str());
    };
}

// The fallback is range-checked like a given value: runFrame passes -1, so leaving out --frame
// ends in the usage error. With 100 frames, 0 to 99 pass.
int frameArg(const Args& args, const rec::Section& s, const std::string& name, int fallback) {
    int n = args.intValue(name, fallback);
    if (n < 0 || n >= s.header.frameCount)
        throw UsageError(name + " " + std::to_string(n) + " is outside 0.." + std::to_string(s.header.frameCount - 1));
    return n;
}

}  // namespace

int runFrame(const Argv& argv) {
    Args args(argv, {"--section", "--frame", "-o"}, {"--cursor"});
    const PlayRequest q = readPlayRequest(args);
    OpenRecording r = openRecording(q.file);
    const rec::Section s = chosenSections(r, q, WithoutSection::First).front();
    int n = frameArg(args, s, "--frame", -1);
    std::string out = args.required("-o");
    auto rebuilt = rec::rebuildPicture(r.bytes(), s, n, warnings());
    if (!rebuilt) throw FileError(rebuilt.error());
    // Without a recorded cursor the flag changes nothing and the plain picture is saved.
    if (args.flag("--cursor") && rebuilt->hasCursor)
        rec::drawImageBlended(rebuilt->picture, rebuilt->cursorIcon, rebuilt->cursor.x, rebuilt->cursor.y);
    savePng(out, rebuilt->picture);
    return 0;
}

int runFrames(const Argv& argv) {
    Args args(argv, {"--section", "--range", "-o"}, {"--null"});
    const PlayRequest q = readPlayRequest(args);
    OpenRecording r = openRecording(q.file);
    const rec::Section s = chosenSections(r, q, WithoutSection::First).front();
    // Both ends are inclusive; without a range the whole section is taken, 0 to frameCount - 1.
    const int first = q.range ? q.range->first : 0;
    const int last = q.range ? q.range->second : s.header.frameCount - 1;
    // With --null the frames are still decoded and the progress bar still runs, but nothing is
    // written and -o isn't asked for.
    const bool discard = args.flag("--null");
    std::string dir;
    bool created = false;
    if (!discard) {
        dir = args.required("-o");
        std::error_code ec;
        // True only when a folder was really made; one that already existed gives false without an
        // error, and so is never removed later, even when empty.
        created = std::filesystem::create_directories(dir, ec);
        if (ec) throw FileError("cannot create " + dir + ": " + ec.message());
    }
    const bool bar = isatty(STDERR_FILENO);
    // Range 10 to 19 makes 10 pictures.
    const int total = last - first + 1;
    // Each frame is a whole file: a run that fails or is stopped leaves the
    // frames before, and a folder it made and wrote nothing into is removed.
    const auto dropEmptyFolder = [&] {
        std::error_code ec;
        // The error_code overloads keep cleanup from throwing over the error being reported; if
        // is_empty itself fails it returns false and the folder stays.
        if (created && std::filesystem::is_empty(dir, ec)) std::filesystem::remove(dir, ec);
    };
    try {
        rec::RecordingDecoder decoder(r.bytes(), s, warnings());
        // Positions the decoder on the first picture, so the loop saves before it steps.
        decoder.seekTo(first);
        for (int done = 0;; ++done) {
            if (!discard) {
                char name[32];
                // Numbered by place in the section, not by count: a range from 100 starts with
                // frame-000100.png. The zero padding keeps names in frame order up to 999999.
                std::snprintf(name, sizeof name, "/frame-%06d.png", decoder.frame());
                savePng(dir + name, decoder.picture());
            }
            if (bar && (done % 8 == 0 || done + 1 == total)) {
                // The bar is 40 wide: 25 of 100 pictures done gives 25 * 40 / 100 = 10 signs. The
                // precision cuts the string to that length and the field width pads the rest.
                int filled = (done + 1) * 40 / total;
                std::fprintf(stderr, "\r[%-40.*s] %d/%d", filled, "========================================", done + 1,
                             total);
            }
            // Tested after saving and before stepping, so the last picture is included and the
            // decoder isn't stepped past it.
            if (decoder.frame() >= last) break;
            decoder.step();
        }
    } catch (const rec::FormatError& e) {
        // The bar's line has no newline of its own; this keeps the error message off it.
        if (bar) std::fputc('\n', stderr);
        dropEmptyFolder();
        throw FileError(e.what());
    } catch (const FileError&) {
        if (bar) std::fputc('\n', stderr);
        dropEmptyFolder();
        throw;
    }
    if (bar) std::fputc('\n', stderr);
    return 0;
}

}  // namespace rectool
