// The array profile curve dialog and the profile curve commands of the main
// frame, on a real database window.
#include <QComboBox>
#include <QListWidget>

#include "database/charts/CChartCtrl.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/pickers/CDlgSelectChannel.h"
#include "database/profile/CDlgChartView.h"
#include "database/profile/CDlgDrawArrayChart.h"
#include "database/profile/ZrProfileCommands.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace drawarraytest {

using Groups = std::vector<std::vector<int>>;

// Keeps the grouping as well as the columns: {{4, 5, 6}, {2}} is an array drawn as one group,
// followed by a single curve.
Groups ChannelsOf(const CDlgChartView* pane)
{
    Groups out;
    for (const ProfileCurveGroup& g : pane->Groups())
        out.push_back(g.channels);
    return out;
}

QStringList Items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// Sample columns: 0 X, 1 Y, 2 Mag, 3 Note, 4..6 EM[1]..EM[3].
class DrawArrayChartTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // Must come first, because the next call dereferences frame, which the base class
        // provides.
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        zr::InstallProfileTools();
    }
    void TearDown() override
    {
        // The tools are registered by command id outside the fixture, so they and the runner are
        // taken out before the base class tears down the windows.
        for (int id : {zr::kCmdDrawProfileCurve, zr::kCmdDrawArrayProfileCurve, zr::kCmdClearAllProfileCurves})
            zr::SetDatabaseTool(id, {});
        zr::ZrModalDialog::SetRunner({});
        DatabaseWindowTest::TearDown();
    }

    CChildFrame* OpenSample(const QString& name = QStringLiteral("a.zdb"))
    {
        CChildFrame* w = Open(MakeDatabase(name));
        // An ASSERT cannot be used in a function that returns a value, so callers assert on the
        // pointer themselves before using it.
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Answers the picker with the elements of `keep` left selected; a
    // negative entry cancels it. Records what the picker was given.
    void AnswerPicker(std::vector<int> keep)
    {
        // keep is copied because the runner outlives this call. The fixture is held by pointer, so
        // the runner must be removed before the fixture goes away.
        zr::ZrModalDialog::SetRunner([this, keep](QDialog& dialog) {
            auto* d = dynamic_cast<CDlgDrawArraySelect*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            // Recorded before the cancel check, so a cancelled picker still reports what it was
            // given.
            pickerLabel = d->ArrayLabel();
            pickerPreset = d->ColumnIndex();
            if (!keep.empty() && keep.front() < 0)
                return int(QDialog::Rejected);
            // Starts from everything selected, whatever the preset was, then takes out what is not
            // kept. With {6, 4} on columns 4 to 6, only 5 is marked and removed, which leaves 4
            // and 6.
            d->OnAddAll();
            QListWidget* list = d->SelectedList();
            list->clearSelection();
            for (int r = 0; r < list->count(); ++r) {
                const int column = list->item(r)->data(Qt::UserRole).toInt();
                list->item(r)->setSelected(std::find(keep.begin(), keep.end(), column) == keep.end());
            }
            d->OnRemove();
            d->OnOK();
            // OnOK refuses an empty selection, so a keep list that matches no element ends without
            // Accepted.
            return d->result();
        });
    }

    QString pickerLabel;
    std::vector<int> pickerPreset;
};

TEST_F(DrawArrayChartTest, LabelsDifferingInCaseAreListedApartButSelectTheSameElements)
{
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    ZrDataBase* db = w->GetDataBase();
    db->SetChannelArrayLabel(2, QStringLiteral("em")); // Mag joins EM under another spelling
    db->SetChannelArrayLabel(3, QStringLiteral("Tag"));
    CDlgDrawArrayChart d(w->GridView());
    // In the order of each spelling's first column, once each.
    EXPECT_EQ(Items(d.ArrayList()), (QStringList{"em", "Tag", "EM"}));
    EXPECT_EQ(d.ArrayList()->currentIndex(), 0);
    EXPECT_EQ(d.ArrayLabel(), QStringLiteral("em"));
    // The list entries are told apart by exact spelling, but the elements are looked up without
    // regard to case. "em" therefore yields Mag (2) together with 4 to 6, and so does "EM" below.
    EXPECT_EQ(d.Elements(), (std::vector<int>{2, 4, 5, 6}));
    d.ArrayList()->setCurrentIndex(1);
    EXPECT_EQ(d.ArrayLabel(), QStringLiteral("Tag"));
    EXPECT_EQ(d.Elements(), (std::vector<int>{3}));
    d.ArrayList()->setCurrentIndex(2);
    EXPECT_EQ(d.ArrayLabel(), QStringLiteral("EM"));
    EXPECT_EQ(d.Elements(), (std::vector<int>{2, 4, 5, 6}));
}

TEST_F(DrawArrayChartTest, PickedElementsLastUntilTheArraySelectionChanges)
{
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    w->GetDataBase()->SetChannelArrayLabel(2, QStringLiteral("Mg"));
    CDlgDrawArrayChart d(w->GridView());
    ASSERT_EQ(Items(d.ArrayList()), (QStringList{"Mg", "EM"}));
    d.ArrayList()->setCurrentIndex(1);

    AnswerPicker({6, 4});
    d.OnChooseElements();
    EXPECT_EQ(pickerLabel, QStringLiteral("EM"));
    EXPECT_EQ(pickerPreset, (std::vector<int>{4, 5, 6})) << "all elements start selected";
    // The answer was given as 6, 4; the elements come back in ascending order.
    EXPECT_EQ(d.Elements(), (std::vector<int>{4, 6}));
    // A cancelled picker changes nothing.
    AnswerPicker({-1});
    d.OnChooseElements();
    // Reopening the picker starts from the previous choice, not from the whole array.
    EXPECT_EQ(pickerPreset, (std::vector<int>{4, 6}));
    EXPECT_EQ(d.Elements(), (std::vector<int>{4, 6}));

    // Choosing an array again brings back all its elements, even the same
    // entry picked once more.
    d.ArrayList()->setCurrentIndex(0);
    d.ArrayList()->setCurrentIndex(1);
    EXPECT_EQ(d.Elements(), (std::vector<int>{4, 5, 6}));
    AnswerPicker({5});
    d.OnChooseElements();
    EXPECT_EQ(d.Elements(), (std::vector<int>{5}));
    // setCurrentIndex(1) would emit nothing here, since 1 is already current. Emitting activated
    // stands for the user picking the same entry again.
    emit d.ArrayList()->activated(1);
    EXPECT_EQ(d.Elements(), (std::vector<int>{4, 5, 6}));

    // What was picked last is what is drawn.
    AnswerPicker({6, 5});
    d.OnChooseElements();
    ASSERT_TRUE(d.OnDraw());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // One group without column 4: the dialog draws the picked elements, not the whole array.
    EXPECT_EQ(ChannelsOf(w->ProfilePane(1)), (Groups{{5, 6}}));
}

TEST_F(DrawArrayChartTest, DrawsIntoTheCurrentPaneOrTheFirstOne)
{
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    w->GetDataBase()->SetChannelArrayLabel(2, QStringLiteral("Mg"));
    CDlgChartView* first = w->ProfilePane(1);
    CDlgChartView* third = w->ProfilePane(3);
    // A pane that never showed curves is unlocked before it is filled.
    first->Chart()->SetZoomLock(1);
    // Both locks start at 1 so that a later 0 can only come from drawing.
    third->Chart()->SetZoomLock(1);
    {
        CDlgDrawArrayChart d(w->GridView()); // "Mg" first
        ASSERT_TRUE(d.OnDraw());
    }
    EXPECT_EQ(ChannelsOf(first), (Groups{{2}}));
    // No pane had been chosen, so the curves went to pane 1, which is now the current one.
    EXPECT_EQ(w->CurrentProfilePane(), first);
    EXPECT_EQ(first->Chart()->GetZoomLock(), 0);
    EXPECT_EQ(w->Splitter()->GetRowIdealHeight(1), CChildFrame::kOpenedProfileHeight);
    // Getting the pane and setting its chart's lock does not count as building it; only the first
    // pane has been drawn into.
    EXPECT_FALSE(third->IsBuilt());

    // Another pane chosen: the next array goes there, as one group.
    w->SetCurrentProfilePane(third);
    {
        CDlgDrawArrayChart d(w->GridView());
        d.ArrayList()->setCurrentIndex(1);
        ASSERT_TRUE(d.OnDraw());
    }
    EXPECT_EQ(ChannelsOf(third), (Groups{{4, 5, 6}}));
    EXPECT_EQ(ChannelsOf(first), (Groups{{2}}));
    // One series for each of the three elements, although they form a single group.
    EXPECT_EQ(third->Chart()->GetSeriesCount(), 3);
    EXPECT_EQ(third->Chart()->GetZoomLock(), 0);

    // A pane that has shown curves keeps its lock; elements it shows
    // already are not added twice.
    third->Chart()->SetZoomLock(1);
    {
        CDlgDrawArrayChart d(w->GridView());
        // A new dialog starts at entry 0, "Mg", so column 2 is added as a second group behind the
        // array.
        ASSERT_TRUE(d.OnDraw());
    }
    EXPECT_EQ(ChannelsOf(third), (Groups{{4, 5, 6}, {2}}));
    // Unlocking belongs to the first drawing only. The pane already held curves this time, so the
    // lock set just above survives.
    EXPECT_EQ(third->Chart()->GetZoomLock(), 1);
    EXPECT_EQ(w->CurrentProfilePane(), third);
}

TEST_F(DrawArrayChartTest, WithoutAnArrayNothingIsDrawn)
{
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    // EM is the sample's only array, so blanking the labels of its three columns leaves the dialog
    // with nothing to list.
    for (int c = 4; c <= 6; ++c)
        w->GetDataBase()->SetChannelArrayLabel(c, QString());
    int pickers = 0;
    zr::ZrModalDialog::SetRunner([&](QDialog&) {
        ++pickers;
        return int(QDialog::Rejected);
    });
    // Created directly and never run modally, so the runner counts only pickers opened from inside
    // it.
    CDlgDrawArrayChart d(w->GridView());
    EXPECT_EQ(d.ArrayList()->count(), 0);
    EXPECT_TRUE(d.Elements().empty());
    d.OnChooseElements();
    EXPECT_EQ(pickers, 0);
    EXPECT_FALSE(d.OnDraw());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("No array selected!")});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Select Array to Draw")});
    EXPECT_NE(d.result(), QDialog::Accepted);
    for (CDlgChartView* pane : w->ProfilePanes())
        EXPECT_FALSE(pane->IsBuilt());
}

TEST_F(DrawArrayChartTest, DrawArrayCommandWantsAnActiveDatabaseWindow)
{
    EXPECT_FALSE(Enabled(zr::kCmdDrawArrayProfileCurve));
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Enabled(zr::kCmdDrawArrayProfileCurve));
    EXPECT_TRUE(Enabled(zr::kCmdClearAllProfileCurves));

    QStringList titles;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        // Noted before the type check, so an unexpected extra dialog would also show up in the
        // comparison of titles.
        titles << dialog.windowTitle();
        auto* d = dynamic_cast<CDlgDrawArrayChart*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        EXPECT_EQ(dialog.parentWidget(), w->GridView());
        d->OnDraw();
        return d->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDrawArrayProfileCurve));
    EXPECT_EQ(titles, QStringList{QStringLiteral("Select Array to Draw")});
    // The sample has just the one array, so the dialog opens on EM and OnDraw needs no selection
    // first.
    EXPECT_EQ(ChannelsOf(w->ProfilePane(1)), (Groups{{4, 5, 6}}));

    // Another kind of window in front: the database window is still open,
    // but the array dialog is not offered.
    Activate(Add(zr::ZrDocKind::Map, Doc(QStringLiteral("m.zmp"))));
    EXPECT_FALSE(Enabled(zr::kCmdDrawArrayProfileCurve));
    EXPECT_TRUE(Enabled(zr::kCmdClearAllProfileCurves));
}

TEST_F(DrawArrayChartTest, ClearAllEmptiesEveryBuiltPaneOfTheActiveWindow)
{
    CChildFrame* a = OpenSample(QStringLiteral("a.zdb"));
    CChildFrame* b = OpenSample(QStringLiteral("b.zdb"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const auto& palette = ZrProfilePalette::Colours();
    // Filled so that the test can tell clearing the active window from clearing every window. The
    // colours checked in the other window below still start at palette[0].
    b->ProfilePane(1)->AddChannelGroup({4, 5, 6});
    a->SetCurrentProfilePane(a->ProfilePane(2));
    a->ProfilePane(2)->AddChannelGroup({4, 5, 6});
    a->SetCurrentProfilePane(a->ProfilePane(4));
    a->ProfilePane(4)->AddChannelCurve(2);
    ASSERT_EQ(a->ProfilePane(2)->Groups().front().colours,
              (std::vector<std::int32_t>{palette[0], palette[1], palette[2]}));

    // The command works on the active window, so the choice between the two is made explicit here.
    frame->ActivateChildFrame(a);
    EXPECT_TRUE(frame->OnCommand(zr::kCmdClearAllProfileCurves));
    for (int row : {2, 4}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(a->ProfilePane(row)->Groups().empty());
        EXPECT_EQ(a->ProfilePane(row)->Chart()->GetSeriesCount(), 0);
        EXPECT_EQ(a->Splitter()->GetRowIdealHeight(row), 0) << "collapsed";
    }
    // Clearing must not create the panes it passes over.
    for (int row : {1, 3, 5})
        EXPECT_FALSE(a->ProfilePane(row)->IsBuilt()) << row << " was never built and stays so";
    EXPECT_EQ(ChannelsOf(b->ProfilePane(1)), (Groups{{4, 5, 6}})) << "another window is left alone";

    // Cleared curves keep their colours taken: new ones take the next.
    a->ProfilePane(2)->AddChannelCurve(2);
    // Checked before front(), which is undefined on an empty list.
    ASSERT_EQ(a->ProfilePane(2)->Groups().size(), 1u);
    // Pane 2 used palette[0] to palette[2] for its three elements before it was cleared, so its
    // next curve gets palette[3]. The curve drawn in pane 4 does not count here; otherwise this
    // would be palette[4].
    EXPECT_EQ(a->ProfilePane(2)->Groups().front().colours, (std::vector<std::int32_t>{palette[3]}));
}

TEST_F(DrawArrayChartTest, DrawProfileCurveCommandDrawsTheChosenColumn)
{
    CChildFrame* w = OpenSample();
    ASSERT_NE(w, nullptr);
    // Shared with the runner by reference: each command below answers with the value set just
    // before it, and a negative one cancels.
    int column = 2;
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        auto* d = dynamic_cast<CDlgSelectChannel*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        if (column < 0)
            return int(QDialog::Rejected);
        // For this sample the position in the combo is used as the column number, so 2 is Mag and
        // 5 is EM[2].
        d->Combo()->setCurrentIndex(column);
        d->OnOK();
        return d->result();
    });
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDrawProfileCurve));
    column = 5; // an element: the whole array
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDrawProfileCurve));
    column = -1;
    // True even though the dialog is cancelled: the return value says the command was handled, not
    // that a curve was drawn.
    EXPECT_TRUE(frame->OnCommand(zr::kCmdDrawProfileCurve));
    // Three commands leave two groups. Column 2 stands alone, 5 was widened to its whole array 4
    // to 6, and the cancelled run added nothing.
    EXPECT_EQ(ChannelsOf(w->ProfilePane(1)), (Groups{{2}, {4, 5, 6}}));
}

} // namespace drawarraytest
