// rectool audio: a section's audio track, unpacked byte for byte.
#include <cstdint>
#include <exception>
#include <vector>

#include "format/audio_unpack.h"
#include "tools/rectool/common/args.h"
#include "tools/rectool/common/errors.h"
#include "tools/rectool/common/play_request.h"
#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/light/light_commands.h"

namespace rectool {
namespace {

// The track streamed into the output a mebibyte at a time (the unpacking hands
// over 10,000 bytes at a time: a system call each would cost as much as a
// tenth of the unpacking); the writer's error (which names the file and the
// system's reason) kept for after the unpacking.
class WriterSink : public rec::AudioSink {
public:
    explicit WriterSink(WholeFileWriter& file) : file_(file) { buffer_.reserve(kBuffer); }
    bool write(rec::Bytes data) override {
        if (buffer_.size() + data.size() > kBuffer && !flush()) return false;
        buffer_.insert(buffer_.end(), data.begin(), data.end());
        return true;
    }
    // Writes what is held; false, the error kept, when the file takes it not.
    bool flush() {
        try {
            file_.write(std::string_view(reinterpret_cast<const char*>(buffer_.data()), buffer_.size()));
            buffer_.clear();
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
    static constexpr std::size_t kBuffer = std::size_t{1} << 20;
    WholeFileWriter& file_;
    std::vector<std::uint8_t> buffer_;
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
    if (result.code == 1) sink.flush();
    sink.rethrowFailure();
    if (result.code != 1) throw FileError(s.context() + ": " + result.message);
    file.commit();
    return 0;
}

}  // namespace rectool
