// The key table (player/keys.json) as the window takes it: every key of it
// does what the command it names does through the windows' own items and
// buttons, held down only where it repeats; and the README's table of keys
// lists exactly its keys. The page's side is tests/web/keys.test.mjs.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "app/key_map.h"
#include "control/section_items.h"
#include "tests/app/window_fixture.h"

namespace {

using namespace app_testing;

class Keys : public PlayerTest {
protected:
    // Three sections of 20 frames with click marks at 2, 4, 12 and 14; the
    // second section open, frame 8 on screen, at 1.5x: every key changes
    // something from here, and a repeating one changes it again.
    void openAtTheMiddle() {
        if (file.empty()) {
            std::vector<rec::SectionWriter> writers;
            for (int i = 0; i < 3; ++i) {
                rec::SectionOptions o = windowedOptions();
                for (int f : {2, 4, 12, 14}) o.marks.push_back(rec::testing::clickMark(f, 5, 5));
                writers.push_back(rec::testing::writeSection(rec::testing::makeRecording(32, 24, 20), o));
            }
            file = rec::writePlayerFile({}, {{"a", &writers[0]}, {"b", &writers[1]}, {"c", &writers[2]}},
                                        {.multiSection = true});
        }
        open(file);
        player->core().goToSection(1, player::Navigation::KeepPlaying);
        step(8);
        player->speedClick(1.5);
    }
    auto state() const {
        const player::PlaybackState s = player->core().state();
        return std::tuple(s.paused, s.menu.fullScreen, s.section, s.nextFrame, s.rate, player->isClosing(), shown());
    }
    void press(const KeyBinding& binding, bool autoRepeat) {
        QKeyEvent e(QEvent::KeyPress, binding.key, binding.modifiers, QString(), autoRepeat);
        QCoreApplication::sendEvent(player.get(), &e);
    }
    void triggerSection(int section) {
        for (QAction* a : player->PopupMenu1->actions())
            if (sectionOf(*a) == section) a->trigger();
    }
    void goToFrameTyped(int frame) {
        control->Edit1->setText(QString::number(frame + 1));
        control->Button10Click();
    }
    Blob file;
};

TEST_F(Keys, EveryKeyDoesWhatItsCommandDoesThroughTheWindows) {
    // What each command does through the windows' items and buttons, from the
    // place openAtTheMiddle leaves, the first time and the second.
    const std::map<QString, std::function<void(int time)>> byWindows = {
        {"pause", [this](int) { player->N6Click(); }},
        {"fullScreen", [this](int) { player->N1Click(); }},
        {"frameBack", [this](int) { control->SpeedButton5Click(); }},
        {"frameForward", [this](int) { control->SpeedButton6Click(); }},
        {"restart", [this](int) { control->ToolButton1Click(); }},
        {"slower", [this](int time) { player->speedClick(time == 1 ? 1.25 : 1); }},
        {"faster", [this](int time) { player->speedClick(time == 1 ? 2 : 3); }},
        {"normalSpeed", [this](int) { player->speedClick(1); }},
        {"previousSection", [this](int) { triggerSection(0); }},
        {"nextSection", [this](int) { triggerSection(2); }},
        {"previousMark", [this](int time) { goToFrameTyped(time == 1 ? 4 : 2); }},
        {"nextMark", [this](int time) { goToFrameTyped(time == 1 ? 12 : 14); }},
        {"quit", [this](int) { control->ToolButton3Click(); }},
    };
    ASSERT_FALSE(windowKeys().empty());
    std::set<QString> commands;
    for (const KeyBinding& key : windowKeys()) {
        SCOPED_TRACE(key.name.toStdString() + ": " + key.command.toStdString());
        ASSERT_NE(key.key, Qt::Key_unknown);
        ASSERT_TRUE(byWindows.contains(key.command)) << "a command this test does not know";
        commands.insert(key.command);
        openAtTheMiddle();
        const auto before = state();
        byWindows.at(key.command)(1);
        const auto byCommand = state();
        ASSERT_NE(byCommand, before) << "the command changes something here";
        const bool closes = player->isClosing();
        byWindows.at(key.command)(2);  // what a second time does
        const auto twice = state();

        openAtTheMiddle();
        press(key, false);
        EXPECT_EQ(state(), byCommand);
        if (closes) continue;
        press(key, true);  // held down
        EXPECT_EQ(state(), key.repeats ? twice : byCommand);
    }
    EXPECT_EQ(commands.size(), byWindows.size()) << "every command has a key";
}

TEST_F(Keys, KeysNotInTheTableDoNothing) {
    openAtTheMiddle();
    const auto before = state();
    for (int key : {Qt::Key_A, Qt::Key_Up, Qt::Key_Slash, Qt::Key_Enter}) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString());
        QCoreApplication::sendEvent(player.get(), &e);
    }
    EXPECT_EQ(state(), before);
}

// The README's table under "Keys besides Esc" names the window's keys, Esc
// aside, each as the key table names it.
TEST(KeyTable, TheReadmeListsTheWindowsKeys) {
    std::ifstream readme(RECPLAY_README);
    std::string line;
    bool table = false;
    std::set<QString> listed;
    while (std::getline(readme, line)) {
        if (line == "Keys besides Esc:") table = true;
        else if (table && !listed.empty() && line.empty()) break;
        else if (table && line.rfind("| `", 0) == 0) {
            const QString keys = QString::fromStdString(line).section('|', 1, 1);
            for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("`([^`]+)`")).globalMatch(keys))
                listed.insert(m.captured(1));
        }
    }
    std::set<QString> window;
    for (const KeyBinding& key : windowKeys())
        if (key.name != QStringLiteral("Esc")) window.insert(key.name);
    EXPECT_EQ(listed, window);
    const KeyBinding* esc = windowKeyFor(Qt::Key_Escape, Qt::NoModifier);
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->command, QStringLiteral("quit"));
}

}  // namespace
