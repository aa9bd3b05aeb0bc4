// Writes a lesson whose screen text is known, for the tests of finding text
// (the site's search, the page's find field): usage text_lesson OUT.exe
//
// Two sections, 100 ms a frame:
//   0 "第一节 格式", 6 s: "Number of copies" all along, "Format Cells" from
//     0.5 s to 4 s, "设置单元格格式" from 2 s, "Paste Special" from 1 s (it
//     scrolls up at 3 s) and a clock that changes every second;
//   1 "第二节 透视表", 5 s: "Fill Color" all along, "Pivot Table Wizard" from
//     1 s and "数据透视表向导" from 2 s (8 s into the whole lesson).
#include <QGuiApplication>
#include <cstdio>
#include <fstream>

#include "format/text_encoding.h"
#include "tests/screen_text/text_pictures.h"

namespace {

std::vector<rec::Image> pivotScene() {
    using rec::testing::Label;
    std::vector<rec::Image> frames;
    for (int n = 0; n < 50; ++n) {
        std::vector<Label> labels{{QStringLiteral("Fill Color"), 20, 160, 14}};
        if (n >= 10) labels.push_back({QStringLiteral("Pivot Table Wizard"), 20, 20, 15});
        if (n >= 20)
            labels.push_back({QStringLiteral("数据透视表向导"), 20, 80, 16, QStringLiteral("WenQuanYi Zen Hei")});
        frames.push_back(rec::testing::pictureWithText(400, 200, labels));
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_lesson OUT.exe\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const rec::SectionWriter first = rec::testing::sectionOfPictures(rec::testing::officeScene());
    const rec::SectionWriter second = rec::testing::sectionOfPictures(pivotScene());
    const std::string firstName = rec::utf8ToGb("第一节 格式"), secondName = rec::utf8ToGb("第二节 透视表");
    const auto bytes = rec::writePlayerFile({}, {{firstName, &first}, {secondName, &second}}, {.multiSection = true});
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
