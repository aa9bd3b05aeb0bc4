// rectool audio: a section's audio track, unpacked byte for byte.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "format/audio_unpack.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {

int runAudio(const Argv& argv) {
    Args args(argv, {"--section", "-o"}, {});
    const PlayRequest q = readPlayRequest(args);
    OpenRecording r = openRecording(q.file);
    const rec::Section s = chosenSections(r, q, WithoutSection::First).front();
    std::string out = args.required("-o");
    if (!s.hasAudio()) throw FileError(s.context() + " has no audio track");
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) throw FileError("cannot write " + out + ": " + std::strerror(errno));
    rec::FileAudioSink sink(f);
    rec::AudioUnpackResult result = rec::unpackAudio(s.audioChunk(r.bytes()), s.settings.audioCoding, sink);
    bool closed = std::fclose(f) == 0;
    if (result.code != 1) throw FileError(s.context() + ": " + result.message);
    if (!closed) throw FileError("cannot write " + out);
    return 0;
}

}  // namespace rectool
