// Creation from survey lines: sections built when they need it, a section
// whose database is not open, a cancel while building.
#include "tests/section/layers/SectionGridTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrLanguage.h"
#include "section/pseudo3d/Pseudo3DCreate.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace zr::pseudo3d;

namespace {

// Sections are locals of the tests, so they are gone before the fixture's `db`, to which they hold
// plain pointers.
class Pseudo3DCreateBuildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // A failed assertion here ends the setup, and the test body is then not run.
        ASSERT_TRUE(dir.isValid());
        QFile f(dir.filePath("t.tbl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Red Green Blue\n255 0 0\n0 255 0\n0 0 255\n");
        // `f` would otherwise stay open until the end of the setup; closing it puts the colours on
        // disk for the first reader.
        f.close();
        settings.templatePath = dir.filePath("t.tbl");
        page.SetPageRect(zr::model::D2DBox(0.0, 30.0, 0.0, 20.0));
        std::vector<secgridtest::Row> rows;
        for (int i = 0; i < 6; ++i)
            rows.push_back({1000.0 + 10.0 * i, 500.0, 100.0, {-5.0, -15.0, -30.0}, {10.0 + i, 50.0, 200.0 - i}});
        db = secgridtest::MakeLineDatabase(rows, 3, columns);
    }

    // Returns a section with its columns chosen but nothing computed, each call a separate one, so
    // a test can spoil one and keep another usable.
    std::unique_ptr<Pseudo3DBase> CdiOfLine()
    {
        auto s = std::make_unique<Pseudo3D_CDI>();
        s->Database = db.get();
        s->DBPath = QStringLiteral("lines.zdb");
        s->Lines = {0};
        s->XIndex = columns.x;
        s->YIndex = columns.y;
        s->LineType = 1;
        s->DepthList = columns.depth;
        s->ColorList = columns.value;
        return s;
    }

    QTemporaryDir dir;
    zr::model::ZrSecBasemap page;
    Pseudo3DMapSettings settings;
    secgridtest::Columns columns;
    std::unique_ptr<ZrDataBase> db;
};

} // namespace

TEST_F(Pseudo3DCreateBuildTest, UnbuiltSectionIsBuiltAndPlacedUnderItsLineName)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(CdiOfLine());
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    ASSERT_TRUE(r.Ok()) << r.message.toStdString();
    EXPECT_EQ(sections[0]->Built, 1);
    // The name is put together from the database's own line name, so the test does not depend on
    // how the support code names its line.
    const QString name = QStringLiteral("Pseudo3D_") + db->GetLineFullName(0);
    zr::model::CBaseGroup* g = page.FindGroupInView(name, r.mapViewId);
    ASSERT_NE(g, nullptr) << name.toStdString();
    EXPECT_EQ(g->GetPolygonCount(), static_cast<int>(sections[0]->Cells.size()));
    // Equal counts would also hold for a section without cells, so this rules out zero on both
    // sides.
    EXPECT_GT(g->GetPolygonCount(), 0);
}

// The first section can be built and the second cannot; one failure is enough to keep both off the
// page.
TEST_F(Pseudo3DCreateBuildTest, SectionWhoseDatabaseIsNotOpenIsNamedAndNothingIsPlaced)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(CdiOfLine());
    auto closed = CdiOfLine();
    // Without the pointer the section depends on its path, and no open database answers to that
    // one.
    closed->Database = nullptr;
    closed->DBPath = dir.filePath("closed.zdb");
    sections.push_back(std::move(closed));
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    EXPECT_EQ(r.status, Pseudo3DCreateStatus::BuildFailed);
    ASSERT_EQ(r.failures.size(), 1);
    EXPECT_TRUE(r.message.contains(QStringLiteral("closed.zdb"))) << r.message.toStdString();
    EXPECT_EQ(page.GetViewCount(), 0);
    // A refused creation must not leave an empty undo step behind either.
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
}

TEST_F(Pseudo3DCreateBuildTest, BuiltSectionIsNotReadAgainAndCancelMarksTheSectionUnbuilt)
{
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(CdiOfLine());
    int calls = 0;
    ASSERT_TRUE(ComputePseudo3DSections(sections, settings, [&calls](qint64, qint64) {
                    ++calls;
                    return true;
                }).Ok());
    // Shows that the first computation really worked through the data, so the silent second one
    // means something.
    EXPECT_GT(calls, 0);
    // Built with these settings: nothing to read (the database may even be gone).
    sections[0]->Database = nullptr;
    sections[0]->DBPath = dir.filePath("gone.zdb");
    EXPECT_TRUE(ComputePseudo3DSections(sections, settings).Ok());
    // Another vertical logarithm needs a build, which is cancelled.
    sections[0]->Database = db.get();
    settings.build.ZLog = 1;
    const Pseudo3DCreateResult r =
        ComputePseudo3DSections(sections, settings, [](qint64, qint64) { return false; });
    EXPECT_EQ(r.status, Pseudo3DCreateStatus::Cancelled);
    // The section was marked built before this call, so the interrupted rebuild must take the mark
    // away rather than leave cells that no longer fit the settings.
    EXPECT_EQ(sections[0]->Built, 0);
}

// The template is checked first, so a bad one costs no reading of survey data: the section is
// perfectly buildable, yet stays unbuilt.
TEST_F(Pseudo3DCreateBuildTest, TemplateWithoutColoursStopsBeforeAnyLineIsRead)
{
    QFile f(dir.filePath("none.tbl"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A header line with no colour rows after it.
    f.write("Red Green Blue\n");
    f.close();
    settings.templatePath = dir.filePath("none.tbl");
    std::vector<std::unique_ptr<Pseudo3DBase>> sections;
    sections.push_back(CdiOfLine());
    const Pseudo3DCreateResult r = CreatePseudo3DMap(page, sections, settings);
    EXPECT_EQ(r.status, Pseudo3DCreateStatus::NoTemplate);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("The color template has no colors!")));
    EXPECT_EQ(sections[0]->Built, 0);
    EXPECT_TRUE(sections[0]->Cells.empty());
    EXPECT_EQ(page.GetViewCount(), 0);
}
