// rectool audio: a section's audio track, unpacked byte for byte.
#include <exception>

#include "format/audio_unpack.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {
namespace {

// The track streamed into the output; the writer's error (which names the
// file and the system's reason) kept for after the unpacking.
class WriterSink : public rec::AudioSink {
public:
    explicit WriterSink(WholeFileWriter& file) : file_(file) {}
    bool write(rec::Bytes data) override {
        try {
            file_.write(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            return true;
        } catch (const FileError&) {
            failure_ = std::current_exception();
            return false;
        }
    }
    void rethrowFailure() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    WholeFileWriter& file_;
    std::exception_ptr failure_;
};

}  // namespace

int runAudio(const Argv& argv) {
    Args args(argv, {"--section", "-o"}, {});
    const PlayRequest q = readPlayRequest(args);
    OpenRecording r = openRecording(q.file);
    const rec::Section s = chosenSections(r, q, WithoutSection::First).front();
    std::string out = args.required("-o");
    if (!s.hasAudio()) throw FileError(s.context() + " has no audio track");
    WholeFileWriter file(out);
    WriterSink sink(file);
    rec::AudioUnpackResult result = rec::unpackAudio(s.audioChunk(r.bytes()), s.settings.audioCoding, sink);
    sink.rethrowFailure();
    if (result.code != 1) throw FileError(s.context() + ": " + result.message);
    file.commit();
    return 0;
}

}  // namespace rectool
