// A column of the selected lines walked whole: kept with the database so the
// next walk reads nothing, and never handed out once the database changed.
#include "map/items/SurveyColumns.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

using zr::items::SelectedColumnWalk;

// Three lines of 4, 0 and 3 points of "Mag" (column 1); line 2 holds
// nothing in its first point.
std::unique_ptr<ZrDataBase> MakeSurvey()
{
    auto db = std::make_unique<ZrDataBase>();
    db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    db->AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    const std::vector<std::vector<double>> mags = {{1, 2, 3, 4}, {}, {ZR_NULL_VALUE, 6, 7}};
    for (size_t l = 0; l < mags.size(); ++l) {
        const int index = db->AddLine(int(mags[l].size()), QStringLiteral("Line"), QString::number(10 + l));
        ZrChannel* mag = db->GetLine(index)->GetChannel(1);
        if (!mags[l].empty())
            mag->SetChannelData(mags[l].data(), int(mags[l].size()));
        db->SelectLine(index, true);
    }
    return db;
}

std::vector<std::vector<double>> Walk(ZrDataBase& db, int channel = 1)
{
    std::vector<std::vector<double>> lines;
    EXPECT_TRUE(SelectedColumnWalk::Walk(db, channel, [&lines](std::span<const double> values) {
        lines.emplace_back(values.begin(), values.end());
    }));
    return lines;
}

TEST(SelectedColumnWalk, KeptValuesServeTheNextWalkUntilTheDatabaseChanges)
{
    auto db = MakeSurvey();
    const std::vector<std::vector<double>> first = Walk(*db);
    ASSERT_EQ(first.size(), 2u); // the line without points is left out
    EXPECT_EQ(first[0], (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(first[1], (std::vector<double>{ZR_NULL_VALUE, 6, 7}));

    std::shared_ptr<const void> holder;
    zr::items::ValueExtent extent;
    const std::span<const double> kept = SelectedColumnWalk::Kept(*db, 1, holder, &extent);
    EXPECT_EQ(std::vector<double>(kept.begin(), kept.end()), (std::vector<double>{1, 2, 3, 4, ZR_NULL_VALUE, 6, 7}));
    // The extent leaves the missing value out.
    EXPECT_TRUE(extent.any);
    EXPECT_EQ(extent.minimum, 1);
    EXPECT_EQ(extent.maximum, 7);
    EXPECT_EQ(Walk(*db), first);
    // Another column is not what was kept.
    EXPECT_TRUE(SelectedColumnWalk::Kept(*db, 0, holder).empty());

    // One changed value: the next walk reads it.
    db->GetLine(2)->GetChannel(1)->SetValue(1, 60);
    EXPECT_TRUE(SelectedColumnWalk::Kept(*db, 1, holder).empty());
    EXPECT_EQ(Walk(*db)[1], (std::vector<double>{ZR_NULL_VALUE, 60, 7}));

    // Another selection walks other lines.
    db->SelectLine(0, false);
    const auto selected = Walk(*db);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], (std::vector<double>{ZR_NULL_VALUE, 60, 7}));
}

TEST(SelectedColumnWalk, UndoneChangesAreNotServedFromWhatWasKept)
{
    auto db = MakeSurvey();
    Walk(*db);
    db->SetCheckpoint();
    db->GetLine(0)->GetChannel(1)->SetValue(0, 100);
    EXPECT_EQ(Walk(*db)[0], (std::vector<double>{100, 2, 3, 4}));
    db->ResumeDB();
    EXPECT_EQ(Walk(*db)[0], (std::vector<double>{1, 2, 3, 4}));
}

TEST(SelectedColumnWalk, ACancelledWalkKeepsNothingAndStepsEveryLine)
{
    auto db = MakeSurvey();
    std::vector<std::pair<int, int>> steps;
    int handed = 0;
    EXPECT_FALSE(SelectedColumnWalk::Walk(
        *db, 1, [&handed](std::span<const double>) { ++handed; },
        [&steps](int line, int lines) {
            steps.emplace_back(line, lines);
            return line < 2;
        }));
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    std::shared_ptr<const void> holder;
    EXPECT_TRUE(SelectedColumnWalk::Kept(*db, 1, holder).empty());

    // A whole walk asks for every line too, from memory as from the file.
    for (int run = 0; run < 2; ++run) {
        steps.clear();
        EXPECT_TRUE(SelectedColumnWalk::Walk(*db, 1, [](std::span<const double>) {}, [&steps](int line, int lines) {
            steps.emplace_back(line, lines);
            return true;
        }));
        EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    }
    // A column no line has walks nothing.
    EXPECT_TRUE(Walk(*db, 7).empty());
    EXPECT_TRUE(Walk(*db, -1).empty());
}

} // namespace
