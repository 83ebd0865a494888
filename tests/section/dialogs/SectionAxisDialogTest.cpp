// "X / Y Axis Properties": the stored reference line type is minus the
// list position and reopens on the same entry; the number checks (a title
// size of 0 refused, a negative label offset taken); an axis without a mesh
// leaves the mesh controls off and unchecked; OK rebuilds the axis as one
// undo step that brings the old axis back.
#include "SecDialogTestPage.h"

#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionAxis.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/SectionLayerTypes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace section_axis_dialog_tests {

using namespace zr;
using zr::section::CSectionAxis;

// Puts one axis with known numbers on the page that the base fixture supplies as s.page. The tests
// then set the dialog's members and call its handlers directly, reading the result back from the
// axis, the page and its history.
class SectionAxisDialogTest : public test::SecDialogTest {
protected:
    void SetUp() override
    {
        section::RegisterSectionLayerGroupTypes();
        test::SecDialogTest::SetUp();
        auto owned = std::make_unique<CSectionAxis>();
        owned->Frame.PlotRect = model::D2DBox(2, 14, 2, 10);
        owned->Frame.DataXMin = 0;
        owned->Frame.DataXMax = 100;
        // The scale follows from the frame: the plot is 14 - 2 = 12 wide and shows data from 0 to
        // 100, so 12 / 100 = 0.12. Change the rectangle or the range and this must change with
        // them.
        owned->Frame.ScaleX = 0.12;
        owned->TickStep = 20;
        // Ownership moves to the page here, so the fixture keeps only the pointer AddGroup
        // returns. The cast holds because the group handed over was made as a CSectionAxis.
        axis = static_cast<CSectionAxis*>(
            s.page->AddGroup(QStringLiteral("X Axis"), std::move(owned), QStringLiteral("A1"), s.a1, true));
        axis->Rebuild();
    }

    // The dialog open on the axis, with the document.
    void Open(CDlgSectionAxis& d)
    {
        // Group and document have to be set before OnInitDialog. The member is read at each call,
        // so after an accepted OK it must already point at the new axis.
        d.m_pGroup = axis;
        d.m_pDoc = s.doc.get();
        d.OnInitDialog();
    }

    // Not owned. An accepted OK rebuilds the axis, so a test that goes on afterwards takes the
    // pointer from the dialog's m_pGroup again.
    CSectionAxis* axis = nullptr;
};

TEST_F(SectionAxisDialogTest, ReferenceLineTypeIsMinusItsPositionAndReopensThere)
{
    // Entries are found by text but compared by number, so the table also fixes the order of the
    // list: "Long Dash Dot" must stand at position 6 to be stored as -6.
    const struct Case {
        const char* entry;
        int stored;
    } cases[] = {{"None", 0}, {"Solid", -1}, {"Long Dash Dot", -6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        CDlgSectionAxis d;
        Open(d);
        const int at = d.RefLineTypeList()->findText(QString::fromUtf8(c.entry));
        ASSERT_GE(at, 0);
        d.RefLineTypeList()->setCurrentIndex(at);
        ASSERT_TRUE(d.OnBnClickedOk());
        axis = d.m_pGroup;
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->RefLineType, c.stored);

        CDlgSectionAxis again;
        Open(again);
        EXPECT_EQ(again.RefLineTypeList()->currentText(), QString::fromUtf8(c.entry));
    }
}

TEST_F(SectionAxisDialogTest, NumberChecks)
{
    const struct Case {
        const char* name;
        // A pointer to the getter lets each row choose the edit it types into, while the other
        // fields keep what the axis gave them.
        QLineEdit* (CDlgSectionAxis::*edit)() const;
        const char* text;
        bool accepted;
    } cases[] = {
        {"title size 0", &CDlgSectionAxis::TitleSizeEdit, "0", false},
        {"title size 0.4", &CDlgSectionAxis::TitleSizeEdit, "0.4", true},
        {"label offset -1.5", &CDlgSectionAxis::LabelOffsetEdit, "-1.5", true},
        {"label offset x", &CDlgSectionAxis::LabelOffsetEdit, "x", false},
        {"tick weight -0.1", &CDlgSectionAxis::TickWeightEdit, "-0.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Messages of an earlier refused row would otherwise count against this one.
        ZrUiScript::ClearRecords();
        // Taken anew for each row, because every accepted row adds a history record.
        const int records = s.page->GetHistory()->GetCount();
        CDlgSectionAxis d;
        Open(d);
        (d.*c.edit)()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(d.OnBnClickedOk(), c.accepted);
        // A refused value tells the user and leaves page and history alone.
        EXPECT_EQ(ZrUiScript::ShownMessages().isEmpty(), c.accepted);
        EXPECT_EQ(s.page->GetHistory()->GetCount(), records + (c.accepted ? 1 : 0));
        if (c.accepted)
            axis = d.m_pGroup;
    }
    // The -1.5 of the third row is still there after the two refused rows that follow it.
    EXPECT_DOUBLE_EQ(axis->LabelOffset, -1.5);
}

TEST_F(SectionAxisDialogTest, WithoutMeshTheMeshControlsAreOffAndNotChecked)
{
    CDlgSectionAxis d;
    Open(d);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("X Axis Properties"));
    EXPECT_EQ(d.MeshLengthLabel()->text(), QStringLiteral("X Mesh mold Length"));
    EXPECT_FALSE(d.MeshDisplayList()->isEnabled());
    EXPECT_FALSE(d.MeshWeightEdit()->isEnabled());
    EXPECT_TRUE(d.MeshLengthEdit()->isReadOnly());
    d.MeshWeightEdit()->setText(QStringLiteral("not a number"));
    EXPECT_TRUE(d.OnBnClickedOk());

    // Hand-placed ticks have no interval: the spacing is off.
    d.m_pGroup->AutoTicks = 0;
    // Positions on the axis are what turn the mesh list on in the second dialog, which is only
    // opened and so needs no document.
    d.m_pGroup->MeshPositions = {3.0, 4.0};
    d.m_pGroup->AxisKind = CSectionAxis::kVerticalAxis;
    CDlgSectionAxis vertical;
    vertical.m_pGroup = d.m_pGroup;
    vertical.OnInitDialog();
    EXPECT_EQ(vertical.windowTitle(), QStringLiteral("Y Axis Properties"));
    EXPECT_EQ(vertical.MeshLengthLabel()->text(), QStringLiteral("Y Mesh mold Length"));
    EXPECT_TRUE(vertical.MeshDisplayList()->isEnabled());
    EXPECT_FALSE(vertical.LabelSpacingEdit()->isEnabled());
}

TEST_F(SectionAxisDialogTest, OkIsOneUndoStepInTheDocumentsScope)
{
    model::CSecHTYStack* history = s.page->GetHistory();
    const int records = history->GetCount();
    const int ticks = axis->GetAnnoteCount();
    CDlgSectionAxis d;
    Open(d);
    d.TitleEdit()->setText(QStringLiteral("Distance (m)"));
    // Half the fixture's step of 20, so the same 0 to 100 range gets more labels than were counted
    // above.
    d.LabelSpacingEdit()->setText(QStringLiteral("10"));
    d.TickPositionList()->setCurrentIndex(CSectionAxis::kTicksOutside);
    ASSERT_TRUE(d.OnBnClickedOk());
    CSectionAxis* edited = d.m_pGroup;
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("X Axis"), s.a1), edited);
    EXPECT_EQ(edited->Title, QStringLiteral("Distance (m)"));
    EXPECT_EQ(edited->TickMode, CSectionAxis::kTicksOutside);
    EXPECT_GT(edited->GetAnnoteCount(), ticks);
    EXPECT_EQ(history->GetCount(), records + 1);
    EXPECT_TRUE(s.doc->IsModified());

    history->Undo();
    // Looked up by name again rather than through the earlier pointers, since OK and Undo exchange
    // the group on the page.
    auto* back = dynamic_cast<CSectionAxis*>(s.page->FindGroupInView(QStringLiteral("X Axis"), s.a1));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Title.isEmpty());
    EXPECT_EQ(back->GetAnnoteCount(), ticks);
}

} // namespace section_axis_dialog_tests
