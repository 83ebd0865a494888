// "Voxel Interpolation" driven without exec(): the proposed ranges, the grid
// arithmetic, the array lists, the remembered inputs, and runs into a 3-D
// scene that replace files and layers only when complete.
#include "scene3d/voxel/dialogs/CDlgVoxelInterpolation.h"

#include "database/tools/frame/CDlgProgressVastel.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kVoxelNull;
using zrtooltest::N;

// Drives the interpolation dialog's members directly on a small line database in the scratch
// folder and checks the field texts, messages, stored settings, voxel files and scene layers that
// result. A test builds the database first, then calls Open, because the dialog works on the
// fixture's database; ChooseColumns then fills in the ranges a run needs. The target finder hands
// out the fixture's scene and counts its calls, so a count of 0 shows that a run ended before it
// looked for a scene. The run fixture derived from this one adds a dialog ready for OnRun.
class VoxelInterpolationTest : public voxeldlg_test::VoxelDialogTest {
protected:
    // Columns X Y Z P, then two 3-element arrays: d0..d2 "Depth" and r0..r2
    // "res" (r3 "RES" makes the property array one longer when `longer`).
    void MakeDatabase(const std::vector<zrtooltest::LineData>& lines, bool longer = false)
    {
        // A new file each time: a database is never rebuilt over another.
        path = dir.File(QStringLiteral("soundings%1.zdb").arg(++databases));
        // The order fixes the column numbers used below: 0 to 3 are the single columns, 4 to 6 the
        // depths, 7 to 9 the property array and 10 its optional extra element.
        QStringList names = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"), QStringLiteral("P"),
                             QStringLiteral("d0"), QStringLiteral("d1"), QStringLiteral("d2"),
                             QStringLiteral("r0"), QStringLiteral("r1"), QStringLiteral("r2")};
        if (longer)
            names << QStringLiteral("r3");
        std::vector<zrtooltest::LineData> filled = lines;
        // Callers give only the leading columns; the others are filled with 1.0 to the row count
        // of the first column, so a line needs at least that one. Four columns of 2 rows get six
        // more of 2 rows, or seven when `longer`.
        for (auto& line : filled)
            while (line.size() < size_t(names.size()))
                line.push_back(std::vector<double>(line[0].size(), 1.0));
        zrtooltest::Build(path, names, filled);
        db = std::make_unique<ZrDataBase>();
        ASSERT_TRUE(db->ReadFile(path));
        for (int c = 4; c < 7; ++c)
            db->SetChannelArrayLabel(c, QStringLiteral("Depth"));
        // Labels are matched without regard to case, so RES in column 10 joins the res columns.
        // The array then has four elements against three depths, which the refusal test relies on.
        for (int c = 7; c < names.size(); ++c)
            db->SetChannelArrayLabel(c, c == 10 ? QStringLiteral("RES") : QStringLiteral("res"));
    }

    // A lattice of soundings: 5 x 5 stations 100 m apart, Z -10 .. -40 by
    // row, P = x / 100.
    void MakeLattice()
    {
        std::vector<zrtooltest::LineData> lines;
        for (int l = 0; l < 5; ++l) {
            zrtooltest::LineData line(4);
            for (int s = 0; s < 5; ++s)
                for (int d = 0; d < 4; ++d) {
                    line[0].push_back(1000 + 100 * s);
                    line[1].push_back(5000 + 100 * l);
                    line[2].push_back(-10.0 * (d + 1));
                    // The property is 10 s + d: 0 in the first row of the first station, 10 * 4 +
                    // 3 = 43 in the last row of the last.
                    line[3].push_back(10.0 * s + d);
                }
            lines.push_back(line);
        }
        MakeDatabase(lines);
    }

    // Builds a dialog that is not shown. The database goes in before OnInitDialog, which fills the
    // column lists from it and restores earlier inputs, so column indexes or settings that a test
    // wants picked up must be set before this call.
    std::unique_ptr<CDlgVoxelInterpolation> Open()
    {
        auto d = std::make_unique<CDlgVoxelInterpolation>();
        d->SetDatabase(db.get());
        d->SetDefaultColorTable(dir.File(QStringLiteral("rgb.tbl")));
        // Hands out the fixture's own scene and records the request. The lambda keeps `this`, so
        // the dialog must not call it after the fixture is gone.
        d->SetTargetFinder([this](bool newMap) {
            ++targetAsks;
            lastNewMap = newMap;
            zr::scene3d::voxel::Voxel3DTarget t;
            t.scene = &scene;
            return t;
        });
        d->OnInitDialog();
        return d;
    }

    // Chooses the four single columns and proposes the ranges.
    static void ChooseColumns(CDlgVoxelInterpolation& d)
    {
        // With array data off, the lists hold the columns in database order, so list index and
        // column number agree. OnStatistics comes last because it reads the choices made here.
        d.m_xColumn->setCurrentIndex(0);
        d.m_yColumn->setCurrentIndex(1);
        d.m_zColumn->setCurrentIndex(2);
        d.m_propertyColumn->setCurrentIndex(3);
        d.OnStatistics();
    }

    QString path;
    int databases = 0;
    std::unique_ptr<ZrDataBase> db;
    int targetAsks = 0;
    bool lastNewMap = false;
};

TEST_F(VoxelInterpolationTest, OpensWithoutSelectionUntilColumnsAreChosen)
{
    MakeLattice();
    auto d = Open();
    EXPECT_EQ(d->m_xColumn->count(), 10);
    EXPECT_EQ(d->m_xColumn->currentIndex(), -1);
    EXPECT_EQ(d->m_yColumn->currentIndex(), -1);
    EXPECT_EQ(d->m_zColumn->currentIndex(), -1);
    for (int a = 0; a < 3; ++a)
        EXPECT_TRUE(d->m_min[size_t(a)]->text().isEmpty());
    // Index 3 is the property, after the three axes. A base can be edited only while its logarithm
    // is ticked, and none is yet.
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(d->m_base[size_t(a)]->text(), QStringLiteral("10"));
        EXPECT_FALSE(d->m_base[size_t(a)]->isEnabled());
    }
    EXPECT_EQ(d->m_method->currentText(), QStringLiteral("Inverse-Distance"));
    EXPECT_EQ(d->OutputFolder(), Folder());

    ChooseColumns(*d);
    EXPECT_EQ(d->m_min[0]->text(), QStringLiteral("1000"));
    EXPECT_EQ(d->m_max[0]->text(), QStringLiteral("1400"));
    EXPECT_EQ(d->m_count[0]->text(), QStringLiteral("10"));
    // The proposal is ten cells per axis, so the spacing is the extent over the count: (1400 -
    // 1000) / 10 = 40 for X and (-10 + 40) / 10 = 3 for Z.
    EXPECT_EQ(d->m_spacing[0]->text(), QStringLiteral("40"));
    EXPECT_EQ(d->m_min[2]->text(), QStringLiteral("-40"));
    EXPECT_EQ(d->m_max[2]->text(), QStringLiteral("-10"));
    EXPECT_EQ(d->m_spacing[2]->text(), QStringLiteral("3"));
    EXPECT_EQ(d->m_propertyMin->text(), QStringLiteral("0"));
    EXPECT_EQ(d->m_propertyMax->text(), QStringLiteral("43"));
}

TEST_F(VoxelInterpolationTest, TheDatabasesCurrentXAndYArePreselected)
{
    MakeLattice();
    db->SetXIndex(0);
    db->SetYIndex(1);
    auto d = Open();
    EXPECT_EQ(d->m_xColumn->currentIndex(), 0);
    EXPECT_EQ(d->m_yColumn->currentIndex(), 1);
}

TEST_F(VoxelInterpolationTest, StatisticsSkipNullsAsThePointOrTheValueDemands)
{
    // Point 1: null X drops the whole point (its Z -999 and P 999 too);
    // point 2: null Z drops only Z; point 3: null P only P.
    MakeDatabase({{{10, N, 30, 40}, {1, 2, 3, 4}, {-5, -999, N, -7}, {5, 999, 6, N}}});
    const std::vector<int> z = {2};
    const std::vector<int> p = {3};
    zr::scene3d::voxel::VoxelDataChoice choice;
    choice.xColumn = 0;
    choice.yColumn = 1;
    choice.zColumns = z;
    choice.propertyColumns = p;
    const zr::scene3d::voxel::VoxelDataRanges r = zr::scene3d::voxel::GatherVoxelDataRanges(*db, choice);
    // Points 0, 2 and 3 remain for X and Y: 10, 30, 40 and 1, 3, 4. Z keeps -5 and -7 and the
    // property 5 and 6, because a null in either leaves the point's other values in.
    EXPECT_EQ(r.min[0], 10);
    EXPECT_EQ(r.max[0], 40);
    EXPECT_EQ(r.min[1], 1);
    EXPECT_EQ(r.max[1], 4);
    EXPECT_EQ(r.min[2], -7);
    EXPECT_EQ(r.max[2], -5);
    EXPECT_EQ(r.min[3], 5);
    EXPECT_EQ(r.max[3], 6);

    // Logarithms: X as log10(x + 1), the property as log10(p); a property
    // the logarithm rejects (<= 0) is left out alone.
    MakeDatabase({{{9, 99}, {0, 0}, {-1, -2}, {-3, 100}}});
    // X gives log10(9 + 1) = 1 and log10(99 + 1) = 2. The first point's property -3 has no
    // logarithm, yet its X still sets the minimum; the property range is then the single value
    // log10(100) = 2.
    choice.log = {true, false, false, true};
    const zr::scene3d::voxel::VoxelDataRanges l = zr::scene3d::voxel::GatherVoxelDataRanges(*db, choice);
    EXPECT_DOUBLE_EQ(l.min[0], 1);
    EXPECT_DOUBLE_EQ(l.max[0], 2);
    EXPECT_DOUBLE_EQ(l.min[3], 2);
    EXPECT_DOUBLE_EQ(l.max[3], 2);
    EXPECT_EQ(l.min[2], -2);

    // Unselected lines are not read; a stop keeps what was gathered.
    MakeDatabase({{{1}, {1}, {1}, {1}}, {{500}, {1}, {1}, {1}}});
    db->SelectLine(1, false);
    choice.log = {};
    EXPECT_EQ(zr::scene3d::voxel::GatherVoxelDataRanges(*db, choice).max[0], 1);
    db->SelectLine(1, true);
    int steps = 0;
    const auto stopped = zr::scene3d::voxel::GatherVoxelDataRanges(*db, choice, [&steps](long long, long long) {
        return ++steps < 2;
    });
    EXPECT_EQ(stopped.max[0], 1);
}

// The statistics show both bounds even when they are equal, but they report the axis and propose
// no spacing, since an extent of 0 cannot be divided into cells.
TEST_F(VoxelInterpolationTest, EqualValuesTellThatMaximumMustExceedMinimum)
{
    MakeDatabase({{{7, 7, 7}, {1, 2, 3}, {-1, -2, -3}, {1, 2, 3}}});
    auto d = Open();
    ChooseColumns(*d);
    EXPECT_EQ(d->m_min[0]->text(), QStringLiteral("7"));
    EXPECT_EQ(d->m_max[0]->text(), QStringLiteral("7"));
    EXPECT_TRUE(Messages().contains(QStringLiteral("X Maximum should be greater than X Minimum")));
    EXPECT_TRUE(d->m_spacing[0]->text().isEmpty());
}

TEST_F(VoxelInterpolationTest, SpacingAndCountFollowEachOther)
{
    MakeLattice();
    auto d = Open();
    struct Case {
        int axis;
        const char* min;
        const char* max;
        const char* spacing;
        const char* count;
        bool fromSpacing;
        const char* expected;
    };
    // Spacing to count rounds up so that the cells cover the whole range: 50 / 7 = 7.14 gives 8,
    // while 100 / 25 divides evenly and stays 4. Count to spacing is a plain division, rounded
    // only for display, as in 1 / 3.
    const Case cases[] = {
        {0, "0", "100", "30", "", true, "4"},    // ceil(100 / 30)
        {1, "0", "100", "25", "", true, "4"},
        {2, "-50", "0", "7", "", true, "8"},
        {0, "0", "10", "", "4", false, "2.5"},
        {1, "0", "30", "", "10", false, "3"},
        {2, "-1", "0", "", "3", false, "0.333333"},
    };
    for (const Case& c : cases) {
        // One dialog serves all the cases, so all four fields are written each time; values left
        // from an earlier case on the same axis could otherwise take part.
        d->m_min[size_t(c.axis)]->setText(QString::fromLatin1(c.min));
        d->m_max[size_t(c.axis)]->setText(QString::fromLatin1(c.max));
        d->m_spacing[size_t(c.axis)]->setText(QString::fromLatin1(c.spacing));
        d->m_count[size_t(c.axis)]->setText(QString::fromLatin1(c.count));
        if (c.fromSpacing) {
            d->SpacingToCount(c.axis);
            EXPECT_EQ(d->m_count[size_t(c.axis)]->text(), QString::fromLatin1(c.expected)) << c.axis;
        } else {
            d->CountToSpacing(c.axis);
            EXPECT_EQ(d->m_spacing[size_t(c.axis)]->text(), QString::fromLatin1(c.expected)) << c.axis;
        }
    }
    // Reversed bounds: the axis's own message, nothing changed.
    zr::ZrUiScript::ClearRecords();
    d->m_min[1]->setText(QStringLiteral("5"));
    d->m_max[1]->setText(QStringLiteral("1"));
    d->m_spacing[1]->setText(QStringLiteral("1"));
    d->m_count[1]->setText(QStringLiteral("9"));
    // The bounds 5 and 1 are refused before a count is written, so the 9 must survive. The records
    // were cleared first so that the message list can be compared whole.
    d->SpacingToCount(1);
    EXPECT_EQ(d->m_count[1]->text(), QStringLiteral("9"));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Y Maximum should be greater than Y Minimum")});
}

TEST_F(VoxelInterpolationTest, ArrayDataListsLabelsOnceAndRefusesUnequalArrays)
{
    MakeLattice();
    auto d = Open();
    d->m_arrayData->setChecked(true);
    d->OnArrayData();
    EXPECT_EQ(d->m_zLabel->text(), QStringLiteral("Z Array"));
    EXPECT_EQ(d->m_propertyLabel->text(), QStringLiteral("Property Array"));
    // The six labelled columns collapse into two entries, one per label; X, Y, Z and P carry no
    // label and are not listed.
    ASSERT_EQ(d->m_zColumn->count(), 2);
    EXPECT_EQ(d->m_zColumn->itemText(0), QStringLiteral("Depth"));
    EXPECT_EQ(d->m_zColumn->itemText(1), QStringLiteral("res"));
    EXPECT_EQ(d->m_zColumn->currentIndex(), -1);
    EXPECT_EQ(zr::scene3d::voxel::ColumnsOfArrayLabel(*db, QStringLiteral("RES")), (std::vector<int>{7, 8, 9}));
    d->m_arrayData->setChecked(false);
    d->OnArrayData();
    EXPECT_EQ(d->m_zLabel->text(), QStringLiteral("Z Column"));
    EXPECT_EQ(d->m_zColumn->count(), 10);

    // Three depths against four resistivities: refused before anything runs.
    MakeLattice();
    // With the extra column the res array takes columns 7 to 10. The two points differ in X and Y,
    // so the statistics find usable ranges there and the arrays are left as the reason to refuse.
    MakeDatabase({{{1, 2}, {1, 2}, {1, 2}, {1, 2}}}, true);
    auto e = Open();
    ChooseColumns(*e);
    e->m_arrayData->setChecked(true);
    e->OnArrayData();
    e->m_zColumn->setCurrentIndex(0);
    e->m_propertyColumn->setCurrentIndex(1);
    // Z is filled in by hand, 3 units in 3 cells of 1, so that no complaint about its range comes
    // before the array check.
    e->m_min[2]->setText(QStringLiteral("0"));
    e->m_max[2]->setText(QStringLiteral("3"));
    e->m_spacing[2]->setText(QStringLiteral("1"));
    e->m_count[2]->setText(QStringLiteral("3"));
    e->m_voxelName->setText(QStringLiteral("v"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(e->OnRun(false));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The property array does not match the Z array!")});
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("v.zrvox"))));
    EXPECT_EQ(targetAsks, 0);
}

TEST_F(VoxelInterpolationTest, InputsComeBackFromTheDatabaseSettings)
{
    MakeLattice();
    {
        auto d = Open();
        ChooseColumns(*d);
        d->m_arrayData->setChecked(true);
        d->OnArrayData();
        // The array switch has to come first because it refills both lists: index 0 now means
        // Depth and index 1 res.
        d->m_zColumn->setCurrentIndex(0);
        d->m_propertyColumn->setCurrentIndex(1);
        d->m_voxelName->setText(QStringLiteral("model7"));
        d->m_count[0]->setText(QStringLiteral("12"));
        d->m_count[1]->setText(QStringLiteral("13"));
        d->m_count[2]->setText(QStringLiteral("14"));
        d->m_log[2]->setChecked(true);
        d->m_base[2]->setText(QStringLiteral("2"));
        d->m_maxSearch = 33;
        d->m_maxYDistance = 250;
        d->m_power = 3;
        d->SaveSettings();
    }
    // The keys as other readers of the settings see them.
    CXMLSetting* store = db->GetXmlDBSetting();
    ASSERT_NE(store, nullptr);
    // The elements nest: the root 3DTools, in it 3DTools:VoxelInterp, and in that the keys with
    // the prefix VoxelInterp:. These names are a stored format, so renaming one would lose inputs
    // saved under it.
    const CXMLElement el = store->GetElement(store->GetRootElement(QStringLiteral("3DTools")),
                                             QStringLiteral("3DTools:VoxelInterp"));
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:IsArray")), QStringLiteral("1"));
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:XChannel")), QStringLiteral("0"));
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:MaxSearch")), QStringLiteral("33"));
    // The X distance was not set above; its default is written with six decimals, like the power,
    // and must read back as kVoxelNull below.
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:MaxXDistance")), QStringLiteral("4294967295.000000"));
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:PowValue")), QStringLiteral("3.000000"));
    EXPECT_EQ(store->ReadElement(el, QStringLiteral("VoxelInterp:ZBaseLog")), QStringLiteral("2"));

    auto again = Open();
    EXPECT_EQ(again->m_xColumn->currentIndex(), 0);
    EXPECT_EQ(again->m_yColumn->currentIndex(), 1);
    EXPECT_TRUE(again->m_arrayData->isChecked());
    EXPECT_EQ(again->m_zColumn->currentText(), QStringLiteral("Depth"));
    EXPECT_EQ(again->m_propertyColumn->currentText(), QStringLiteral("res"));
    EXPECT_EQ(again->m_voxelName->text(), QStringLiteral("model7"));
    EXPECT_EQ(again->m_count[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(again->m_count[2]->text(), QStringLiteral("14"));
    EXPECT_TRUE(again->m_log[2]->isChecked());
    EXPECT_TRUE(again->m_base[2]->isEnabled());
    EXPECT_FALSE(again->m_base[0]->isEnabled());
    EXPECT_EQ(again->m_base[2]->text(), QStringLiteral("2"));
    EXPECT_EQ(again->m_maxSearch, 33);
    EXPECT_EQ(again->m_maxXDistance, kVoxelNull);
    EXPECT_EQ(again->m_maxYDistance, 250);
    EXPECT_EQ(again->m_power, 3);
    // The ranges are not stored: the statistics propose them again.
    EXPECT_EQ(again->m_min[0]->text(), QStringLiteral("1000"));
}

class VoxelInterpolationRunTest : public VoxelInterpolationTest {
protected:
    // Gives a dialog that needs only OnRun to make a voxel of 4 x 4 x 3 cells. ChooseColumns
    // leaves spacings for ten cells, so each new count is followed by CountToSpacing: 400 / 4 =
    // 100 for X and Y, 30 / 3 = 10 for Z.
    std::unique_ptr<CDlgVoxelInterpolation> Ready(const QString& name)
    {
        auto d = Open();
        ChooseColumns(*d);
        d->m_count[0]->setText(QStringLiteral("4"));
        d->CountToSpacing(0);
        d->m_count[1]->setText(QStringLiteral("4"));
        d->CountToSpacing(1);
        d->m_count[2]->setText(QStringLiteral("3"));
        d->CountToSpacing(2);
        d->m_voxelName->setText(name);
        return d;
    }
};

TEST_F(VoxelInterpolationRunTest, RunWritesTheFileAndShowsItOnce)
{
    MakeLattice();
    struct Case {
        const char* typed;
        const char* file;
    };
    // The second name already ends in the extension, in capitals: it is kept as typed and nothing
    // is appended. Each case gets its own dialog, as a successful run accepts it.
    const Case cases[] = {{"model1", "model1.zrvox"}, {"model1.ZRVOX", "model1.ZRVOX"}};
    for (const Case& c : cases) {
        auto d = Ready(QString::fromLatin1(c.typed));
        ASSERT_TRUE(d->OnRun(false)) << c.typed;
        EXPECT_EQ(d->OutputPath(), Folder() + QString::fromLatin1(c.file));
        EXPECT_EQ(d->result(), QDialog::Accepted);
        zr::scene3d::voxel::VoxelModel m;
        ASSERT_TRUE(m.ReadFileByTag(d->OutputPath()));
        EXPECT_EQ(m.nx, 4);
        EXPECT_EQ(m.ny, 4);
        EXPECT_EQ(m.nz, 3);
        EXPECT_EQ(m.x0, 1000);
        EXPECT_EQ(m.z0, -40);
        EXPECT_EQ(m.dx, 100);
    }
    EXPECT_EQ(targetAsks, 2);
    EXPECT_FALSE(lastNewMap);
    // Both runs gave the one layer "Voxel_model1" (names ignore case).
    ASSERT_EQ(scene.GetLayerCount(), 1);
    auto* layer = dynamic_cast<C3DVoxel*>(scene.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), QStringLiteral("Voxel_model1"));
    EXPECT_EQ(layer->RenderMethod, 0);
    EXPECT_EQ(layer->ColorPath, dir.File(QStringLiteral("rgb.tbl")));
    EXPECT_EQ(layer->nx, 4);
}

TEST_F(VoxelInterpolationRunTest, AGridTooLargeIsRefusedBeforeAnyWork)
{
    MakeLattice();
    struct Case {
        const char* x;
        const char* y;
        const char* z;
    };
    // 2^31 - 1 cubed overflows 64 bits; 1100^3 passes 2^30.
    const Case cases[] = {{"2147483647", "2147483647", "2147483647"}, {"1100", "1100", "1100"}};
    for (const Case& c : cases) {
        auto d = Ready(QStringLiteral("huge"));
        // Only the counts change; the spacings from Ready stay. The second case gives
        // 1,331,000,000 cells against 2^30 = 1,073,741,824, a product that still fits 64 bits, so
        // the two cases cover the overflow and the plain limit separately.
        d->m_count[0]->setText(QString::fromLatin1(c.x));
        d->m_count[1]->setText(QString::fromLatin1(c.y));
        d->m_count[2]->setText(QString::fromLatin1(c.z));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(d->OnRun(false)) << c.x;
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].contains(QStringLiteral("too large"))) << Messages()[0].toStdString();
        EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("huge.zrvox"))));
    }
    EXPECT_EQ(targetAsks, 0);
}

TEST_F(VoxelInterpolationRunTest, RefusedOrCancelledRunsLeaveTheOldFileAndLayer)
{
    MakeLattice();
    const QString target = dir.File(QStringLiteral("old.zrvox"));
    Voxel(QStringLiteral("old.zrvox"), 2, 2, 2);
    const QByteArray before = voxeldlg_test::ReadAll(target);
    // A layer of the name from the earlier file.
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        // This is the layer name that a run for `old` uses, so a completed run would replace this
        // layer.
        setup.name = QStringLiteral("Voxel_old");
        setup.voxelPath = target;
        setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
        QString error;
        auto layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
        ASSERT_TRUE(layer) << error.toStdString();
        scene.AddLayer(std::move(layer));
    }
    // Kept to check identity: the same pointer at index 0 afterwards means that the layer was not
    // replaced.
    C3DVoxel* old = dynamic_cast<C3DVoxel*>(scene.GetLayer(0));

    // No to the question: the dialog stays, nothing ran.
    auto d = Ready(QStringLiteral("old"));
    // Answers are queued before the call that asks; the existing file makes OnRun ask whether to
    // replace it.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnRun(true));
    EXPECT_NE(d->result(), QDialog::Accepted);

    // Yes, then Cancel in the progress window: the run closes the dialog,
    // stores the inputs, and writes nothing.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The watcher is handed the progress window and cancels from there, while the run is under
    // way. OnRun still returns true, because its result tells that the dialog closes and not that
    // a file was written.
    d->m_progressWatcher = [](CDlgProgressVastel& progress) { progress.OnCancel(); };
    EXPECT_TRUE(d->OnRun(false));
    EXPECT_EQ(voxeldlg_test::ReadAll(target), before);
    EXPECT_EQ(targetAsks, 0);
    EXPECT_EQ(scene.GetLayer(0), old);
    const zrtool::ZrToolSettings stored(db.get(), QStringLiteral("3DTools"), QStringLiteral("VoxelInterp"));
    EXPECT_EQ(stored.Read(QStringLiteral("VoxelName")), QStringLiteral("old"));

    // A new file that the layer cannot show (its template is gone): the
    // file is written, the old layer stays.
    auto e = Ready(QStringLiteral("old"));
    // The missing table makes only the loading of the layer fail, and that comes after the file is
    // written.
    e->SetDefaultColorTable(dir.File(QStringLiteral("missing.tbl")));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(e->OnRun(false));
    EXPECT_NE(voxeldlg_test::ReadAll(target), before);
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), old);
    EXPECT_EQ(old->nx, 2);
}

} // namespace
