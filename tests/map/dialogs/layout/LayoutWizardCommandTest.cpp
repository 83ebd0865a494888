// "Draw Base Map" run from the main frame with the real dialogs: each step
// opened without a modal loop and answered here, "<Previous" and "Cancel"
// moving the wizard, and the surround placed only when it is complete.
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/CDlgBasemapLayout.h"
#include "map/dialogs/layout/CDlgFigureTitle.h"
#include "map/dialogs/layout/CDlgMapLabel.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapTitle.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrBasemap.h"
#include "tests/map/dialogs/layout/LayoutWizardTestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace {

using Side = CDlgBasemapLayout::Side;
using zr::document::kCmdDrawBaseMap;

// Lists the names in index order, so comparing two results catches a group that was added,
// removed, renamed or moved, but not a change inside a group.
QStringList GroupNames(const zr::model::ZrBasemap& page)
{
    QStringList names;
    for (int i = 0; i < page.GetGroupCount(); ++i)
        names << page.GetGroupAt(i)->name;
    return names;
}

// Drives one run of the command from a string of one-letter answers. Each letter goes to the
// dialog opened last, so "1nF" reads as style 1, Next, Complete. When the wizard goes back, the
// reopened dialog becomes the last one again and takes the next letter.
class LayoutWizardCommand : public layoutwizardtest::BaseMapCommandTest {
protected:
    // Answers the dialog in front. 'C' cancels the layout, '0'/'1' goes on
    // with that style; 'n', 'b', 'c' answer the detail settings with
    // Next, Back, Cancel; 'F', 'P', 'X' the title step with Complete,
    // Previous, Cancel (the close box).
    void Answer(char a)
    {
        SCOPED_TRACE(std::string(1, a));
        switch (a) {
        case 'C':
        case '0':
        case '1': {
            CDlgBasemapLayout* layout = Last<CDlgBasemapLayout>();
            ASSERT_NE(layout, nullptr);
            if (a == 'C') {
                layout->reject();
                return;
            }
            // The character becomes the list index by subtraction: '1' - '0' selects entry 1. The
            // style has to be set before the click, because the click accepts the page.
            layout->StyleList()->setCurrentIndex(a - '0');
            layout->NextButton()->click();
            return;
        }
        case 'n':
        case 'b':
        case 'c': {
            // Last<QDialog>() accepts whatever dialog is in front, so the two casts below rule out
            // the layout and title steps. A letter sent at the wrong step then fails here instead
            // of closing another dialog.
            QDialog* details = Last<QDialog>();
            ASSERT_NE(details, nullptr);
            ASSERT_EQ(dynamic_cast<CDlgBasemapLayout*>(details), nullptr);
            ASSERT_EQ(dynamic_cast<zr::layout::BaseMapTitleDialog*>(details), nullptr);
            details->done(a == 'n' ? zr::document::kDetailsNext
                                   : a == 'b' ? zr::document::kDetailsBack : zr::document::kDetailsCancel);
            return;
        }
        default: {
            auto* title = Last<zr::layout::BaseMapTitleDialog>();
            ASSERT_NE(title, nullptr);
            // isHidden() is asked rather than isVisible(): a child of a dialog that was not shown
            // is not visible, but it counts as hidden only when it was hidden explicitly.
            EXPECT_FALSE(title->PreviousButton()->isHidden());
            if (a == 'F')
                title->CompleteButton()->click();
            else if (a == 'P')
                title->PreviousButton()->click();
            else
                title->reject();
        }
        }
    }
    void Walk(const char* answers)
    {
        // A failed ASSERT leaves only the function it stands in, so the wrapper is needed to end
        // the walk. Without it the remaining letters would go to the wrong dialogs.
        for (const char* a = answers; *a; ++a)
            ASSERT_NO_FATAL_FAILURE(Answer(*a));
    }
};

TEST_F(LayoutWizardCommand, CancelAtAnyStepLeavesThePageUntouched)
{
    // The walks end at different steps: "C" cancels the first page, "0nX" closes the title step.
    // The longest, "0b0nPbC", goes to the details, back to the layout, forward to the title, back
    // twice and cancels at the layout.
    const char* walks[] = {"C", "0c", "0nX", "1nX", "1nPc", "0b0nPbC"};
    // Taken once before the loop, so a group left behind by one walk also fails the walks after
    // it.
    const QStringList groups = GroupNames(Page());
    for (const char* walk : walks) {
        SCOPED_TRACE(walk);
        ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
        ASSERT_NO_FATAL_FAILURE(Walk(walk));
        // Deferred deletion needs events to be processed, and no event loop runs here. This has to
        // come before the QPointer checks at the end of the loop, which would otherwise still see
        // live dialogs.
        Settle();
        EXPECT_EQ(GroupNames(Page()), groups);
        // 1.0 is the inner top margin the fixture gave the page.
        EXPECT_DOUBLE_EQ(Page().GetTemplate()->in_Top, 1.0);
        EXPECT_FALSE(doc->IsModified());
        for (const QPointer<QDialog>& d : opened)
            EXPECT_TRUE(d.isNull()) << "the command ended with its dialogs";
    }
}

TEST_F(LayoutWizardCommand, PreviousReturnsToTheSameDialogsWithTheLastAcceptedValues)
{
    ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
    // Held as QPointer so that the last check of the test can see the deletion; a raw pointer
    // would just dangle.
    QPointer<CDlgBasemapLayout> layout = Last<CDlgBasemapLayout>();
    ASSERT_FALSE(layout.isNull());
    // The page starts with a top total of 1.0 + 1.0 + 0.2 = 2.2 cm. An inner margin of 1.2 and a
    // border of 3 mm (0.3 cm) leave 2.2 - 1.2 - 0.3 = 0.7 for the outer margin, which is why the
    // total field still reads 2.2 after going back.
    layout->InnerEdit(Side::kTop)->setText(QStringLiteral("1.2"));
    layout->BorderEdit()->setText(QStringLiteral("3"));
    ASSERT_NO_FATAL_FAILURE(Answer('1'));
    QPointer<QDialog> details = Last<QDialog>();
    ASSERT_NO_FATAL_FAILURE(Answer('b'));
    ASSERT_EQ(Last<CDlgBasemapLayout>(), layout.data()) << "created once per run";
    EXPECT_EQ(layout->StyleList()->currentText(), QStringLiteral("Simple Style"));
    EXPECT_EQ(layout->InnerEdit(Side::kTop)->text(), QStringLiteral("1.2"));
    EXPECT_EQ(layout->BorderEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(layout->TotalEdit(Side::kTop)->text(), QStringLiteral("2.2")) << "the totals stay";

    ASSERT_NO_FATAL_FAILURE(Answer('1'));
    EXPECT_EQ(Last<QDialog>(), details.data());
    ASSERT_NO_FATAL_FAILURE(Answer('n'));
    QPointer<CDlgMapLabel> block = Last<CDlgMapLabel>();
    ASSERT_FALSE(block.isNull());
    // Typed but not completed: "Previous" stores nothing, so this text has to be gone when the
    // same dialog object comes up again.
    block->TextEdit(QStringLiteral("MapName"))->setText(QStringLiteral("Not kept"));
    ASSERT_NO_FATAL_FAILURE(Answer('P'));
    EXPECT_EQ(Last<QDialog>(), details.data());
    ASSERT_NO_FATAL_FAILURE(Answer('n'));
    ASSERT_EQ(Last<CDlgMapLabel>(), block.data());
    EXPECT_TRUE(block->TextEdit(QStringLiteral("MapName"))->text().isEmpty()) << "texts come from the file";
    block->TextEdit(QStringLiteral("MapName"))->setText(QStringLiteral("Survey Map"));
    ASSERT_NO_FATAL_FAILURE(Answer('F'));
    Settle();

    EXPECT_TRUE(doc->IsModified());
    const zr::model::ZrTemplate& t = *Page().GetTemplate();
    EXPECT_DOUBLE_EQ(t.in_Top, 1.2);
    EXPECT_DOUBLE_EQ(t.frameSize, 0.3);
    // Compared with a tolerance because the outer margin comes from a subtraction, so the sum may
    // miss 2.2 by a rounding error.
    EXPECT_NEAR(t.out_Top + t.in_Top + t.frameSize, 2.2, 1e-12);
    auto* label = Group<zr::items::CMapLabel>(zr::model::kKeyMapLabel);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Style, 1);
    auto* title = Group<zr::items::CMapTitle>(zr::model::kKeyTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(label->Info.mapName, QStringLiteral("Survey Map"));
    EXPECT_TRUE(block.isNull() && layout.isNull() && details.isNull()) << "deleted with the command";
}

TEST_F(LayoutWizardCommand, CompletingPlacesTheWholeSurroundForEitherStyle)
{
    // `rise` is how far the scale bar's Y lies below DataExtend + page ymax + in_Bottom. It goes
    // with the style: 2.3 for style 0 and 5.8 for style 1, with or without a map name.
    struct Case {
        const char* walk;
        const char* mapName;
        int style;
        double rise;
    } cases[] = {
        {"0nF", "Survey Map", 0, 2.3},
        {"1nF", "Survey Map", 1, 5.8},
        {"0nF", "", 0, 2.3}, // no title, the block all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.walk);
        SCOPED_TRACE(c.mapName);
        // Stored before the run because the title dialogs take their texts from the file. The
        // third case also has to overwrite the "Survey Map" that the second one left there.
        Store("MapName", QString::fromUtf8(c.mapName));
        doc->SetModifiedFlag(false);
        ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
        ASSERT_NO_FATAL_FAILURE(Walk(c.walk));
        Settle();
        EXPECT_TRUE(doc->IsModified());
        for (const QString& key : {zr::model::kKeyFrame, zr::model::kKeyMeshLines, zr::model::kKeyScaleBar,
                                   zr::model::kKeyNorthArrow, zr::model::kKeyMapLabel})
            EXPECT_NE(Page().FindGroup(key), nullptr) << key.toStdString();
        // `*c.mapName` is the first character, which is 0 for an empty string, so a title is
        // expected exactly when the case has a name.
        EXPECT_EQ(Page().FindGroup(zr::model::kKeyTitle) != nullptr, *c.mapName != 0);
        auto* label = Group<zr::items::CMapLabel>(zr::model::kKeyMapLabel);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->Style, c.style);
        auto* bar = Group<zr::items::CMapScaleBar>(zr::model::kKeyScaleBar);
        ASSERT_NE(bar, nullptr);
        const zr::model::ZrTemplate& t = *Page().GetTemplate();
        EXPECT_NEAR(bar->Y, t.DataExtend + Page().GetPageRect()->ymax + t.in_Bottom - c.rise, 1e-9);
        // A second run replaces the groups rather than adding more.
        const int groups = Page().GetGroupCount();
        ASSERT_NO_FATAL_FAILURE(Run(kCmdDrawBaseMap));
        ASSERT_NO_FATAL_FAILURE(Walk(c.walk));
        Settle();
        EXPECT_EQ(Page().GetGroupCount(), groups);
        // The page is shared by the cases. Without this, the title of the second case would still
        // be there when the third one checks that its run placed none.
        Page().RemoveGroup(Page().FindGroup(zr::model::kKeyTitle));
    }
}

} // namespace
