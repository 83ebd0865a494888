// "Select Calculation Point" driven without exec(): what the two lists
// offer for a preset choice, the moves between them, the labelling channel
// and what OK gives back.
#include "section/electrical/CDlgPointSelect.h"

#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QListWidgetItem>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

using zr::section::CDlgPointSelect;

namespace {

// Opens the picker on a filled database, sets its public inputs before OnInitDialog, then drives
// the move, channel and OK handlers directly. Each list row carries two things: the text the user
// sees, read by Texts, and the sounding index in Qt::UserRole, read by Points. The tests compare
// both, because a labelling channel changes the text and must leave the index alone.
// m_arrPointIndex is the preset on the way in and the result once OK succeeds.
class PointSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        ASSERT_TRUE(dir.isValid());
        data.Make(dir.path(), db);
    }

    // Position 0 is the "Fiducial Points" entry, so a channel c is passed as c + 1.
    std::unique_ptr<CDlgPointSelect> Open(std::vector<int> preset, int channelPosition = 0, int line = 0)
    {
        auto d = std::make_unique<CDlgPointSelect>(&db);
        d->m_arrPointIndex = std::move(preset);
        d->m_nFiducialChannel = channelPosition;
        d->m_nLineIndex = line;
        d->OnInitDialog();
        return d;
    }

    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts << list->item(row)->text();
        return texts;
    }

    static std::vector<int> Points(const QListWidget* list)
    {
        std::vector<int> points;
        for (int row = 0; row < list->count(); ++row)
            points.push_back(list->item(row)->data(Qt::UserRole).toInt());
        return points;
    }

    // Replaces the selection. The rows must exist: item gives null for one that does not.
    static void Highlight(QListWidget* list, std::initializer_list<int> rows)
    {
        list->clearSelection();
        for (int row : rows)
            list->item(row)->setSelected(true);
    }

    // Declared first so that it is destroyed last: the folder is removed only after db and data
    // are gone.
    QTemporaryDir dir;
    decaytest::DecayDatabaseFixture data;
    ZrDataBase db;
    zr::ZrScriptedUi scripted;
};

} // namespace

TEST_F(PointSelectTest, APresetChoiceIsSplitOverTheListsAndOkSortsIt)
{
    auto d = Open({4, 1});
    EXPECT_EQ(d->m_cmbFiducialChannel->count(), 1 + db.GetLine(0)->GetChannelCount());
    EXPECT_EQ(d->m_cmbFiducialChannel->currentText(), "Fiducial Points");
    EXPECT_EQ(d->m_cmbFiducialChannel->itemText(3), "Station");
    EXPECT_EQ(Texts(d->m_lstNotCalculate), (QStringList{"0", "2", "3", "5"}));
    EXPECT_EQ(Points(d->m_lstNotCalculate), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(Texts(d->m_lstCalculate), (QStringList{"4", "1"}));
    EXPECT_EQ(Points(d->m_lstCalculate), (std::vector<int>{4, 1}));
    // The list keeps the preset's order 4, 1; only the result is sorted.
    ASSERT_TRUE(d->OnBnClickedOk());
    EXPECT_EQ(d->m_arrPointIndex, (std::vector<int>{1, 4}));
}

TEST_F(PointSelectTest, MovesTakeTheHighlightedItemsInOrderToTheEndOfTheOtherList)
{
    auto d = Open({4, 1});
    // Nothing highlighted: nothing moves.
    d->m_lstNotCalculate->clearSelection();
    d->OnMoveRight();
    EXPECT_EQ(Points(d->m_lstCalculate), (std::vector<int>{4, 1}));
    Highlight(d->m_lstNotCalculate, {3, 0}); // soundings 5 and 0
    d->OnMoveRight();
    EXPECT_EQ(Points(d->m_lstNotCalculate), (std::vector<int>{2, 3}));
    // Rows move in list order, not in the order they were highlighted: 0 comes before 5.
    EXPECT_EQ(Points(d->m_lstCalculate), (std::vector<int>{4, 1, 0, 5}));
    // Row 0 on the right is sounding 4, which goes to the end of the left list.
    Highlight(d->m_lstCalculate, {0});
    d->OnMoveLeft();
    EXPECT_EQ(Points(d->m_lstNotCalculate), (std::vector<int>{2, 3, 4}));
    d->OnMoveAllRight();
    EXPECT_EQ(d->m_lstNotCalculate->count(), 0);
    ASSERT_TRUE(d->OnBnClickedOk());
    EXPECT_EQ(d->m_arrPointIndex, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // OK sorted m_arrPointIndex but not the list, so moving everything back still gives 1, 0, 5,
    // then 2, 3, 4.
    d->OnMoveAllLeft();
    EXPECT_EQ(Points(d->m_lstNotCalculate), (std::vector<int>{1, 0, 5, 2, 3, 4}));
}

TEST_F(PointSelectTest, ALabellingChannelRestoresThePresetWithItsValues)
{
    auto d = Open({4, 1});
    d->OnMoveAllRight();
    d->m_cmbFiducialChannel->setCurrentIndex(1 + decaytest::kStationColumn);
    d->OnSelchangeFiducialChannel();
    // The moves are gone; sounding 2 has no station.
    const ZrChannel* station = db.GetLine(0)->GetChannel(decaytest::kStationColumn);
    // Labels are compared with the channel's own text for the sounding; the gap at sounding 2
    // shows as "*".
    auto shown = [station](int i) { return station->GetData(i, true); };
    EXPECT_TRUE(shown(0).startsWith("100"));
    EXPECT_EQ(Texts(d->m_lstNotCalculate), (QStringList{shown(0), "*", shown(3), shown(5)}));
    EXPECT_EQ(Points(d->m_lstNotCalculate), (std::vector<int>{0, 2, 3, 5}));
    EXPECT_EQ(Texts(d->m_lstCalculate), (QStringList{shown(4), shown(1)}));
    // The caller's naming channel opens the picker labelled by it.
    auto named = Open({}, 1 + decaytest::kStationColumn);
    EXPECT_EQ(named->m_cmbFiducialChannel->currentText(), "Station");
    EXPECT_EQ(named->m_lstNotCalculate->item(0)->text(), shown(0));
}

TEST_F(PointSelectTest, OkWithNothingToCalculateKeepsTheDialogOpenAndThePreset)
{
    struct Case {
        const char* what;
        std::vector<int> preset;
        int line;
    };
    for (const Case& c : {Case{"all moved back", {3}, 0}, Case{"no such line", {3}, 7}, Case{"no line", {3}, -1}}) {
        SCOPED_TRACE(c.what);
        // Cleared on each pass, so value(0) belongs to this case.
        zr::ZrUiScript::ClearRecords();
        auto d = Open(c.preset, 0, c.line);
        d->OnMoveAllLeft();
        EXPECT_FALSE(d->OnBnClickedOk());
        // accept is tried as well as the OK handler, so neither path may close the dialog while
        // nothing is chosen.
        d->accept();
        EXPECT_NE(d->result(), QDialog::Accepted);
        EXPECT_EQ(d->m_arrPointIndex, c.preset);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(0), "Please select at least one column of data!");
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions().value(0), "Select Column");
    }
}

TEST_F(PointSelectTest, APresetSoundingTheLineNoLongerHasIsNotOffered)
{
    // The line has soundings 0 to 5, so 9 and -1 are dropped on opening and do not return in the
    // result of OK.
    auto d = Open({9, 2, -1});
    EXPECT_EQ(Points(d->m_lstCalculate), (std::vector<int>{2}));
    EXPECT_EQ(d->m_lstNotCalculate->count(), decaytest::kSoundings - 1);
    ASSERT_TRUE(d->OnBnClickedOk());
    EXPECT_EQ(d->m_arrPointIndex, (std::vector<int>{2}));
}
