// The survey's plan map: laid out as the new-map wizard lays out a map by
// X/Y on "Portrait A4" at the proposed scale, the lines, a symbol at every
// station and the posted total field on it, and the built sample project
// listing it under its maps.
#include "tools/ZrSampleSurvey.h"
#include "tools/ZrSampleSurveyMap.h"

#include "app/project/ZrProjectFile.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrLine.h"
#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"
#include "map/items/CSoundingProfilePlot.h"
#include "map/items/MapItemTypes.h"
#include "map/model/MapHelpers.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace sample_survey_map_tests {

using zr::CMapDoc;
using zr::model::ZrBasemap;

// Gives each test its own freshly written survey and an unused path for the map, so that no test
// sees another's files.
class SampleSurveyMap : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on the survey
    // being there. The item types are registered before any test opens a map.
    void SetUp() override
    {
        zr::items::RegisterMapItemGroupTypes();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(userTables.isValid());
        // The shipped tables, not a user's copies.
        zr::model::SetMapProgramFolder(QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../map/model/data"))));
        // A new, empty directory stands in for the user's folder, so tables on the developer's
        // machine cannot change the layout.
        zr::model::SetMapUserFolder(userTables.path());
        survey = dir.filePath(QStringLiteral("MagSurvey.zdb"));
        mapPath = dir.filePath(QStringLiteral("Survey.map"));
        QString error;
        ASSERT_TRUE(zr::WriteSampleSurvey(survey, error)) << error.toStdString();
    }
    // Both folders are set through free functions and would outlast the fixture. They are cleared
    // here because the temporary directory behind the user folder is deleted with the members,
    // right after this.
    void TearDown() override
    {
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
    }

    QTemporaryDir dir;
    QTemporaryDir userTables;
    QString survey;
    // SetUp only names this file and does not create it; the test for missing input relies on
    // that.
    QString mapPath;
};

// The survey is opened next to the map, so names, projection and counts are compared with the
// database itself and not with constants repeated here.
TEST_F(SampleSurveyMap, OpensLaidOutLikeANewMapByXYWithTheSurveyDrawn)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurveyMap(survey, mapPath, error)) << error.toStdString();

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(survey));
    CMapDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(mapPath)) << doc.LastError().toStdString();
    ZrBasemap* page = doc.GetBasemap();
    ASSERT_NE(page, nullptr);

    // The survey's range: 10 km by 1.9 km from (500000, 3500000).
    const zr::model::D2DBox range = *page->GetDataRange();
    EXPECT_NEAR(range.xmin, 500000.0, 1e-6);
    EXPECT_NEAR(range.xmax, 509995.0, 1.0);
    EXPECT_NEAR(range.ymin, 3500000.0, 2.0);
    EXPECT_NEAR(range.ymax, 3501900.0, 2.0);
    ASSERT_NE(page->GetTemplate(), nullptr);
    EXPECT_EQ(page->GetTemplate()->name, QStringLiteral("Portrait A4"));
    // The proposed scale as the page shows and reads it back: hundredths.
    const zr::model::PaperTemplateTable templates;
    // The expected scale is worked out from the range the page itself reports, so this checks the
    // choice of scale separately from the range limits above.
    const double proposed =
        zr::model::CalcScaleForTemplate(range, *templates.FindTemplate(QStringLiteral("Portrait A4")), 1.0);
    ASSERT_GT(proposed, 0.0);
    // Rounding to hundredths moves a value by at most 0.005, as 1234.567 becomes 1234.57; the 1e-9
    // covers floating-point error.
    EXPECT_NEAR(page->GetScaleDenominator(), proposed, 0.005 + 1e-9);
    // Metres on the ground per centimetre of paper: a scale of 1:50000 gives 500.
    EXPECT_DOUBLE_EQ(page->GetScaleX(), page->GetScaleDenominator() / 100.0);
    EXPECT_EQ(page->GetUnitName(), QStringLiteral("m"));
    EXPECT_EQ(page->GetCoordinateSystemName(), db.GetProjName());
    EXPECT_EQ(page->GetProj4String(), db.GetProjParam());

    // One path per line, and the total field posted along every other line.
    auto* lines = dynamic_cast<zr::items::CLinePathPlot*>(page->FindGroup(QStringLiteral("Line_MagSurvey")));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetCurveCount(), db.GetLineCount());
    const zr::model::CBaseGroup* stations = page->FindGroup(QStringLiteral("Point Position Symbol_MagSurvey_Mag"));
    ASSERT_NE(stations, nullptr);
    // Every reading with a position and a total field.
    std::int64_t readings = 0;
    const int mag = db.GetChannelIndex(QStringLiteral("Mag"));
    for (int e = 0; e < db.GetLineCount(); ++e) {
        ZrLine* line = db.GetLine(e);
        const std::vector<double> xs = line->GetChannel(db.GetXIndex())->GetChannelValues();
        const std::vector<double> ys = line->GetChannel(db.GetYIndex())->GetChannelValues();
        const std::vector<double> ms = line->GetChannel(mag)->GetChannelValues();
        // A reading counts only if x, y and the field are all below the null value in magnitude.
        // The loop ends with the shortest channel, and each true condition adds one.
        for (size_t i = 0; i < xs.size() && i < ys.size() && i < ms.size(); ++i)
            readings += std::abs(xs[i]) < ZR_NULL_VALUE && std::abs(ys[i]) < ZR_NULL_VALUE
                        && std::abs(ms[i]) < ZR_NULL_VALUE;
    }
    // Without this, an empty survey and an empty symbol group would agree at zero and the next
    // check would pass.
    ASSERT_GT(readings, 0);
    EXPECT_EQ(stations->GetPointCount(), readings);
    auto* values = dynamic_cast<zr::items::CPosting*>(page->FindGroup(QStringLiteral("Label_MagSurvey_Mag")));
    ASSERT_NE(values, nullptr);
    // Posting starts with the first line, so an odd count rounds up: 21 lines would post 11. With
    // 20 labels on each posted line, 20 lines give 10 * 20 = 200.
    EXPECT_EQ(values->GetAnnoteCount(), (db.GetLineCount() + 1) / 2 * 20);
}

TEST_F(SampleSurveyMap, AMissingTemplateOrSurveyWritesNothing)
{
    QString error;
    EXPECT_FALSE(zr::WriteSampleSurveyMap(dir.filePath(QStringLiteral("none.zdb")), mapPath, error));
    EXPECT_FALSE(error.isEmpty());
    ZrBasemap page;
    // The range is a valid one, which leaves the unknown template as the reason to fail. The error
    // string still holds the previous call's message, so finding the template's name shows that it
    // was replaced.
    EXPECT_FALSE(zr::LayOutSurveyPage(page, zr::model::D2DBox(0, 100, 0, 100), QStringLiteral("No Such"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("No Such"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(mapPath));
}

// The sample's "Sensor" array: ten curves along every fourth line, coloured
// from blue to red, with its scale bar and legend below the map.
TEST_F(SampleSurveyMap, TheSensorArrayIsDrawnWithItsScaleBarAndLegend)
{
    QString error;
    ASSERT_TRUE(zr::WriteSampleSurveyMap(survey, mapPath, error)) << error.toStdString();
    CMapDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(mapPath)) << doc.LastError().toStdString();
    ZrBasemap* page = doc.GetBasemap();
    auto* curves = dynamic_cast<zr::items::CSoundingProfilePlot*>(page->FindGroup(QStringLiteral("Array Profile")));
    ASSERT_NE(curves, nullptr);
    // Ten curves on each of five lines: every fourth of the 20, counted from the first, is 0, 4,
    // 8, 12 and 16.
    EXPECT_EQ(curves->GetCurveCount(), 10 * 5);
    ASSERT_EQ(curves->Colors.size(), 10u);
    // Blue is in the high byte and red in the low one, so 0xC00000 is the blue end and 0x0000E0
    // the red end.
    EXPECT_EQ(curves->Colors.front(), 0xC00000);
    EXPECT_EQ(curves->Colors.back(), 0x0000E0);
    const zr::model::CBaseGroup* bar = page->FindGroup(QStringLiteral("Array Profile_Scale Bar"));
    const zr::model::CBaseGroup* legend = page->FindGroup(QStringLiteral("Array Profile_Legend"));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(bar->GetAnnoteCount(), 4);
    // One filled box for each of the ten curve colours.
    EXPECT_EQ(legend->GetPolygonCount(), 10);
}

// The samples the build writes: Survey.map opens and the project lists it.
TEST(SampleSurveyMapBuilt, TheSampleProjectListsTheSurveyMap)
{
    const QString folder = QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../samples")));
    const QString project = folder + QStringLiteral("/Sample.zr");
    const QString map = folder + QStringLiteral("/Survey.map");
    // Either file missing skips the test instead of failing it, since the samples come from a
    // separate build step.
    if (!QFileInfo::exists(project) || !QFileInfo::exists(map))
        GTEST_SKIP() << "the samples are not built";
    // This test does not use the fixture, so it has to register the item types itself before
    // opening the map.
    zr::items::RegisterMapItemGroupTypes();
    zr::ZrProjectReadResult read;
    QString error;
    ASSERT_TRUE(zr::ZrProjectFile::Load(project, folder + u'/', {}, read, error)) << error.toStdString();
    bool listed = false;
    // Once true, the flag stays true whatever entries follow. Comparing QFileInfo objects matches
    // the file's location, so a differently spelled path to the same map still counts.
    for (const ZrFileParam& e : read.entries)
        listed = listed || (e.type == 3 && QFileInfo(e.value) == QFileInfo(map) && e.status == 0);
    EXPECT_TRUE(listed);
    CMapDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(map)) << doc.LastError().toStdString();
    EXPECT_NE(doc.GetBasemap()->FindGroup(QStringLiteral("Line_MagSurvey")), nullptr);
}

} // namespace sample_survey_map_tests
