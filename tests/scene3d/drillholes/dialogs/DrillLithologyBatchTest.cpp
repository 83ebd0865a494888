// "Batch Settings" driven without exec(): the two lists, the apply boxes,
// the pattern's colours and "Apply" on the selected entries only.
#include "scene3d/drillholes/dialogs/CDlg3DDHLithyBatchSet.h"

#include "platform/ui/ZrColorButton.h"
#include "scene3d/drillholes/LithologyPatterns.h"
#include "tests/scene3d/drillholes/dialogs/DrillLithologyTestSupport.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using zr::scene3d::drillholes::DHLithyPattern;

// Builds one entry from plain values. The stroke goes to VeinVeinClr and the background to
// VeinBackClr; both are plain integers, so swapped arguments would compile without a warning.
DHLithyPattern Entry(const char* id, const char* name, int draw, int pattern, std::uint32_t stroke, std::uint32_t back)
{
    DHLithyPattern e;
    e.VeinID = QString::fromLatin1(id);
    e.VeinstrCode = QString::fromLatin1(name);
    e.VeinstrDraw = draw;
    e.VeinVeinID = pattern;
    e.VeinVeinClr = stroke;
    e.VeinBackClr = back;
    return e;
}

// Four entries with different codes, names and colours, so that a value written to the wrong entry
// is noticed. The third has an empty name and the second has its draw flag off. The tests refer to
// them by index, 0 to 3, so their order matters.
std::vector<DHLithyPattern> FourEntries()
{
    return {Entry("12", "Basalt", 1, 0, 0x111111, 0x222222), Entry("3", "Shale", 0, 5, 0x333333, 0x444444),
            Entry("GR", "", 1, 2, 0x555555, 0x666666), Entry("7", "Tuff", 1, 7, 0x777777, 0x888888)};
}

// Reads the visible texts from top to bottom, so a comparison checks order as well as content.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.item(i)->text());
    return texts;
}

// Replaces the highlight with the given rows. These are positions in the list as it stands now,
// not entry indices, and each must exist because item returns null for a row outside the list.
void Highlight(QListWidget& list, std::initializer_list<int> rows)
{
    list.clearSelection();
    for (int r : rows)
        list.item(r)->setSelected(true);
}

// Fixture with one dialog per test. Patterns and CurrentIndex have to be set before OnInitDialog,
// which fills the lists and the starting style from them; -1 stands for no current entry.
class LithologyBatchTest : public intervaldlg_test::IntervalDialogTest {
protected:
    void Open(int current = -1)
    {
        d.Patterns = FourEntries();
        d.CurrentIndex = current;
        d.OnInitDialog();
    }
    CDlg3DDHLithyBatchSet d;
};

// ListedEntries gives the indices into Patterns, so an entry keeps its identity while it moves
// between the lists. Items join the end of the other list, which is why the order changes as the
// test goes on.
TEST_F(LithologyBatchTest, ListsEveryEntryAsCodeAndNameAndMovesThemInListOrder)
{
    Open();
    EXPECT_EQ(Texts(*d.m_unselected), (QStringList{"12(Basalt)", "3(Shale)", "GR()", "7(Tuff)"}));
    EXPECT_EQ(d.m_selected->count(), 0);

    // Two picked items go to the end of "Selected" in their list order,
    // whatever order they were picked in.
    Highlight(*d.m_unselected, {3, 1});
    d.OnAdd();
    EXPECT_EQ(Texts(*d.m_unselected), (QStringList{"12(Basalt)", "GR()"}));
    EXPECT_EQ(CDlg3DDHLithyBatchSet::ListedEntries(*d.m_selected), (std::vector<int>{1, 3}));
    Highlight(*d.m_unselected, {0});
    d.OnAdd();
    EXPECT_EQ(CDlg3DDHLithyBatchSet::ListedEntries(*d.m_selected), (std::vector<int>{1, 3, 0}));

    // "Selected" holds 1, 3, 0, so row 1 is entry 3. It goes behind entry 2 on the other side, and
    // moving everything over then appends 2 and 3 to the remaining 1 and 0.
    Highlight(*d.m_selected, {1});
    d.OnRemove();
    EXPECT_EQ(CDlg3DDHLithyBatchSet::ListedEntries(*d.m_unselected), (std::vector<int>{2, 3}));
    d.OnAddAll();
    EXPECT_EQ(d.m_unselected->count(), 0);
    EXPECT_EQ(CDlg3DDHLithyBatchSet::ListedEntries(*d.m_selected), (std::vector<int>{1, 0, 2, 3}));
    d.OnRemoveAll();
    EXPECT_EQ(CDlg3DDHLithyBatchSet::ListedEntries(*d.m_unselected), (std::vector<int>{1, 0, 2, 3}));
    EXPECT_EQ(Texts(*d.m_unselected), (QStringList{"3(Shale)", "12(Basalt)", "GR()", "7(Tuff)"}));
    // Nothing highlighted: the buttons move nothing.
    d.m_unselected->clearSelection();
    d.OnAdd();
    EXPECT_EQ(d.m_selected->count(), 0);
}

// Each tick decides for one property whether Apply writes it; code and name are never written. The
// last case, with no box ticked, is still accepted and changes nothing.
TEST_F(LithologyBatchTest, ApplyWritesOnlyTheTickedPropertiesIntoTheSelectedEntries)
{
    struct Case {
        const char* name;
        bool draw, pattern, stroke, back;
    };
    const Case cases[] = {{"all four", true, true, true, true},
                          {"pattern colour only", false, false, true, false},
                          {"draw flag and background", true, false, false, true},
                          {"pattern only", false, true, false, false},
                          {"none", false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case, since Apply changes the patterns and closes the dialog.
        CDlg3DDHLithyBatchSet b;
        b.Patterns = FourEntries();
        b.OnInitDialog();
        // Entries 0 and 2 selected; entry 3 selected and moved back.
        Highlight(*b.m_unselected, {0, 2, 3});
        b.OnAdd();
        // Row 2 of "Selected" is entry 3. Moving it back shows that Apply goes by the list at that
        // moment and not by what was once added.
        Highlight(*b.m_selected, {2});
        b.OnRemove();
        b.m_applyDraw->setChecked(c.draw);
        b.m_applyPattern->setChecked(c.pattern);
        b.m_applyPatternColor->setChecked(c.stroke);
        b.m_applyBackColor->setChecked(c.back);
        b.m_draw->setChecked(false);
        b.m_pattern->setCurrentIndex(6);
        // The colours are set after the pattern, because choosing a pattern resets both. The new
        // values differ from those of entries 0 and 2, so a written property can be told from an
        // untouched one.
        b.PatternColor = 0xABCDEF;
        b.BackColor = 0x123456;
        ASSERT_TRUE(b.OnApply());
        EXPECT_EQ(b.result(), QDialog::Accepted);

        const std::vector<DHLithyPattern> before = FourEntries();
        ASSERT_EQ(b.Patterns.size(), before.size());
        for (size_t i : {size_t(0), size_t(2)}) {
            const DHLithyPattern& e = b.Patterns[i];
            EXPECT_EQ(e.VeinstrDraw, c.draw ? 0 : before[i].VeinstrDraw);
            EXPECT_EQ(e.VeinVeinID, c.pattern ? 6 : before[i].VeinVeinID);
            EXPECT_EQ(e.VeinVeinClr, c.stroke ? 0xABCDEFu : before[i].VeinVeinClr);
            EXPECT_EQ(e.VeinBackClr, c.back ? 0x123456u : before[i].VeinBackClr);
            EXPECT_EQ(e.VeinID, before[i].VeinID);
            EXPECT_EQ(e.VeinstrCode, before[i].VeinstrCode);
        }
        EXPECT_EQ(b.Patterns[1], before[1]);
        EXPECT_EQ(b.Patterns[3], before[3]);
    }
}

// An empty "Selected" list is refused with a message, and the entries stay as they were.
TEST_F(LithologyBatchTest, ApplyWithNothingSelectedSaysSoAndStaysOpen)
{
    Open();
    EXPECT_FALSE(d.OnApply());
    EXPECT_EQ(Messages(), QStringList{"The lithology is not selected!"});
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Patterns, FourEntries());
}

// The controls start from the entry at CurrentIndex: entry 1 has its draw flag off, pattern 5 and
// its own two colours, which the colour buttons must show as well.
TEST_F(LithologyBatchTest, StartsWithTheCurrentEntrysStyleAndEveryApplyBoxTicked)
{
    Open(1);
    EXPECT_FALSE(d.m_draw->isChecked());
    EXPECT_EQ(d.m_pattern->currentIndex(), 5);
    EXPECT_EQ(d.m_pattern->count(), 8);
    EXPECT_EQ(d.PatternColor, 0x333333u);
    EXPECT_EQ(d.BackColor, 0x444444u);
    EXPECT_EQ(d.m_patternColorButton->ShownColor(), 0x333333u);
    EXPECT_EQ(d.m_backColorButton->ShownColor(), 0x444444u);
    for (QCheckBox* box : {d.m_applyDraw, d.m_applyPattern, d.m_applyPatternColor, d.m_applyBackColor})
        EXPECT_TRUE(box->isChecked());

    // No current entry: "Draw" unticked and the first pattern shown, in its
    // own colours (what "Apply" would write).
    for (int current : {-1, 4}) {
        CDlg3DDHLithyBatchSet b;
        b.Patterns = FourEntries();
        b.CurrentIndex = current;
        b.OnInitDialog();
        EXPECT_FALSE(b.m_draw->isChecked());
        EXPECT_EQ(b.m_pattern->currentText(), QStringLiteral("Granite"));
        EXPECT_EQ(b.PatternColor, zr::scene3d::drillholes::LithologyPatternDefaultStroke(0));
        EXPECT_EQ(b.BackColor, zr::scene3d::drillholes::LithologyPatternDefaultBack(0));
    }
}

// An unticked box disables the control whose value it would have written, and ticking it again
// enables the control.
TEST_F(LithologyBatchTest, ApplyBoxesEnableTheControlsTheyGovern)
{
    Open();
    struct Pair {
        QCheckBox* box;
        QWidget* control;
        // The click handler is called by hand, because setChecked changes the tick without sending
        // the clicked signal.
        void (CDlg3DDHLithyBatchSet::*click)();
    };
    const Pair pairs[] = {{d.m_applyDraw, d.m_draw, &CDlg3DDHLithyBatchSet::OnApplyDrawCheck},
                          {d.m_applyPattern, d.m_pattern, &CDlg3DDHLithyBatchSet::OnApplyPatternCheck},
                          {d.m_applyPatternColor, d.m_patternColorButton, &CDlg3DDHLithyBatchSet::OnApplyPatternColorCheck},
                          {d.m_applyBackColor, d.m_backColorButton, &CDlg3DDHLithyBatchSet::OnApplyBackColorCheck}};
    for (const Pair& p : pairs) {
        EXPECT_TRUE(p.control->isEnabled());
        p.box->setChecked(false);
        (d.*p.click)();
        EXPECT_FALSE(p.control->isEnabled());
        p.box->setChecked(true);
        (d.*p.click)();
        EXPECT_TRUE(p.control->isEnabled());
    }
}

// Choosing a pattern overwrites both colours with that pattern's defaults, and a colour picked
// afterwards replaces just its own. Apply then writes what the controls show at the end.
TEST_F(LithologyBatchTest, ChoosingAPatternResetsBothColoursAndAPickedColourReplacesIt)
{
    Open(0);
    d.m_pattern->setCurrentIndex(5);
    d.OnPatternChanged();
    EXPECT_EQ(d.m_pattern->currentText(), QStringLiteral("Shale"));
    EXPECT_EQ(d.PatternColor, 0xA8A8A8u);
    EXPECT_EQ(d.BackColor, 0xE66E78u);
    EXPECT_EQ(d.m_patternColorButton->ShownColor(), 0xA8A8A8u);
    EXPECT_EQ(d.m_backColorButton->ShownColor(), 0xE66E78u);

    zr::ZrUiScript::PushColorAnswer(QColor(0x10, 0x20, 0x30));
    d.OnPatternColor();
    // Colours are stored with red in the lowest byte, so red 0x10, green 0x20 and blue 0x30 become
    // 0x302010.
    EXPECT_EQ(d.PatternColor, 0x302010u);
    EXPECT_EQ(d.m_patternColorButton->ShownColor(), 0x302010u);
    // A cancelled colour dialog returns an invalid colour, which must be ignored; the background
    // keeps the pattern's default.
    zr::ZrUiScript::PushColorAnswer(QColor()); // cancelled
    d.OnBackColor();
    EXPECT_EQ(d.BackColor, 0xE66E78u);

    // With every entry selected and every box ticked, all four take the same style. Entry 1 began
    // with its draw flag off and also ends with 1.
    d.OnAddAll();
    ASSERT_TRUE(d.OnApply());
    for (const DHLithyPattern& e : d.Patterns) {
        EXPECT_EQ(e.VeinVeinID, 5);
        EXPECT_EQ(e.VeinVeinClr, 0x302010u);
        EXPECT_EQ(e.VeinBackClr, 0xE66E78u);
        EXPECT_EQ(e.VeinstrDraw, 1); // entry 0's flag was shown
    }
}

} // namespace
