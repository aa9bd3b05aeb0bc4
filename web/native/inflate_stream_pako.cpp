// The browser build's inflate: pako's port of zlib's inflate, run in place on
// the module's memory (see web/src/native.js). The library's loop around it is
// the desktop's, so the same streams are accepted and refused.
#include <emscripten.h>

#include <new>

#include "format/inflate_stream.h"

// clang-format off
EM_JS(int, recplay_inflate_open, (), { return Module.recplayNative.inflateOpen(); });
EM_JS(int, recplay_inflate_step, (int handle, const unsigned char* input, unsigned inLength,
                                  unsigned char* out, unsigned room, unsigned* counts), {
    return Module.recplayNative.inflateStep(handle, input, inLength, out, room, counts);
});
EM_JS(void, recplay_inflate_close, (int handle), { Module.recplayNative.inflateClose(handle); });
// clang-format on

namespace rec::detail {

struct InflateStream::State {
    int handle = 0;
};

InflateStream::InflateStream() : state_(std::make_unique<State>()) {
    state_->handle = recplay_inflate_open();
    if (state_->handle == 0) throw std::bad_alloc();
}

InflateStream::~InflateStream() {
    recplay_inflate_close(state_->handle);
}

InflateStream::Result InflateStream::inflate(Bytes& in, std::uint8_t* out, std::size_t room, std::size_t& written) {
    unsigned counts[2] = {0, 0};  // bytes read, bytes written
    const int status = recplay_inflate_step(state_->handle, in.data(), static_cast<unsigned>(in.size()), out,
                                            static_cast<unsigned>(room), counts);
    in = in.subspan(counts[0]);
    written = counts[1];
    return status == 0 ? Result::More : status == 1 ? Result::End : Result::Fail;
}

}  // namespace rec::detail
