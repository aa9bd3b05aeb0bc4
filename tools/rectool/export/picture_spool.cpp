/*
 * Stores pictures in a scratch file as differences and rebuilds them later in the same order.
 * add() compares each picture with previous_, writes a header and a list of runs, and counts
 * colours on the way; next() applies the same runs to previous_ to get the pictures back. Both
 * directions share previous_, words_ and the file position, so adding has to be over before
 * rewind(), and rewind() has to come before the first next().
 */
#include "tools/rectool/export/picture_spool.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/rectool/common/whole_file_writer.h"
#include "tools/rectool/export/encode_error.h"

namespace rectool {

// A picture on disk: its start, the number of words, then the words:
// (unchanged count, changed count, the changed pixels...) over all its pixels.
namespace {

struct Header {
    std::int64_t start;
    std::uint64_t words;
};

}  // namespace

PictureSpool::PictureSpool(const std::string& out, int width, int height) : out_(out), previous_(width, height, 0) {
    fd_ = asOutputError([&] { return openScratchFileBeside(out); });
}

PictureSpool::~PictureSpool() {
    ::close(fd_);
}

void PictureSpool::add(const rec::Image& picture, std::int64_t start, PaletteBuilder& colours) {
    const std::uint32_t* now = picture.pixels.data();
    std::uint32_t* before = previous_.pixels.data();
    const std::size_t size = picture.pixels.size();
    words_.clear();
    // The first picture differs everywhere from the zeros before it, unless
    // a pixel is 0 itself: count those too, from the first picture's runs.
    const bool first = count_ == 0;
    std::size_t i = 0;
    while (i < size) {
        // With 5 5 7 7 before and 5 5 9 9 now, the words are 2, 2, 9, 9. Either count of a pair
        // may be 0 (a picture that starts with a change, or ends without one), but not both, so i
        // moves on in each turn.
        std::size_t same = i;
        while (same < size && now[same] == before[same]) ++same;
        std::size_t changed = same;
        while (changed < size && now[changed] != before[changed]) ++changed;
        if (first && same > i) colours.count(0, same - i);
        words_.push_back(static_cast<std::uint32_t>(same - i));
        words_.push_back(static_cast<std::uint32_t>(changed - same));
        for (std::size_t k = same; k < changed;) {
            // Count runs of one colour at once: screens are mostly such runs.
            std::size_t run = k + 1;
            while (run < changed && now[run] == now[k]) ++run;
            colours.count(now[k], run - k);
            k = run;
        }
        words_.insert(words_.end(), now + same, now + changed);
        // Copying the changed pixels alone makes before equal to now, the base for the next
        // picture's comparison.
        std::memcpy(before + same, now + same, (changed - same) * sizeof *now);
        i = changed;
    }
    const Header header{start, words_.size()};
    writeAll(&header, sizeof header);
    writeAll(words_.data(), words_.size() * sizeof words_[0]);
    ++count_;
}

void PictureSpool::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0)
        throw EncodeError(EncodeError::Kind::Output, "cannot write " + out_ + ": " + std::strerror(errno));
    read_ = 0;
    // The first picture was stored against zeros; anything left from the last one would show
    // through its unchanged runs.
    std::fill(previous_.pixels.begin(), previous_.pixels.end(), 0u);
}

bool PictureSpool::next(std::int64_t& start) {
    if (read_ == count_) return false;
    Header header{};
    readAll(&header, sizeof header);
    words_.resize(header.words);
    readAll(words_.data(), words_.size() * sizeof words_[0]);
    std::uint32_t* pixels = previous_.pixels.data();
    std::size_t at = 0;
    // For the words 2, 2, 9, 9, at goes from 0 to 2, two pixels are copied there, and w moves by 2
    // + 2 to the end.
    for (std::size_t w = 0; w + 1 < words_.size();) {
        at += words_[w];
        const std::size_t changed = words_[w + 1];
        std::memcpy(pixels + at, words_.data() + w + 2, changed * sizeof *pixels);
        at += changed;
        w += 2 + changed;
    }
    start = header.start;
    ++read_;
    return true;
}

void PictureSpool::writeAll(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // A short write is no error: the loop goes on with the bytes that are left.
        if (n <= 0) throw EncodeError(EncodeError::Kind::Output, "cannot write " + out_ + ": " + std::strerror(errno));
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void PictureSpool::readAll(void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // 0 means that the file ended before the bytes add() counted in its header. That sets no
        // errno, so the message quotes none.
        if (n <= 0) throw EncodeError(EncodeError::Kind::Output, "cannot read back " + out_ + "'s pictures");
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

}  // namespace rectool
