// The tool bar: where its arrangement puts each control (separators taking
// the free width, hidden controls, margins, spacing, alignment, minimum
// width, autosize), and that it arranges again when its controls change.
#include "uKwBar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace dd {
namespace {

// One control of a case: a button of that width, a separator, or hidden.
struct TItem {
    // Hidden controls are real widgets that get hidden before the arrangement runs.
    enum Kind { Button, Separator, Hidden } kind;
    int width;
};
TItem B(int width) { return {TItem::Button, width}; }
TItem Sep(int width = 10) { return {TItem::Separator, width}; }
TItem Hidden(int width) { return {TItem::Hidden, width}; }

struct TArrangeCase {
    const char *name;
    int barWidth;
    std::vector<TItem> items;
    // Both vectors are indexed like items. A hidden control's left edge is checked too.
    std::vector<int> lefts;  // expected left edge of each item
    std::vector<int> widths; // expected width of each item
    int margin = 0;
    int spacing = 0;
    TKwBarAlignment alignment = taLeftJustify;
    bool autoSeparation = true;
    int minWidth = 0;
};

// Arithmetic sequence of left edges; for example, Steps(0, 38, 5) is 0, 38, 76, 114, 152.
std::vector<int> Steps(int first, int step, int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + i * step);
    return values;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The view bar has ten 38-pixel buttons, 380 pixels in all, so the separator takes 1157 - 380 =
// 777 pixels. It starts at 5 * 38 = 190, and the buttons after it start at 190 + 777 = 967. With
// two separators the 251 free pixels split 125 each, and the leftover pixel stays at the right
// edge. With margin 10 and spacing 5, three 40-pixel buttons make a row of 2*10 + 120 + 10 = 150:
// right alignment starts it at 300 - 150 = 150 and centring at 75. In the last case the buttons
// need 150 pixels in a 100-pixel bar, so the separator gets 0 and the last button starts at the
// edge.
std::vector<TArrangeCase> Cases()
{
    std::vector<TItem> viewBar(5, B(38));
    viewBar.push_back(Sep());
    viewBar.insert(viewBar.end(), 5, B(38));
    std::vector<int> viewBarWidths(11, 38);
    viewBarWidths[5] = 777;
    return {
        {"ten buttons and a separator fill 1157 pixels", 1157, viewBar,
         Concat(Concat(Steps(0, 38, 5), {190}), Steps(967, 38, 5)), viewBarWidths},
        {"two separators share the free width, the remainder stays at the right", 401,
         {B(50), Sep(), B(50), Sep(), B(50)}, {0, 50, 175, 225, 350}, {50, 125, 50, 125, 50}},
        {"a hidden control keeps its place but takes no room", 300, {B(40), Hidden(40), B(40)},
         {0, 40, 40}, {40, 40, 40}},
        {"right alignment with margin and spacing", 300, {B(40), B(40), B(40)}, {150, 195, 240},
         {40, 40, 40}, 10, 5, taRightJustify},
        {"centre alignment", 300, {B(40), B(40), B(40)}, {75, 120, 165}, {40, 40, 40}, 10, 5, taCenter},
        {"left alignment starts at the margin", 300, {B(40), B(40)}, {10, 55}, {40, 40}, 10, 5},
        {"a minimum width widens narrow buttons", 300, {B(38), B(60)}, {0, 50}, {50, 60}, 0, 0,
         taLeftJustify, false, 50},
        {"without AutoSeparation a separator keeps its width", 300, {B(40), Sep(12), B(40)}, {0, 40, 52},
         {40, 12, 40}, 0, 0, taLeftJustify, false},
        {"controls wider than the bar leave the separator no width", 100, {B(50), Sep(), B(50), B(50)},
         {0, 50, 50, 100}, {50, 0, 50, 50}},
    };
}

// Every case builds a fresh bar. Controls become part of it as they are created as children, in
// creation order, and the setters come afterwards, so positions are checked after the last setter
// runs. Shown controls get the button top and height; a hidden one's vertical geometry is not
// checked.
TEST(KwBar, ArrangesItsControlsInOneRow)
{
    for (const TArrangeCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        TKwBar bar;
        bar.resize(c.barWidth, 41);
        std::vector<QWidget *> controls;
        for (const TItem &item : c.items) {
            QWidget *control = item.kind == TItem::Separator ? new TKwSeparator(&bar) : new QWidget(&bar);
            control->resize(item.width, 20);
            if (item.kind == TItem::Hidden)
                control->hide();
            controls.push_back(control);
        }
        bar.SetButtonTop(4);
        bar.SetButtonHeight(38);
        bar.SetButtonMargin(c.margin);
        bar.SetButtonSpacing(c.spacing);
        bar.SetButtonMinWidth(c.minWidth);
        bar.SetAlignment(c.alignment);
        bar.SetAutoSeparation(c.autoSeparation);
        ASSERT_EQ(bar.Controls().size(), qsizetype(controls.size()));
        for (std::size_t i = 0; i < controls.size(); ++i) {
            EXPECT_EQ(controls[i]->x(), c.lefts[i]) << "control " << i;
            EXPECT_EQ(controls[i]->width(), c.widths[i]) << "control " << i;
            if (!controls[i]->isHidden()) {
                EXPECT_EQ(controls[i]->y(), 4) << "control " << i;
                EXPECT_EQ(controls[i]->height(), 38) << "control " << i;
            }
        }
    }
}

// Each step is a 30-pixel control plus 2 of spacing, so the width is 3 + 32 + 32 + 3 = 70.
TEST(KwBar, AutosizeTakesTheSizeOfTheRow)
{
    TKwBar bar;
    bar.resize(500, 100);
    for (int i = 0; i < 2; ++i)
        (new QWidget(&bar))->resize(30, 30);
    bar.SetButtonMargin(3);
    bar.SetButtonSpacing(2);
    bar.SetButtonTop(4);
    bar.SetButtonHeight(28);
    bar.SetAutosize(true);
    // X after the last control: 3 + 32 + 32, plus the margin.
    EXPECT_EQ(bar.size(), QSize(70, 36));
}

// The bar is shown and exposed so that events from the changes below reach it. With 120 pixels of
// buttons, the separator takes 280 and c ends at 399.
TEST(KwBar, ArrangesAgainWhenItsControlsChange)
{
    TKwBar bar;
    bar.resize(400, 41);
    bar.SetAutoSeparation(true);
    auto *a = new QWidget(&bar);
    auto *separator = new TKwSeparator(&bar);
    auto *b = new QWidget(&bar);
    auto *c = new QWidget(&bar);
    for (QWidget *button : {a, b, c})
        button->resize(40, 40);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    EXPECT_EQ(bar.Controls(), (QList<QWidget *>{a, separator, b, c}));
    EXPECT_EQ(c->geometry().right(), 399);

    // Hidden: no room; shown again: room at the next arrangement.
    b->hide();
    EXPECT_EQ(separator->width(), 400 - 80);
    EXPECT_EQ(c->x(), 360);
    b->show();
    EXPECT_EQ(separator->width(), 400 - 120);
    EXPECT_EQ(b->x(), 320);

    // Moving a control's left edge before another's moves it there in the row.
    c->move(-1, 0);
    EXPECT_EQ(bar.Controls(), (QList<QWidget *>{c, a, separator, b}));
    EXPECT_EQ(c->x(), 0);
    EXPECT_EQ(a->x(), 40);
    EXPECT_EQ(b->x(), 360);

    // Wider bar: the separator takes the difference; a control that leaves
    // leaves no gap.
    bar.resize(500, 41);
    EXPECT_EQ(separator->width(), 500 - 120);
    delete a;
    EXPECT_EQ(bar.Controls(), (QList<QWidget *>{c, separator, b}));
    EXPECT_EQ(separator->x(), 40);
    EXPECT_EQ(separator->width(), 500 - 80);
}

} // namespace
} // namespace dd
