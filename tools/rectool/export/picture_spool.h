#pragma once
// A GIF's pictures kept on disk until its palette exists. Each is stored as
// its difference from the one before: runs of unchanged pixels and the
// changed ones, so a screen that changes little takes little room. The file
// sits in the output's folder without a name: nothing stays behind.
#include <cstdint>
#include <string>
#include <vector>

#include "format/image.h"
#include "tools/rectool/export/gif_palette.h"

namespace rectool {

class PictureSpool {
public:
    // In `out`'s folder; errors name `out`.
    PictureSpool(const std::string& out, int width, int height);
    PictureSpool(const PictureSpool&) = delete;
    PictureSpool& operator=(const PictureSpool&) = delete;
    ~PictureSpool();

    // Stores the picture with its start time, counting its changed pixels' colours.
    void add(const rec::Image& picture, std::int64_t start, PaletteBuilder& colours);
    bool empty() const { return count_ == 0; }

    // Reads the pictures back in order, from the first.
    void rewind();
    // Moves to the next picture; false after the last.
    bool next(std::int64_t& start);
    // The picture next() moved to.
    const rec::Image& picture() const { return previous_; }

private:
    void writeAll(const void* data, std::size_t size);
    void readAll(void* data, std::size_t size);

    std::string out_;
    int fd_ = -1;
    rec::Image previous_;  // the last picture added, or read back
    std::vector<std::uint32_t> words_;
    std::size_t count_ = 0;
    std::size_t read_ = 0;
};

}  // namespace rectool
