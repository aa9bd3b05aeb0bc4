// Writes the demo recording's sources into a folder: screen-like frames (a text
// editor being typed into, a scrolling list), cursor images, a sound track per
// section and the description that `rectool pack` turns into a player file.
//
//   make_demo OUTDIR   ->  OUTDIR/demo.json and the files it names
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/icon.h"
#include "format/png.h"
#include "format/writer/wav_header.h"
#include "tools/demo/canvas.h"

namespace {

namespace fs = std::filesystem;
using rec::Image;

// Every frame is drawn at this size, and the cursor and mark positions in the description are
// pixels of it. The literal positions in the drawing code below assume it too, so a new size means
// going through them.
constexpr int kWidth = 640, kHeight = 400;
constexpr std::uint32_t kDesktop = 0xFF3A6EA5, kWindow = 0xFFF0F0F0, kTitle = 0xFF0A246A, kWhite = 0xFFFFFFFF,
                        kBlack = 0xFF000000, kGrey = 0xFF808080, kSelect = 0xFF316AC5;

// Throws on failure, which main turns into exit code 2. A stream that didn't open also fails its
// write, so one check covers both. The folder must already exist, because ofstream creates none.
void write(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

// Order matters: the body is filled first and the frame and title bar are painted over it. The
// three title buttons run from right to left, 16 px apart: for x = 80 and w = 480 they start at
// 542, 526 and 510.
void window(Image& img, int x, int y, int w, int h, const char* title) {
    demo::fillRect(img, x, y, w, h, kWindow);
    demo::frameRect(img, x, y, w, h, kBlack);
    demo::fillRect(img, x + 1, y + 1, w - 2, 18, kTitle);
    demo::drawText(img, x + 6, y + 6, title, kWhite);
    for (int i = 0; i < 3; ++i) demo::fillRect(img, x + w - 18 - 16 * i, y + 4, 12, 11, kWindow);
}

// Replaces the whole picture, so it has to come before any other drawing on a frame.
void desktop(Image& img) {
    img = Image(kWidth, kHeight, kDesktop);
    for (int i = 0; i < 4; ++i) {
        demo::fillRect(img, 12, 12 + 60 * i, 32, 32, 0xFFE0C060);
        demo::drawText(img, 8, 48 + 60 * i, i == 0 ? "FILES" : i == 1 ? "MAIL" : i == 2 ? "NOTES" : "TRASH", kWhite);
    }
    demo::fillRect(img, 0, kHeight - 24, kWidth, 24, 0xFFC0C0C0);
    demo::drawText(img, 8, kHeight - 16, "START", kBlack);
}

// An arrow, drawn with an outline, as 32-bit pixels with alpha.
Image arrowCursor() {
    Image c(32, 32, 0x00000000);
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x <= y && x < 12; ++x) {
            // Row y holds pixels 0 to min(y, 11). Row 5 is black at 0 and 5 with white between;
            // from row 11 on, the slanted edge gives way to a straight one at x = 11.
            bool edge = x == 0 || x == y || y == 18 || (x == 11);
            c.row(y)[x] = edge ? 0xFF000000u : 0xFFFFFFFFu;
        }
    return c;
}

// Uses only opaque black and full transparency, with no third tone; main stores this one as Bmp1.
Image beamCursor() {
    Image c(32, 32, 0x00000000);
    for (int y = 0; y < 17; ++y) c.row(y)[4] = 0xFF000000u;
    for (int x = 1; x < 8; ++x) c.row(0)[x] = c.row(16)[x] = 0xFF000000u;
    return c;
}

Image handCursor() {
    Image c(32, 32, 0x00000000);
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 16; ++x) {
            bool finger = x >= 5 && x < 9 && y < 10, palm = y >= 10 && x >= 1 && x < 15;
            // The outline is tested by column alone, so the finger's edges at 5 and 8 run on down
            // through the palm as dark lines.
            if (finger || palm)
                c.row(y)[x] = (x == 5 || x == 8 || x == 1 || x == 14 || y == 21) ? 0xFF000000u : 0xFFFFF0E0u;
        }
    return c;
}

// A WAV file of 16-bit mono PCM: a tone per second of the section, with clicks.
std::vector<std::uint8_t> tone(int milliseconds, double base, int rate = 22050) {
    // Multiplied before dividing to keep fractions of a second. The product must fit an int: 22050
    // * 11000 = 242,550,000 does, but a track of more than about 97 s at this rate would not.
    const int n = rate * milliseconds / 1000;
    // The header announces 2 * n bytes of samples, so the loop below must append exactly n samples
    // of two bytes.
    std::vector<std::uint8_t> w =
        rec::pcmWavHeader(static_cast<std::uint32_t>(rate), 1, 16, static_cast<std::uint32_t>(2 * n));
    // WAV samples are little-endian: low byte first.
    auto u16 = [&](std::uint16_t v) {
        w.push_back(static_cast<std::uint8_t>(v));
        w.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / rate;
        // i / rate is an integer division, so the pitch holds for a whole second and then steps:
        // from a base of 440 it goes 440, 550, 660, 770 and back to 440.
        double f = base * (1.0 + 0.25 * (i / rate % 4));
        // Loudest at each whole second, where the pitch steps, and silent at each half second.
        double envelope = 0.5 + 0.5 * std::cos(2 * M_PI * t);
        auto s = static_cast<std::int16_t>(6000 * envelope * std::sin(2 * M_PI * f * t));
        u16(static_cast<std::uint16_t>(s));
    }
    return w;
}

struct Section {
    std::string json;
};

// Writes frame f of a section's folder and adds its cursor to the JSON list
// being built; `icon` names a new cursor image or is empty.
void emitFrame(const fs::path& dir, const char* folder, int f, const Image& img, int cx, int cy, const char* icon,
               std::string& cursor) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%04d.png", folder, f);
    write(dir / name, rec::encodePng(img));
    // Frame 0 opens the array and later frames add a comma, so a section must emit its frames from
    // 0 upward. The caller appends the closing bracket.
    cursor += f ? ",{" : "[{";
    cursor += "\"x\":" + std::to_string(cx) + ",\"y\":" + std::to_string(cy);
    if (*icon) cursor += std::string(",\"icon\":\"") + icon + "\"";
    cursor += "}";
}

// Section 1: a text editor being typed into. The cursor moves to the editor,
// clicks into it (a mark), turns into an I-beam and the text appears.
std::string editorSection(const fs::path& dir, int frames) {
    fs::create_directories(dir / "editor");
    std::string cursor;
    const std::string text = "HELLO FROM RECPLAY. THIS LINE IS TYPED ONE LETTER PER FRAME; THE NEXT ONE TOO.";
    for (int f = 0; f < frames; ++f) {
        Image img;
        desktop(img);
        window(img, 80, 40, 480, 300, "NOTES - EDITOR");
        demo::fillRect(img, 86, 64, 468, 270, kWhite);
        // Frame 20 still shows no letter, frame 21 the first, and frame 98 all 78; the frames
        // after that change only by the caret.
        int typed = f < 20 ? 0 : std::min<int>(static_cast<int>(text.size()), f - 20);
        int x = 92, y = 72;
        for (int i = 0; i < typed; ++i) {
            // At 6 px a character, 75 letters fit: the 75th ends at 92 + 75 * 6 = 542, so the 76th
            // starts the next line.
            if (x > 540) {
                x = 92;
                y += 12;
            }
            // The text is laid out afresh in every frame; x and y end up where the caret belongs.
            x = demo::drawText(img, x, y, std::string(1, text[static_cast<std::size_t>(i)]), kBlack);
        }
        if (f >= 20 && (f / 3) % 2 == 0) demo::fillRect(img, x, y - 1, 1, 9, kBlack);  // the caret blinks
        // The cursor glides from the desktop into the editor over 20 frames.
        emitFrame(dir, "editor", f, img, f < 20 ? 20 + f * 12 : 300, f < 20 ? 300 - f * 10 : 120,
                  f == 0    ? "arrow.ico"
                  : f == 20 ? "beam.ico"
                            : "",
                  cursor);
    }
    return cursor + "]";
}

// Section 2: a list that scrolls, with a hand cursor clicking on the scroll bar.
std::string listSection(const fs::path& dir, int frames) {
    fs::create_directories(dir / "list");
    std::string cursor;
    for (int f = 0; f < frames; ++f) {
        Image img;
        desktop(img);
        window(img, 120, 30, 400, 330, "FILES - 120 ITEMS");
        // The list rests until frame 11 and then moves one row every two frames: frame 12 gives 1,
        // frame 40 gives 15. The max keeps the early negative values at 0.
        int top = std::max(0, (f - 10) / 2);
        for (int row = 0; row < 24; ++row) {
            int item = top + row, y = 54 + row * 12;
            // The highlight belongs to the item, not the row, so it scrolls up with item 7 and is
            // gone from frame 26, when top reaches 8.
            bool selected = item == 7;
            if (selected) demo::fillRect(img, 126, y - 2, 370, 12, kSelect);
            demo::drawText(img, 130, y, "FILE " + std::to_string(item) + ".TXT", selected ? kWhite : kBlack);
            // The size is computed from the item number alone, so a row keeps its text while it
            // scrolls.
            demo::drawText(img, 330, y, std::to_string(item * 37 % 1000) + " KB", selected ? kWhite : kGrey);
        }
        demo::fillRect(img, 500, 50, 16, 306, 0xFFD8D8D8);
        // The hand's y below repeats this offset from 72, the middle of the 40 px thumb; change
        // both together. At frame 40, top is 15 and the hand is at 72 + 75 = 147, the position
        // written for that frame's mark in the description.
        demo::fillRect(img, 501, 52 + std::min(250, top * 5), 14, 40, kGrey);
        // The hand rides the scroll bar's thumb once it has reached it.
        emitFrame(dir, "list", f, img, f < 10 ? 300 + f * 20 : 506, f < 10 ? 200 - f * 13 : 72 + std::min(250, top * 5),
                  f == 0    ? "arrow.ico"
                  : f == 10 ? "hand.ico"
                            : "",
                  cursor);
    }
    return cursor + "]";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo OUTDIR\n");
        return 1;
    }
    try {
        const fs::path dir = argv[1];
        fs::create_directories(dir);
        write(dir / "arrow.ico", rec::encodeIcon(arrowCursor(), rec::IconEncoding::Bmp32));
        write(dir / "beam.ico", rec::encodeIcon(beamCursor(), rec::IconEncoding::Bmp1));
        write(dir / "hand.ico", rec::encodeIcon(handCursor(), rec::IconEncoding::Png));
        // The frame counts and the interval also set the length of the sound, 110 * 100 = 11,000
        // ms for the first section, so track and pictures end together.
        const int frames1 = 110, frames2 = 90, interval = 100;
        write(dir / "editor.wav", tone(frames1 * interval, 440));
        write(dir / "list.wav", tone(frames2 * interval, 330));
        // These calls write the PNG files as well as returning the cursor lists. They run before
        // the description is opened, so a failure here leaves demo.json untouched.
        const std::string c1 = editorSection(dir, frames1), c2 = listSection(dir, frames2);

        std::ofstream d(dir / "demo.json");
        // The cursor lists are already JSON arrays and go in unquoted. Mark frames and positions
        // are typed by hand here and have to follow the cursor paths in the section functions: the
        // editor's cursor rests at (300, 120) from frame 20.
        d << R"({
  "multiSection": true,
  "sections": [
    {
      "caption": "第一节 编辑器",
      "frames": "editor",
      "frameInterval": )"
          << interval << R"(,
      "imageCoding": 3,
      "audioCoding": 0,
      "keyFrameSpacing": 40,
      "audio": "editor.wav",
      "captionText": {"text": "演示：输入文字", "x": 90, "y": 350, "fontSize": 14,
                      "fontName": "宋体", "color": 255, "bold": true},
      "marks": [{"frame": 20, "x": 300, "y": 120, "kind": 1}, {"frame": 21, "x": 300, "y": 120, "kind": 3}],
      "settings": {"windowTitle": "录像演示", "showTime": 1, "loopPlay": 0, "hasMarkList": 1, "drawMarks": 1,
                   "popupMenuEnabled": 1, "controlWindowEnabled": 1, "controlWindowAtStart": 1,
                   "sizeableBorder": 1, "showProgress": 1, "windowColor": 0},
      "cursor": )"
          << c1 << R"(
    },
    {
      "caption": "第二节 文件列表",
      "frames": "list",
      "frameInterval": )"
          << interval << R"(,
      "imageCoding": 2,
      "audioCoding": 2,
      "keyFrameSpacing": 30,
      "audio": "list.wav",
      "captionText": {"text": "演示：滚动列表", "x": 130, "y": 370, "fontSize": 12,
                      "fontName": "宋体", "color": 65280, "italic": true},
      "marks": [{"frame": 10, "x": 506, "y": 72, "kind": 2}, {"frame": 40, "x": 506, "y": 147, "kind": 1}],
      "settings": {"windowTitle": "录像演示", "showTime": 1, "drawMarks": 1, "popupMenuEnabled": 1,
                   "controlWindowEnabled": 1, "sizeableBorder": 1, "showProgress": 1},
      "cursor": )"
          << c2 << R"(
    }
  ]
}
)";
        if (!d) throw std::runtime_error("cannot write the description");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo: %s\n", e.what());
        return 2;
    }
    return 0;
}
