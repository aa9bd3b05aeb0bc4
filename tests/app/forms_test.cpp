// The windows as designed: components, captions, hints, places and sizes.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "tests/app/window_fixture.h"

// The windows under test.
using namespace app;
using namespace control;

namespace {

using namespace app_testing;

// Compares newly built windows with the designed layout, before playing or a recording's options
// can alter them. The control window is checked as a complete form against a table of places and
// captions, the play window through its bare generated layout on a plain widget.
class Forms : public PlayerTest {};

TEST_F(Forms, ControlWindowAsDesigned) {
    open(singlePlayer(32, 24, 3, windowedOptions()));
    // A separate form on the same core, used instead of the fixture's control window, so its label
    // still holds the designed text.
    TControlForm form(player->core());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("控制"));
    EXPECT_EQ(form.size(), QSize(282, TControlForm::kFoldedHeight));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt's window types share bits, so the type has to be masked out and compared whole; testing
    // for the Tool bits alone would also match other types.
    EXPECT_EQ((form.windowFlags() & Qt::WindowType_Mask), Qt::Tool);
    struct Item {
        QWidget* widget;
        QRect geometry;
        QString text;
    };
    // Places are relative to each widget's parent, so those inside a panel count from the panel's
    // corner. An empty text means that only the place is checked.
    const Item items[] = {
        {form.Panel1, {0, 0, 281, 28}, {}},
        {form.ToolButton1, {8, 2, 23, 22}, QStringLiteral("重新开始")},
        {form.ToolButton2, {31, 2, 23, 22}, QStringLiteral("暂停")},
        {form.ToolButton3, {54, 2, 23, 22}, QStringLiteral("停止")},
        {form.ToolButton7, {85, 2, 23, 22}, QStringLiteral("快放")},
        {form.SpeedButton1, {116, 2, 45, 22}, QStringLiteral("菜单")},
        {form.SpeedButton2, {169, 2, 45, 22}, QStringLiteral("多节")},
        {form.SpeedButton4, {222, 2, 45, 22}, QStringLiteral("定位")},
        {form.TrackBar1, {0, 32, 280, 25}, {}},
        {form.Label1, {8, 60, 228, 13}, QStringLiteral("帧: 10000:10000 时间: 00:00/30:00")},
        {form.Panel2, {1, 80, 280, 65}, {}},
        {form.Image1, {1, 1, 276, 25}, {}},
        {form.SpeedButton5, {9, 34, 45, 22}, QStringLiteral("前一帧")},
        {form.SpeedButton6, {57, 34, 45, 22}, QStringLiteral("后一帧")},
        {form.Label2, {128, 40, 46, 13}, QStringLiteral("当前帧:")},
        {form.Edit1, {176, 36, 41, 21}, {}},
        {form.Button10, {223, 36, 49, 21}, QStringLiteral("定位")},
        {form.Edit2, {-888, 44, 41, 21}, {}},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.widget->objectName().toStdString());
        EXPECT_EQ(i.widget->geometry(), i.geometry);
        if (i.text.isEmpty()) continue;
        if (auto* b = qobject_cast<QToolButton*>(i.widget)) {
            // A tool button may carry its caption as text or, when it shows an icon, as a hint;
            // either will do.
            EXPECT_TRUE(b->text() == i.text || b->toolTip() == i.text);
        } else if (auto* l = qobject_cast<QLabel*>(i.widget)) {
            EXPECT_EQ(l->text(), i.text);
        } else if (auto* p = qobject_cast<QPushButton*>(i.widget)) {
            EXPECT_EQ(p->text(), i.text);
        }
    }
    EXPECT_FALSE(form.ToolButton1->icon().isNull());
    // Edit2 lies far left of the window at x -888, so Tab must not move the focus into a field
    // nobody can see.
    EXPECT_EQ(form.Edit2->focusPolicy() & Qt::TabFocus, 0);
    EXPECT_FALSE(form.N1->isVisible());
    EXPECT_EQ(form.N1->text(), QStringLiteral("缺省"));
}

TEST_F(Forms, PlayWindowAsDesigned) {
    // The designed window, before a recording's options change it.
    QWidget window;
    // Only the layout is set up here, with no core behind it, so the check marks below are the
    // designed defaults.
    Ui::TPlayForm form;
    form.setupUi(&window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Play"));
    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 545, 265));
    EXPECT_TRUE(form.N1->isChecked());
    EXPECT_TRUE(form.N7->isChecked());
}

}  // namespace
