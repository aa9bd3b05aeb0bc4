// Reading the text on screen, measured (prints figures, asserts nothing):
//   screen_text_figures terminal [SECONDS]   a 1920 x 1080 terminal session of 133 s with
//                                  a clock changing every second: the whole
//                                  index against full-picture readings of one
//                                  of its pictures, side by side; memory as
//                                  the reading goes on
//   screen_text_figures hour [SECONDS]   an hour of 1920 x 1080 lesson (typing,
//                                  dialogs, scrolling) in four sections,
//                                  indexed with 1 and 2 jobs
// The pictures are drawn with QtGui (offscreen) and written by our writer.
#include <tesseract/baseapi.h>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "format/frame_reader.h"
#include "format/icon.h"
#include "format/picture_builder.h"
#include "format/recording.h"
#include "format/writer/player_writer.h"
#include "format/writer/section_writer.h"
#include "screen_text/recording_text.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

rec::Image fromQImage(const QImage& img) {
    rec::Image out(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(out.row(y), img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
    return out;
}

std::vector<std::uint8_t> arrow() {
    rec::Image c(32, 32, 0x00000000u);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= y / 2 + 1; ++x)
            c.row(y)[x] = (x == 0 || x == y / 2 + 1 || y == 19) ? 0xFF000000u : 0xFFFFFFFFu;
    return rec::encodeIcon(c, rec::IconEncoding::Bmp32);
}

// Resident memory now and at its peak, in MB (/proc/self/status).
std::pair<double, double> memoryMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    double rss = 0, peak = 0;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024;
    }
    return {rss, peak};
}

// Some lines of made-up but plausible command output.
const char* const kCommands[] = {
    "ls -l /var/log",      "grep -n error build.log", "git log --oneline | head", "df -h",
    "cat /etc/os-release", "make -j2 2>&1 | tail",    "ps aux | grep python",     "du -sh ~/projects/*",
};

std::vector<std::string> outputOf(int command, int n) {
    static const char* const words[] = {"drwxr-xr-x", "root",     "4096",  "Dec",    "backup",   "config.yaml",
                                        "error:",     "failed",   "build", "main.c", "warning:", "Linking",
                                        "python3",    "/usr/lib", "12K",   "README", "deploy",   "kernel"};
    std::vector<std::string> lines;
    const int count = 4 + (command * 7 + n) % 9;
    for (int i = 0; i < count; ++i) {
        std::string line;
        for (int w = 0; w < 4 + (i + command) % 6; ++w) {
            line += words[(i * 5 + w * 3 + command) % 18];
            line += "  ";
        }
        lines.push_back(line);
    }
    return lines;
}

// The lines a benchmark drew: those typed, and every line that stood whole.
struct DrawnLines {
    std::vector<std::string> typed;
    std::set<std::string> whole;
    // When a dialog covered part of the lines, from and to (ms of a section):
    // what is left of a line beside it is what the screen showed.
    std::vector<std::pair<std::int64_t, std::int64_t>> covered;
};

// A terminal: a command typed a letter a frame, its output at once, a pause;
// the screen scrolls when full; a status line with a clock at the bottom.
rec::SectionWriter terminalSession(int seconds, int intervalMs, DrawnLines& drawn) {
    constexpr int W = 1920, H = 1080, kLine = 18;
    const int rows = (H - 40) / kLine;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(15);
    std::vector<std::string> screen;  // the lines shown, the last being typed
    screen.push_back("user@host:~$ ");
    int command = 0, typed = 0, pause = 0;
    rec::SectionOptions o;
    o.frameInterval = intervalMs;
    o.settings.imageCoding = 3;
    rec::SectionWriter w(o);
    const int frames = seconds * 1000 / intervalMs;
    for (int n = 0; n < frames; ++n) {
        const std::string cmd = kCommands[command % 8];
        if (pause > 0) {
            --pause;
        } else if (typed < static_cast<int>(cmd.size())) {
            screen.back() += cmd[static_cast<std::size_t>(typed++)];
        } else {
            drawn.typed.push_back(screen.back());
            for (const std::string& l : outputOf(command, n)) {
                screen.push_back(l);
                drawn.whole.insert(l);
            }
            drawn.whole.insert("user@host:~$ ");
            screen.push_back("user@host:~$ ");
            ++command;
            typed = 0;
            pause = (2000 + (command % 3) * 1000) / intervalMs;
        }
        while (static_cast<int>(screen.size()) > rows) screen.erase(screen.begin());
        QImage img(W, H, QImage::Format_ARGB32);
        img.fill(QColor(0x1e, 0x1e, 0x1e));
        QPainter p(&img);
        p.setFont(font);
        p.setPen(QColor(0xd0, 0xd0, 0xd0));
        for (std::size_t i = 0; i < screen.size(); ++i)
            p.drawText(8, 16 + static_cast<int>(i) * kLine, QString::fromStdString(screen[i]));
        p.fillRect(0, H - 22, W, 22, QColor(0x2e, 0x8b, 0x57));
        p.setPen(Qt::black);
        const int s = n * intervalMs / 1000;
        p.drawText(8, H - 6, QStringLiteral("[0] 0:bash*"));
        p.drawText(W - 180, H - 6,
                   QStringLiteral("17-Dec-26 %1:%2:%3")
                       .arg(10 + s / 3600)
                       .arg(s / 60 % 60, 2, 10, QChar('0'))
                       .arg(s % 60, 2, 10, QChar('0')));
        p.end();
        rec::CursorSample c{900, 500, {}};
        if (n == 0) c.icon = arrow();
        w.addFrame(fromQImage(img), c);
    }
    return w;
}

// A lesson's section: a document typed into a word at a frame, a dialog every
// 40 s that stays 6 s, a scroll of the page every 25 s.
rec::SectionWriter lessonSection(int section, int seconds, int intervalMs, DrawnLines& drawn) {
    constexpr int W = 1920, H = 1080;
    QFont ui(QStringLiteral("DejaVu Sans"));
    ui.setPixelSize(14);
    QFont page(QStringLiteral("DejaVu Serif"));
    page.setPixelSize(16);
    rec::SectionOptions o;
    o.frameInterval = intervalMs;
    o.settings.imageCoding = 3;
    rec::SectionWriter w(o);
    static const char* const words[] = {"The",   "quarterly", "report", "shows", "revenue", "growth", "in",
                                        "every", "region,",   "while",  "costs", "stayed",  "flat.",  "See",
                                        "Table", "3",         "for",    "the",   "figures", "and",    "notes."};
    std::vector<std::string> lines{""};
    int scrolledBy = 0;
    const int frames = seconds * 1000 / intervalMs;
    for (int n = 0; n < frames; ++n) {
        const int ms = n * intervalMs;
        lines.back() += std::string(words[(n + section) % 21]) + " ";
        if (lines.back().size() > 110) {
            drawn.typed.push_back(lines.back());
            lines.emplace_back();
        }
        if (ms % 25000 == 0 && n > 0) scrolledBy = static_cast<int>(lines.size()) > 30 ? scrolledBy + 10 : scrolledBy;
        QImage img(W, H, QImage::Format_ARGB32);
        img.fill(QColor(0xf0, 0xf0, 0xf0));
        QPainter p(&img);
        p.fillRect(0, 0, W, 30, QColor(0x2b, 0x57, 0x9a));
        p.setFont(ui);
        p.setPen(Qt::white);
        p.drawText(10, 20, QStringLiteral("Report %1.docx - Writer").arg(section + 1));
        p.setPen(Qt::black);
        const char* menu[] = {"File", "Edit", "View", "Insert", "Format", "Tools", "Help"};
        for (int i = 0; i < 7; ++i) p.drawText(10 + i * 70, 52, QString::fromLatin1(menu[i]));
        p.fillRect(200, 80, 1520, 960, Qt::white);
        p.setFont(page);
        const int first = std::min(scrolledBy, std::max(0, static_cast<int>(lines.size()) - 40));
        for (int i = first; i < static_cast<int>(lines.size()) && i < first + 45; ++i)
            p.drawText(240, 110 + (i - first) * 21, QString::fromStdString(lines[static_cast<std::size_t>(i)]));
        if (ms % 40000 == 20000 && section == 0) drawn.covered.push_back({ms, ms + 6000});
        if (ms % 40000 >= 20000 && ms % 40000 < 26000) {
            p.fillRect(700, 350, 520, 300, QColor(0xf0, 0xf0, 0xf0));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(700, 350, 520, 300);
            p.setFont(ui);
            p.setPen(Qt::black);
            const int d = ms / 40000 % 3;
            const char* titles[] = {"Format Cells", "Paragraph", "Insert Table"};
            p.drawText(716, 376, QString::fromLatin1(titles[d]));
            p.drawText(730, 420, QStringLiteral("Number of columns: %1").arg(2 + ms / 40000 % 5));
            p.drawText(730, 450, QStringLiteral("Alignment: Left"));
            p.drawText(730, 480, QStringLiteral("Spacing before: 6 pt"));
            p.drawText(1040, 620, QStringLiteral("OK"));
            p.drawText(1110, 620, QStringLiteral("Cancel"));
        }
        p.end();
        rec::CursorSample c{400 + (n * 37) % 1000, 300 + (n * 23) % 500, {}};
        if (n == 0) c.icon = arrow();
        w.addFrame(fromQImage(img), c);
    }
    return w;
}

// Text as the search folds it: no spaces, one case, and the letters reading
// confuses as one.
std::string folded(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') continue;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == 'i' || c == '1' || c == '|') c = 'l';
        if (c == '0') c = 'o';
        out += c;
    }
    return out;
}

// How many typed lines a text holds whole, and how many texts are pieces of
// a typed line (a part of one, not a whole line that stood on screen): those
// read while typing, and apart from them those beside a dialog that covered
// the rest of their line.
void typedFigures(const DrawnLines& drawn, const std::vector<screen_text::ScreenText>& texts) {
    std::vector<std::string> read, typed;
    for (const auto& t : texts) read.push_back(folded(t.text));
    for (const auto& l : drawn.typed) typed.push_back(folded(l));
    std::set<std::string> whole;
    for (const auto& l : drawn.whole) whole.insert(folded(l));
    whole.insert(typed.begin(), typed.end());
    std::size_t found = 0, pieces = 0, beside = 0;
    for (const std::string& l : typed)
        if (std::any_of(read.begin(), read.end(), [&](const std::string& r) { return r.find(l) != std::string::npos; }))
            ++found;
    std::vector<std::string> examples;
    for (std::size_t i = 0; i < read.size(); ++i) {
        const std::string& r = read[i];
        if (r.empty() || whole.count(r)) continue;
        if (std::none_of(typed.begin(), typed.end(),
                         [&](const std::string& l) { return l.size() > r.size() && l.find(r) != std::string::npos; }))
            continue;
        const std::int64_t at = texts[i].startMs;
        if (std::any_of(drawn.covered.begin(), drawn.covered.end(),
                        [&](const auto& c) { return at >= c.first && at <= c.second; })) {
            ++beside;
            continue;
        }
        ++pieces;
        if (examples.size() < 5) examples.push_back(texts[i].text + " (" + std::to_string(at) + " ms)");
    }
    std::printf(
        "typed lines found whole: %zu of %zu (goal: all); pieces of a line read while typing: %zu of %zu "
        "texts = %.1f %% (goal: under 5 %%); parts of lines beside a dialog over the rest: %zu\n",
        found, typed.size(), pieces, texts.size(),
        texts.empty() ? 0.0 : 100.0 * static_cast<double>(pieces) / static_cast<double>(texts.size()), beside);
    for (const std::string& e : examples) std::printf("  a piece: %s\n", e.c_str());
}

rec::Recording opened(const std::vector<std::uint8_t>& bytes) {
    auto r = rec::Recording::fromBytes(bytes, "bench");
    if (!r) {
        std::fprintf(stderr, "screen_text_figures: %s\n", r.error().c_str());
        std::exit(1);
    }
    return std::move(*r);
}

// The picture alone at frame `frame` of section 0.
rec::Image pictureAt(const rec::Recording& recording, std::int32_t frame) {
    const rec::Section& s = recording.section(0);
    rec::FrameReader records(recording.bytes(), s);
    rec::PictureBuilder builder(s);
    records.seekToFirstRecord();
    for (std::int32_t k = 0; k <= frame; ++k) builder.apply(records.readRecord(k));
    return builder.picture();
}

// One reading of the whole picture by Tesseract as it comes (the languages
// the index reads, the picture as it is: no scaling, no regions).
double plainReading(const rec::Image& picture, const std::string& languages, std::size_t& characters) {
    tesseract::TessBaseAPI api;
    api.SetVariable("debug_file", "/dev/null");
    api.Init(nullptr, languages.c_str());
    api.SetPageSegMode(tesseract::PSM_AUTO);
    const auto t = Clock::now();
    api.SetImage(reinterpret_cast<const unsigned char*>(picture.row(0)), picture.width, picture.height, 4,
                 picture.width * 4);
    api.SetSourceResolution(96);
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    const double seconds = since(t);
    characters = text ? std::strlen(text.get()) : 0;
    api.End();
    return seconds;
}

void terminalFigures(int kSeconds) {
    constexpr int kInterval = 100;
    auto t = Clock::now();
    DrawnLines drawn;
    const rec::SectionWriter w = terminalSession(kSeconds, kInterval, drawn);
    const auto bytes = rec::writePlayerFile({}, {{"", &w}}, {});
    std::printf("terminal: 1920 x 1080, %d s, %d frames of %d ms, %.1f MB, written in %.1f s\n", kSeconds,
                w.frameCount(), kInterval, static_cast<double>(bytes.size()) / 1e6, since(t));
    const rec::Recording recording = opened(bytes);
    const screen_text::TextOptions options;
    screen_text::LineReader reader(options.languages);

    // Full-picture readings of one of its pictures (two thirds in: the screen
    // full of text), as Tesseract reads a whole picture.
    const rec::Image picture = pictureAt(recording, w.frameCount() * 2 / 3);
    // On one thread, as the index reads: a reading keeps OpenMP's threads
    // out of this thread's work from then on.
    reader.read(picture, {0, 0, 16, 16}, 100);
    std::vector<double> full;
    std::size_t characters = 0;
    for (int i = 0; i < 3; ++i) full.push_back(plainReading(picture, options.languages, characters));
    std::sort(full.begin(), full.end());
    std::printf("one full-picture reading by Tesseract: %.2f s (median of 3; %zu characters)\n", full[1], characters);
    std::fflush(stdout);

    std::vector<std::pair<double, double>> memory;
    int quarter = 0;
    t = Clock::now();
    const auto texts =
        screen_text::readSectionText(recording, 0, reader, options, [&](std::int32_t done, std::int32_t count) {
            if (done * 4 >= (quarter + 1) * count) {
                ++quarter;
                memory.push_back(memoryMb());
            }
        });
    const double index = since(t);
    std::printf("the whole index: %.2f s = %.1f full-picture readings (goal: 10 or fewer); %zu texts\n", index,
                index / full[1], texts.size());
    typedFigures(drawn, texts);
    std::printf("memory at each quarter of the frames (resident / peak, MB):");
    for (auto [rss, peak] : memory) std::printf(" %.0f / %.0f", rss, peak);
    std::printf("\n");
}

void hourFigures(int kSeconds) {
    constexpr int kSections = 4, kInterval = 500;
    auto t = Clock::now();
    std::vector<rec::SectionWriter> writers;
    DrawnLines drawn;
    for (int i = 0; i < kSections; ++i) writers.push_back(lessonSection(i, kSeconds, kInterval, drawn));
    std::vector<rec::PlayerSection> sections;
    const std::string names[] = {"one", "two", "three", "four"};
    for (int i = 0; i < kSections; ++i) sections.push_back({names[i], &writers[static_cast<std::size_t>(i)]});
    const auto bytes = rec::writePlayerFile({}, sections, {.multiSection = true});
    std::printf("lesson: 1920 x 1080, %d sections of %d s, frames of %d ms, %.1f MB, written in %.1f s\n", kSections,
                kSeconds, kInterval, static_cast<double>(bytes.size()) / 1e6, since(t));
    const rec::Recording recording = opened(bytes);
    std::vector<int> all;
    for (int i = 0; i < kSections; ++i) all.push_back(i);
    for (int jobs : {1, 2}) {
        t = Clock::now();
        const auto read = screen_text::readRecordingText(recording, all, {}, jobs);
        const double seconds = since(t);
        const auto texts = screen_text::allTexts(read);
        std::printf("%d job%s: %.1f s (%.0f times faster than the hour plays), %zu texts\n", jobs, jobs > 1 ? "s" : "",
                    seconds, 3600 / seconds, texts.size());
        if (jobs == 1) typedFigures(drawn, texts);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "terminal") terminalFigures(argc > 2 ? std::atoi(argv[2]) : 133);
    else if (mode == "hour") hourFigures(argc > 2 ? std::atoi(argv[2]) : 900);
    else {
        std::fprintf(stderr, "usage: screen_text_figures terminal|hour\n");
        return 1;
    }
    return 0;
}
