// Lines typed in the ways people type, each found whole, once, from when it
// stood whole; no piece of it read while it was being typed is a text.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <functional>

#include "screen_text/screen_text.h"
#include "screen_text/text_lines.h"
#include "tests/screen_text/text_pictures.h"

namespace {

using screen_text::ScreenText;

// A text area: lines of monospace text, the last with a caret after it.
struct Screen {
    int width = 480, height = 160;
    QColor ground = Qt::white, ink = Qt::black;
    int pixelSize = 14, lineHeight = 20;
    std::vector<QString> lines;
    bool caret = false;
    QString status;  // a status line at the bottom, a clock in it
};

rec::Image draw(const Screen& s) {
    QImage img(s.width, s.height, QImage::Format_ARGB32);
    img.fill(s.ground);
    QPainter p(&img);
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(s.pixelSize);
    p.setFont(f);
    p.setPen(s.ink);
    const QFontMetrics m(f);
    for (std::size_t i = 0; i < s.lines.size(); ++i)
        p.drawText(10, 10 + static_cast<int>(i) * s.lineHeight + m.ascent(), s.lines[i]);
    if (s.caret && !s.lines.empty()) {
        const int x = 10 + m.horizontalAdvance(s.lines.back()) + 1;
        const int y = 10 + static_cast<int>(s.lines.size() - 1) * s.lineHeight;
        p.fillRect(x, y, 2, m.height(), s.ink);
    }
    if (!s.status.isEmpty()) p.drawText(10, s.height - 6, s.status);
    p.end();
    rec::Image out(s.width, s.height);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(out.row(y), img.constScanLine(y), static_cast<std::size_t>(s.width) * 4);
    return out;
}

// What is typed, as the state of the screen after each key or pause.
struct Typing {
    std::vector<Screen> frames;
    Screen now;
    void show(int frames_) {
        for (int i = 0; i < frames_; ++i) frames.push_back(now);
    }
    void type(const QString& keys, int perFrame) {
        for (int i = 0; i < keys.size(); i += perFrame) {
            now.lines.back() += keys.mid(i, perFrame);
            show(1);
        }
    }
    void erase(int count) {
        for (int i = 0; i < count; ++i) {
            now.lines.back().chop(1);
            show(1);
        }
    }
};

struct Case {
    const char* name;
    int intervalMs;
    std::function<void(Typing&)> script;
    std::string line;      // the line as it stands at the end
    std::int64_t wholeAt;  // the frame from which it stood whole
    // Lines on screen before the typing began, which are texts of their own.
    std::vector<std::string> before = {};
};

std::vector<ScreenText> readTyping(const Case& c, Typing& t) {
    c.script(t);
    std::vector<rec::Image> pictures;
    for (const Screen& s : t.frames) pictures.push_back(draw(s));
    const auto recording =
        rec::testing::opened(rec::testing::singlePlayer(rec::testing::sectionOfPictures(pictures, c.intervalMs)));
    return screen_text::readSectionText(*recording, 0, screen_text::TextOptions{});
}

TEST(Typing, EachLineIsFoundWholeOnceFromWhenItStoodWhole) {
    const Case cases[] = {
        // Two characters a frame of 250 ms, then still: code in an editor.
        {"steady", 250,
         [](Typing& t) {
             t.now.lines = {QString()};
             t.type(QStringLiteral("total = sum(row.cost for row in rows)"), 2);
             t.show(20);
         },
         "total = sum(row.cost for row in rows)", 18},
        // Word by word with pauses longer than a reading waits, the caret
        // blinking in them and after.
        {"bursts", 100,
         [](Typing& t) {
             t.now.lines = {QString()};
             const QString words[] = {QStringLiteral("Insert "), QStringLiteral("the "), QStringLiteral("quarterly "),
                                      QStringLiteral("figures")};
             for (const QString& w : words) {
                 t.type(w, 1);
                 for (int i = 0; i < 16; ++i) {
                     t.now.caret = (i / 5) % 2 == 0;
                     t.show(1);
                 }
             }
             for (int i = 0; i < 60; ++i) {
                 t.now.caret = (i / 5) % 2 == 0;
                 t.show(1);
             }
         },
         "Insert the quarterly figures", 7 + 16 + 4 + 16 + 10 + 16 + 7 - 1},
        // A slip mended with backspaces, without stopping.
        {"mended", 160,
         [](Typing& t) {
             t.now.lines = {QStringLiteral("$ ")};
             t.type(QStringLiteral("git comit"), 1);
             t.erase(2);
             t.type(QStringLiteral("mit --amend --no-edit"), 1);
             t.show(30);
         },
         "$ git commit --amend --no-edit", 9 + 2 + 21 - 1},
        // A word in the middle retyped after the line stood for a while.
        {"retyped", 200,
         [](Typing& t) {
             t.now.lines = {QStringLiteral("cp report.txt /srv/old/")};
             t.show(15);
             for (const QString& s :
                  {QStringLiteral("cp report.txt /srv//"), QStringLiteral("cp report.txt /srv/n/"),
                   QStringLiteral("cp report.txt /srv/ne/"), QStringLiteral("cp report.txt /srv/new/")}) {
                 t.now.lines.back() = s;
                 t.show(1);
             }
             t.show(20);
         },
         "cp report.txt /srv/new/", 15 + 4 - 1},
        // Typed at the bottom of a terminal, which then scrolls up a line
        // for the output: found whole where it went.
        {"scrolled",
         100,
         [](Typing& t) {
             t.now.ground = QColor(0x1e, 0x1e, 0x1e);
             t.now.ink = QColor(0xd0, 0xd0, 0xd0);
             t.now.lineHeight = 18;
             t.now.lines = {QStringLiteral("user@host:~$ ls"), QStringLiteral("notes.txt  report.sh"),
                            QStringLiteral("user@host:~$ ")};
             t.show(20);
             t.type(QStringLiteral("./report.sh --month may"), 1);
             t.now.lines.erase(t.now.lines.begin());
             t.now.lines.push_back(QStringLiteral("report written"));
             t.now.lines.push_back(QStringLiteral("user@host:~$ "));
             t.show(30);
         },
         "user@host:~$ ./report.sh --month may",
         20 + 23,
         {"user@host:~$ ls", "user@host:~$"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t;
        const auto texts = readTyping(c, t);
        std::string all;
        for (const ScreenText& x : texts)
            all += x.text + " " + std::to_string(x.startMs) + "-" + std::to_string(x.endMs) + "\n";
        int whole = 0;
        for (const ScreenText& x : texts) {
            if (x.text == c.line) {
                ++whole;
                EXPECT_NEAR(double(x.startMs), double(c.wholeAt * c.intervalMs), 2.0 * c.intervalMs) << all;
            }
            const bool before = std::find(c.before.begin(), c.before.end(), x.text) != c.before.end();
            EXPECT_TRUE(before || !screen_text::grewFrom(x.text, c.line)) << "a piece: " << x.text << "\n" << all;
        }
        EXPECT_EQ(whole, 1) << all;
    }
}

}  // namespace
