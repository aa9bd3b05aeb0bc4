#pragma once
// Recordings written by our own writer, shared by every test and benchmark:
// screen-like frames, a gliding cursor, sections with a caption and click
// marks, single- and multi-section players, and files to hold them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "format/bmp.h"
#include "format/icon.h"
#include "format/image.h"
#include "format/recording.h"
#include "format/writer/player_writer.h"
#include "format/writer/section_writer.h"

namespace rec::testing {

// Recordings keep pictures as RGB565: this is what a picture looks like after
// that, so round trips of the lossless codings can be compared exactly.
inline Image quantize565(Image img) {
    for (std::uint32_t& p : img.pixels) {
        std::uint32_t r = (p >> 19) & 31, g = (p >> 10) & 63, b = (p >> 3) & 31;
        p = rgb565ToArgb(r << 11 | g << 5 | b);
    }
    return img;
}

// A screen-like picture that changes a little from frame to frame: a window
// whose "text" grows, and a square that moves.
inline Image screenFrame(int w, int h, int n) {
    Image img(w, h, 0xFF3A6EA5u);
    for (int y = 4; y < h - 4; ++y)
        for (int x = 4; x < w / 2; ++x) img.row(y)[x] = 0xFFF0F0F0u;
    for (int i = 0; i < n && i < (w / 2 - 8); ++i)
        img.row(8 + (i % 3))[6 + i] = 0xFF000000u + static_cast<std::uint32_t>(i * 0x10203);
    int sx = (n * 5) % (w - 6), sy = (n * 3) % (h - 6);
    for (int y = sy; y < sy + 6; ++y)
        for (int x = sx; x < sx + 6; ++x) img.row(y)[x] = 0xFFE0C060u;
    return quantize565(img);
}

inline Image cursorPicture(std::uint32_t color) {
    Image c(8, 8, 0x00000000u);
    for (int i = 0; i < 8; ++i) c.row(i)[i] = c.row(i)[0] = color;
    return c;
}

struct Recording {
    std::vector<Image> frames;
    std::vector<CursorSample> cursors;
};

// `count` frames; the cursor walks diagonally, with a new image at frame 0 and
// at every 7th frame; frames 3 and 4 repeat frame 2 (records without content).
inline Recording makeRecording(int w, int h, int count) {
    Recording r;
    for (int n = 0; n < count; ++n) {
        int pictureOf = (n == 3 || n == 4) ? 2 : n;
        r.frames.push_back(screenFrame(w, h, pictureOf));
        CursorSample c{n * 2 - 3, n, {}};
        if (n % 7 == 0)
            c.icon = encodeIcon(cursorPicture(0xFF000000u + static_cast<std::uint32_t>(n)), IconEncoding::Bmp32);
        r.cursors.push_back(c);
    }
    return r;
}

// Frame n shows screenFrame(w, h, pictures[n]); the cursor stands still at
// (10, 10): a screen where only the given pictures change.
inline Recording recordingOfPictures(int w, int h, const std::vector<int>& pictures) {
    Recording r;
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        r.frames.push_back(screenFrame(w, h, pictures[n]));
        CursorSample c{10, 10, {}};
        if (n == 0) c.icon = encodeIcon(cursorPicture(0xFF000000u), IconEncoding::Bmp32);
        r.cursors.push_back(c);
    }
    return r;
}

inline SectionWriter writeSection(const Recording& r, SectionOptions o) {
    SectionWriter w(std::move(o));
    for (std::size_t i = 0; i < r.frames.size(); ++i) w.addFrame(r.frames[i], r.cursors[i]);
    return w;
}

inline std::vector<std::uint8_t> singlePlayer(const SectionWriter& w, std::size_t prefixSize = 0) {
    std::vector<std::uint8_t> prefix(prefixSize, 0x90);
    return writePlayerFile(prefix, {{"", &w}}, {});
}

// A tiny WAV file: a header and `n` bytes of samples.
inline std::vector<std::uint8_t> wavBytes(std::size_t n) {
    std::vector<std::uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (std::size_t i = 0; i < n; ++i) w.push_back(static_cast<std::uint8_t>((i * 7) ^ (i >> 5)));
    return w;
}

using Blob = std::vector<std::uint8_t>;

// Settings of a window whose client area is the picture.
inline SectionOptions windowedOptions(std::int32_t interval = 100) {
    SectionOptions o;
    o.frameInterval = interval;
    o.settings.sizeableBorder = 1;
    o.settings.maximized = 0;
    o.settings.fullScreen = 0;
    o.settings.imageCoding = 3;
    return o;
}

// The author's caption: `text` (UTF-8 is written as GB2312) at (x, y).
inline void setCaption(SectionOptions& o, const std::string& text, int x, int y, int pointSize = 10,
                       const std::string& face = "Arial", std::int32_t windowsColour = 0x0000FF) {
    o.caption.captionText = text;
    o.caption.captionX = x;
    o.caption.captionY = y;
    o.caption.captionFontSize = pointSize;
    o.caption.captionFontName = face;
    o.caption.captionFontColor = windowsColour;
}

// A click mark at frame `frame`: kind "1" a red ring, "2" yellow, "3" a double ring.
inline MarkRecord clickMark(int frame, int x, int y, const std::string& kind = "1") {
    MarkRecord m;
    m.frameText = std::to_string(frame);
    m.xText = std::to_string(x);
    m.yText = std::to_string(y);
    m.kind = kind;
    return m;
}

inline Blob singlePlayer(int w, int h, int frames, SectionOptions o) {
    return singlePlayer(writeSection(makeRecording(w, h, frames), std::move(o)));
}

// Three sections of 3, 4 and 5 frames, 40, 48 and 56 pixels wide, named "one",
// "two" and "three"; the second has sound.
inline Blob threeSectionPlayer(int loop, int firstUsesPosition = 0) {
    std::vector<SectionWriter> writers;
    for (int i = 0; i < 3; ++i) {
        SectionOptions o = windowedOptions();
        o.settings.loopPlay = loop;
        if (i == 0) o.settings.usePosition = firstUsesPosition;
        if (i == 1) o.wav = wavBytes(1000);
        writers.push_back(writeSection(makeRecording(40 + 8 * i, 30, 3 + i), o));
    }
    std::vector<PlayerSection> sections;
    const char* names[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) sections.push_back({names[i], &writers[static_cast<std::size_t>(i)]});
    return writePlayerFile({}, sections, {.multiSection = true, .recordedShift = 0});
}

// A player file's bytes opened as the player opens them.
inline std::shared_ptr<const ::rec::Recording> opened(const Blob& bytes) {
    auto r = ::rec::Recording::fromBytes(bytes, "test recording");
    if (!r) throw std::runtime_error(r.error());
    return std::make_shared<const ::rec::Recording>(std::move(*r));
}

// A file in the temporary folder that lives as long as the object.
class TempFile {
public:
    explicit TempFile(const Blob& bytes, bool executable = false) {
        char name[] = "/tmp/recplay-test-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("no temporary file");
        bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        if (executable) ::fchmod(fd, 0755);
        ::close(fd);
        if (!written) throw std::runtime_error("temporary file not written");
        path_ = name;
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace rec::testing
