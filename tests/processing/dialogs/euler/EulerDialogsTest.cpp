// The Euler commands' work and dialogs: grids through the grid library and
// back, the settings file, the dialogs' defaults and refusals, the solutions
// database and the result filter, grids of different geometry refused, and
// (with the real kernels) derivative grids then solutions of a dipole.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <vector>

#include "libs/linedb/ZrDataBase.h"
#include "libs/processing/NullValue.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CmImage.h"
#include "libs/raster/image/GridProperty.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/euler/CDlgEuler.h"
#include "processing/dialogs/euler/EulerDialogs.h"
#include "processing/dialogs/euler/EulerWork.h"
#include "processing/launch/ProcessingRegistry.h"
#include "tests/processing/dialogs/ProfileFilterTestSupport.h"

namespace {

using namespace pftest;

// A grid of `nx` × `ny` nodes filled by f(x, y).
template <class F>
RegularGrid EuGrid(std::int64_t nx, std::int64_t ny, double spacing, F f, double x0 = 0, double y0 = 0)
{
    // Rows are stored from y0 upwards, the southernmost first, with x running fastest: node (i, j)
    // sits at j * nx + i.
    RegularGrid g;
    g.x0 = x0;
    g.y0 = y0;
    g.dx = g.dy = spacing;
    g.nx = nx;
    g.ny = ny;
    g.values.resize(std::size_t(nx * ny));
    for (std::int64_t j = 0; j < ny; ++j)
        for (std::int64_t i = 0; i < nx; ++i)
            g.values[std::size_t(j * nx + i)] = f(x0 + double(i) * spacing, y0 + double(j) * spacing);
    return g;
}

// The vertical field of a vertical dipole at (sx, sy) and `depth` below the
// grid, seen by a vertical sensor in a vertical Earth field (index 3).
double EuDipole(double x, double y, double sx, double sy, double depth)
{
    // The divisor is the distance to the fifth power. Right above the source h2 is 0 and the value
    // is 2e12 / depth³, which is 16000 at a depth of 500. The field turns negative where the
    // horizontal distance passes depth times the square root of 2, about 707 there.
    const double h2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
    const double r2 = h2 + depth * depth;
    return 1e12 * (2 * depth * depth - h2) / (r2 * r2 * std::sqrt(r2));
}

// Adds to the profile filter frame what the Euler commands need: a settings file in the test's own
// folder, so that remembered values do not pass between tests, and calls that carry this file and
// the project folder.
class EulerDialogs : public ProfileFilterFrame {
protected:
    void SetUp() override
    {
        ProfileFilterFrame::SetUp();
        ini = folder + QStringLiteral("ZrEuler_Test.ini");
    }
    void TearDown() override
    {
        // The answers are kept outside the test object, and many of them capture local variables
        // of a test by reference. They are emptied here so that a later test cannot call one whose
        // variables are gone.
        SetEulerDerivativeAnswer({});
        SetEulerSolutionAnswer({});
        SetEulerFilterAnswer({});
        ProfileFilterFrame::TearDown();
    }
    QString WriteGrid(const QString& name, const RegularGrid& g)
    {
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        QString error;
        EXPECT_TRUE(WriteEulerGrid(path, g, error)) << error.toStdString();
        return path;
    }
    // The call the launch frame makes for an Euler function.
    ProcCall EulerCall(const char* function, CChildFrame* w = nullptr)
    {
        // Without a window the call has no database or view, which suits the commands that work on
        // grid files.
        ProcCall call = CallOf(w, function);
        call.projectDir = folder;
        call.eulerIni = ini;
        return call;
    }
    // Hides the three-argument Run of the base class. This one installs no answer, so a test must
    // set the fitting Euler answer before it calls. The call is taken by reference because the
    // command writes its result paths into it.
    int Run(ProcCall& call) { return ProcessingRegistry::Resolve(*call.function)(call); }
    // A solutions database in a window: depth and uncertainty per row.
    CChildFrame* OpenSolutions(const std::vector<double>& depth, const std::vector<double>& uncertainty)
    {
        // The row count comes from `depth`, so `uncertainty` must have the same length. X grows by
        // 100 per row, which keeps the rows apart.
        const std::size_t n = depth.size();
        std::vector<double> x(n), y(n), b(n, 5.0), index(n, 3.0);
        for (std::size_t i = 0; i < n; ++i) {
            x[i] = 100.0 * double(i);
            y[i] = 50.0;
        }
        QStringList names;
        for (const char* c : kEulerColumns)
            names << QString::fromLatin1(c);
        // The data columns must stand in the order of kEulerColumns, because names and values are
        // matched by position alone.
        return OpenBuilt(names, {{x, y, depth, b, index, uncertainty}});
    }

    QString ini;
};

TEST_F(EulerDialogs, GridsGoThroughTheGridLibraryAndBackWithRowsAndHoles)
{
    // The value x + 1000 * y is different at each node, so swapped axes or flipped rows cannot go
    // unnoticed.
    RegularGrid g = EuGrid(4, 3, 25.0, [](double x, double y) { return x + 1000.0 * y; }, 500.0, 700.0);
    // Node 5 of a grid 4 wide is column 1 of row 1, at x = 525 and y = 725. Being off the middle
    // row's centre and inside the grid, it shows whether a hole keeps its place.
    g.values[5] = kNullValue;
    const QString path = WriteGrid(QStringLiteral("small.grd"), g);
    // The file holds the northernmost row first.
    zr::GridRaster raster;
    ASSERT_TRUE(zr::ReadGridFile(path, raster).Ok());
    EXPECT_EQ(raster.geometry.columns, 4);
    EXPECT_EQ(raster.geometry.rows, 3);
    // The top row lies at y = 700 + 2 * 25 = 750, so the first value in the file is 750500, while
    // in memory the first node is the one at y = 700.
    EXPECT_DOUBLE_EQ(raster.values[0], 500.0 + 1000.0 * 750.0);
    RegularGrid back;
    QString error;
    ASSERT_TRUE(ReadEulerGrid(path, back, error)) << error.toStdString();
    EXPECT_TRUE(back.SameGeometry(g));
    ASSERT_EQ(back.values.size(), g.values.size());
    // Compared node by node in memory order, so reading has to undo the row flip that writing
    // made.
    for (std::size_t i = 0; i < g.values.size(); ++i) {
        if (i == 5)
            EXPECT_TRUE(IsNullValue(back.values[i]));
        else
            EXPECT_DOUBLE_EQ(back.values[i], g.values[i]) << i;
    }
}

TEST_F(EulerDialogs, UnreadableAndEmptyGridsAreRefusedByName)
{
    QString error;
    RegularGrid out;
    EXPECT_FALSE(ReadEulerGrid(folder + QStringLiteral("missing.grd"), out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("missing.grd")));
    // This grid is written without complaint and holds nothing but nulls, so the refusal has to
    // come from the reader looking at the values and not from a damaged file.
    const QString empty =
        WriteGrid(QStringLiteral("holes.grd"), EuGrid(3, 3, 10.0, [](double, double) { return kNullValue; }));
    // Cleared so that the name found next cannot be left over from the first refusal.
    error.clear();
    EXPECT_FALSE(ReadEulerGrid(empty, out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("holes.grd")));
}

TEST_F(EulerDialogs, SettingsRoundTripAndFallBackToDefaults)
{
    // No file: the defaults.
    const EulerSettings none = LoadEulerSettings(ini);
    EXPECT_TRUE(none.derivative.input.isEmpty());
    EXPECT_EQ(none.solution.window, 10);
    EXPECT_DOUBLE_EQ(none.solution.structuralIndex, 1);
    EXPECT_DOUBLE_EQ(none.filter.maxUncertainty, 15);

    // The numbers checked for the round trip differ from the defaults seen above, for instance a
    // window of 7 against 10, so a value that was not saved cannot pass by falling back.
    EulerSettings s;
    s.derivative.input = QStringLiteral("/data/Mag.grd");
    s.derivative.outputs = EulerDerivativePaths(s.derivative.input);
    s.solution.field = s.derivative.input;
    // The first three derivative paths are dx, dy and dz in that order; the fourth is the total
    // gradient, which the solution step does not take.
    s.solution.dx = s.derivative.outputs[0];
    s.solution.dy = s.derivative.outputs[1];
    s.solution.dz = s.derivative.outputs[2];
    s.solution.structuralIndex = 2.5;
    s.solution.window = 7;
    s.solution.step = 3;
    s.solution.maxUncertainty = 8;
    s.solution.maxDistance = 0.5;
    s.solution.output = QStringLiteral("/data/Mag_Euler.zdb");
    // The order is greatest uncertainty, least depth, greatest depth.
    s.filter = {5, 100, 900};
    ASSERT_TRUE(SaveEulerSettings(ini, s));
    const EulerSettings r = LoadEulerSettings(ini);
    EXPECT_EQ(r.derivative.input, s.derivative.input);
    EXPECT_EQ(r.derivative.outputs, s.derivative.outputs);
    EXPECT_EQ(r.solution.dz, s.solution.dz);
    EXPECT_DOUBLE_EQ(r.solution.structuralIndex, 2.5);
    EXPECT_EQ(r.solution.window, 7);
    EXPECT_EQ(r.solution.step, 3);
    EXPECT_DOUBLE_EQ(r.solution.maxUncertainty, 8);
    EXPECT_DOUBLE_EQ(r.solution.maxDistance, 0.5);
    EXPECT_EQ(r.solution.output, s.solution.output);
    EXPECT_DOUBLE_EQ(r.filter.maxUncertainty, 5);
    EXPECT_DOUBLE_EQ(r.filter.minDepth, 100);
    EXPECT_DOUBLE_EQ(r.filter.maxDepth, 900);

    // Values out of range or not numbers (an edited file) give the defaults.
    {
        // The braces matter: QSettings writes its pending changes at the latest when it is
        // destroyed, so the object has to be gone before the file is loaded again.
        QSettings edit(ini, QSettings::IniFormat);
        edit.setValue(QStringLiteral("Solution/Window"), 100000);
        edit.setValue(QStringLiteral("Solution/StructuralIndex"), -1);
        edit.setValue(QStringLiteral("Filter/MaxUncertainty"), QStringLiteral("lots"));
    }
    const EulerSettings bad = LoadEulerSettings(ini);
    EXPECT_EQ(bad.solution.window, 10);
    EXPECT_DOUBLE_EQ(bad.solution.structuralIndex, 1);
    EXPECT_DOUBLE_EQ(bad.filter.maxUncertainty, 15);
    // Bad values are replaced one by one. The step was not touched in the file and must still be
    // 3, so one bad entry does not throw the rest away.
    EXPECT_EQ(bad.solution.step, 3);
}

TEST_F(EulerDialogs, DerivativeDialogNamesOutputsAfterTheInputUntilOneIsTyped)
{
    // Both grids are really written, since OnOK at the end refuses an input file that does not
    // exist.
    const QString mag = WriteGrid(QStringLiteral("Mag.grd"), EuGrid(3, 3, 10, [](double x, double) { return x; }));
    const QString other = WriteGrid(QStringLiteral("Other.grd"), EuGrid(3, 3, 10, [](double x, double) { return x; }));
    EulerDerivativeParams p;
    p.input = mag;
    CDlgEulerDerivative dlg({mag, other}, p);
    EXPECT_EQ(dlg.Params().outputs, EulerDerivativePaths(mag));
    EXPECT_EQ(QFileInfo(dlg.Params().outputs[3]).fileName(), QStringLiteral("Mag_TotalGradient.grd"));
    dlg.InputCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Params().input, other);
    EXPECT_EQ(dlg.Params().outputs, EulerDerivativePaths(other));
    dlg.OutputEdit(0)->setText(folder + QStringLiteral("mine.grd"));
    // setText does not send textEdited, which Qt keeps for typing by the user. The signal is sent
    // by hand so that the dialog takes the name as typed.
    emit dlg.OutputEdit(0)->textEdited(dlg.OutputEdit(0)->text());
    dlg.InputCombo()->setCurrentIndex(0);
    EXPECT_EQ(dlg.Params().outputs[0], folder + QStringLiteral("mine.grd"));
    // One typed name stops the renaming of all the outputs: after the input goes back to Mag, the
    // second output is still named after Other.
    EXPECT_EQ(dlg.Params().outputs[1], EulerDerivativePaths(other)[1]);
    EXPECT_TRUE(dlg.OnOK());
}

TEST_F(EulerDialogs, DerivativeDialogRefusesWhatCannotBeWritten)
{
    const QString mag = WriteGrid(QStringLiteral("Mag.grd"), EuGrid(3, 3, 10, [](double x, double) { return x; }));
    // `output` is the index of the output field to overwrite with `value`, and `message` is a part
    // of the text the refusal must show.
    const struct {
        const char* what;
        QString input;
        int output;     // -1: none changed
        QString value;
        const char* message;
    } cases[] = {
        {"no input", QString(), -1, QString(), "Please choose the field grid."},
        {"missing input", folder + QStringLiteral("nothing.grd"), -1, QString(), "does not exist"},
        {"empty output", mag, 2, QString(), "Please enter the file of every derivative grid."},
        {"output is the input", mag, 1, mag, "would replace the field grid"},
        {"same output twice", mag, 3, EulerDerivativePaths(mag)[0], "the same file"},
        {"no such folder", mag, 0, folder + QStringLiteral("no/such/x.grd"), "does not exist"},
    };
    for (const auto& c : cases) {
        zr::ZrUiScript::ClearRecords();
        EulerDerivativeParams p;
        p.input = c.input;
        // The outputs start out valid, so in each case the one thing changed is what the dialog
        // has to object to. In the fourth-output case, for example, the file is given the first
        // output's name and the two collide.
        p.outputs = EulerDerivativePaths(mag);
        CDlgEulerDerivative dlg({}, p);
        if (c.output >= 0)
            dlg.OutputEdit(c.output)->setText(c.value);
        EXPECT_FALSE(dlg.OnOK()) << c.what;
        // A refusal must also leave the dialog unaccepted, so the user can correct the entry.
        EXPECT_NE(dlg.result(), QDialog::Accepted) << c.what;
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty()) << c.what;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QString::fromUtf8(c.message)))
            << c.what << ": " << zr::ZrUiScript::ShownMessages().back().toStdString();
    }
}

TEST_F(EulerDialogs, SolutionDialogShowsTheRememberedGridsAndChecksThem)
{
    const RegularGrid g = EuGrid(3, 3, 10, [](double x, double) { return x; });
    EulerSolutionParams p;
    p.field = WriteGrid(QStringLiteral("Mag.grd"), g);
    p.dx = WriteGrid(QStringLiteral("Mag_Dx.grd"), g);
    p.dy = WriteGrid(QStringLiteral("Mag_Dy.grd"), g);
    // The path is remembered though no file is there, as after a grid has been deleted. The dialog
    // must still show it and object on OK.
    p.dz = folder + QStringLiteral("Mag_Dz.grd"); // not written
    p.structuralIndex = 3;
    p.window = 12;
    p.step = 2;
    // Only the field is in the list of grids, yet the combos have to show the remembered paths
    // that the list lacks.
    CDlgEulerSolution dlg({p.field}, p);
    EXPECT_EQ(dlg.FieldCombo()->currentText(), p.field);
    EXPECT_EQ(dlg.DerivativeCombo(2)->currentText(), p.dz);
    EXPECT_DOUBLE_EQ(dlg.IndexSpin()->value(), 3);
    EXPECT_EQ(dlg.WindowSpin()->value(), 12);
    EXPECT_EQ(dlg.StepSpin()->value(), 2);
    // No output was given in the parameters, so the dialog derives one from the field's path.
    EXPECT_EQ(dlg.OutputEdit()->text(), EulerSolutionPath(p.field));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg.OnOK());
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("Mag_Dz.grd")));
    // The y derivative stands in for the missing one: it exists, and the dialog does not mind the
    // same file in two places.
    dlg.DerivativeCombo(2)->setEditText(p.dy);
    // Typed without an extension; the accepted parameters must carry .zdb.
    dlg.OutputEdit()->setText(folder + QStringLiteral("sols"));
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.Params().output, folder + QStringLiteral("sols.zdb"));
    EXPECT_EQ(dlg.Params().window, 12);
}

TEST_F(EulerDialogs, FilterDialogRefusesADepthRangeTheWrongWayRound)
{
    // Uncertainty up to 10, depth from 500 to 200: no depth can satisfy both limits, so accepting
    // this would delete all solutions.
    CDlgEulerFilter dlg({10, 500, 200});
    EXPECT_FALSE(dlg.OnOK());
    dlg.MaxDepthSpin()->setValue(0); // no upper bound
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_DOUBLE_EQ(dlg.Params().minDepth, 500);
    EXPECT_DOUBLE_EQ(dlg.Params().maxDepth, 0);
    EXPECT_DOUBLE_EQ(dlg.Params().maxUncertainty, 10);
}

TEST_F(EulerDialogs, SolutionsDatabaseHoldsItsColumnsAndCoordinates)
{
    // Two solutions with different values in the fields checked below, so a mix-up of rows or
    // columns shows.
    const std::vector<EulerSolution> sols = {{100, 200, 450, 3, 3, 4}, {150, 250, 520, 2, 3, 12}};
    const QString path = QFileInfo(folder + QStringLiteral("sols.zdb")).absoluteFilePath();
    QString error;
    ASSERT_TRUE(WriteEulerSolutionsDatabase(path, sols, error)) << error.toStdString();
    // The file is read into a fresh database, so the checks concern what reached the disk.
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ASSERT_EQ(db.GetChannelCount(), kEulerColumnCount);
    for (int c = 0; c < kEulerColumnCount; ++c)
        EXPECT_EQ(db.GetChannelName(c), QString::fromLatin1(kEulerColumns[c]));
    // The coordinate columns must be stored as such in the file, so that an opened solutions
    // database already knows its positions.
    EXPECT_EQ(db.GetXIndex(), 0);
    EXPECT_EQ(db.GetYIndex(), 1);
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(Column(db, 0, QStringLiteral("Depth")), (std::vector<double>{450, 520}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Uncertainty")), (std::vector<double>{4, 12}));
    EXPECT_EQ(Column(db, 0, QStringLiteral("Y")), (std::vector<double>{200, 250}));
}

TEST_F(EulerDialogs, ResultFilterDeletesSolutionsOutsideTheLimitsInPlace)
{
    // The rows pair depths 100, 300, 500, 700, 900 with uncertainties 2, 20, 5, 15, 1. A limit of
    // 10 drops 300 and 700, a limit of 15 drops just 300. In the third case 100 lets all
    // uncertainties through, and the range 200 to 800 drops both ends.
    const struct {
        const char* what;
        EulerFilterParams filter;
        std::vector<double> depths; // kept
    } cases[] = {
        {"uncertainty", {10, 0, 0}, {100, 500, 900}},
        {"the limit itself is kept", {15, 0, 0}, {100, 500, 700, 900}},
        {"depth range", {100, 200, 800}, {300, 500, 700}},
    };
    for (const auto& c : cases) {
        // The filter deletes rows in place, so each case needs a new database. The last row has no
        // depth and is expected to go in all three cases, even where no depth limit is set.
        CChildFrame* w = OpenSolutions({100, 300, 500, 700, 900, N}, {2, 20, 5, 15, 1, 1});
        ASSERT_NE(w, nullptr) << c.what;
        SetEulerFilterAnswer([&](EulerFilterParams& p) {
            p = c.filter;
            return true;
        });
        ProcCall call = EulerCall("AdvancedDlg", w);
        EXPECT_EQ(Run(call), 0) << c.what;
        ZrDataBase* db = w->GetDataBase();
        EXPECT_EQ(Column(*db, 0, QStringLiteral("Depth")), c.depths) << c.what;
        // Every column lost the same rows.
        EXPECT_EQ(Column(*db, 0, QStringLiteral("X")).size(), c.depths.size()) << c.what;
    }
    // The last limits are remembered.
    EXPECT_DOUBLE_EQ(LoadEulerSettings(ini).filter.minDepth, 200);
}

TEST_F(EulerDialogs, ResultFilterRefusesADatabaseWithoutSolutionsAndChangesNothing)
{
    // Depth is present and Uncertainty is not, so the check has to look for each column it needs
    // and name the one that is absent.
    CChildFrame* w = OpenBuilt({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Depth")},
                               {{{1, 2}, {3, 4}, {100, 200}}});
    ZrDataBase* db = w->GetDataBase();
    const auto before = Snapshot(*db);
    SetEulerFilterAnswer([](EulerFilterParams&) { return true; });
    zr::ZrUiScript::ClearRecords();
    ProcCall call = EulerCall("AdvancedDlg", w);
    EXPECT_EQ(Run(call), -1);
    EXPECT_EQ(Snapshot(*db), before);
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().contains(QStringLiteral("\"Uncertainty\"")));
    // Cancel changes nothing either.
    SetEulerFilterAnswer([](EulerFilterParams&) { return false; });
    // The same call is used again; just the answer has changed, from OK to Cancel.
    EXPECT_EQ(Run(call), -1);
}

TEST_F(EulerDialogs, SolutionRefusesGridsOfDifferentGeometryNamingThem)
{
    const auto f = [](double x, double y) { return x + y; };
    EulerSolutionParams p;
    p.field = WriteGrid(QStringLiteral("Field.grd"), EuGrid(12, 12, 10, f));
    p.dx = WriteGrid(QStringLiteral("Fx.grd"), EuGrid(12, 12, 10, f));
    // This grid has the same 12 × 12 nodes as the others but a spacing of 20 instead of 10.
    // Comparing the node counts alone would let it through.
    p.dy = WriteGrid(QStringLiteral("Fy.grd"), EuGrid(12, 12, 20, f));
    p.dz = WriteGrid(QStringLiteral("Fz.grd"), EuGrid(12, 12, 10, f));
    p.output = QFileInfo(folder + QStringLiteral("Field_Euler.zdb")).absoluteFilePath();
    // The whole parameter set is replaced, so whatever the command proposed does not matter here.
    SetEulerSolutionAnswer([&](EulerSolutionParams& asked) {
        asked = p;
        return true;
    });
    zr::ZrUiScript::ClearRecords();
    ProcCall call = EulerCall("SolutionDlg");
    EXPECT_EQ(Run(call), -1);
    // The result path must stay empty after a refusal, or the caller would try to open a database
    // that was not written.
    EXPECT_TRUE(call.result[0].isEmpty());
    EXPECT_FALSE(QFileInfo::exists(p.output));
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    const QString message = zr::ZrUiScript::ShownMessages().back();
    EXPECT_TRUE(message.contains(QStringLiteral("Field.grd")) && message.contains(QStringLiteral("Fy.grd")))
        << message.toStdString();
    // No stray file of the run beside the target.
    const QStringList left = QDir(folder).entryList({QStringLiteral("*.zdb*")}, QDir::Files | QDir::Hidden);
    // The pattern has a trailing star and hidden files are listed too, so a temporary file named
    // after the target is found as well as the target itself.
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const QString& n) { return n.contains("Field_Euler"); }));
}

TEST_F(EulerDialogs, SolutionRefusesAWindowLargerThanTheGrid)
{
    const auto f = [](double x, double y) { return x * y; };
    EulerSolutionParams p;
    // The grid is 8 columns by 20 rows: a window of 10 fits along y but not along x, so both
    // directions have to be checked.
    p.field = WriteGrid(QStringLiteral("Small.grd"), EuGrid(8, 20, 10, f));
    // One file serves as all four grids. Their geometry then agrees, and the window is left as the
    // reason to refuse.
    p.dx = p.dy = p.dz = p.field;
    p.window = 10;
    std::vector<EulerSolution> out;
    QString error;
    EXPECT_FALSE(ComputeEulerSolutions(p, out, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Small.grd")) && error.contains(QStringLiteral("8 × 20")))
        << error.toStdString();
    EXPECT_TRUE(out.empty());
}

TEST_F(EulerDialogs, SolutionProposesTheGridsTheDerivativeStepRemembered)
{
    EulerSettings s;
    // None of these files exist. Proposing must work from the remembered names without opening the
    // grids.
    s.solution.field = QStringLiteral("/d/Mag.grd");
    s.solution.dx = QStringLiteral("/d/Mag_Dx.grd");
    s.solution.dy = QStringLiteral("/d/Mag_Dy.grd");
    s.solution.dz = QStringLiteral("/d/Mag_Dz.grd");
    ASSERT_TRUE(SaveEulerSettings(ini, s));
    EulerSolutionParams seen;
    SetEulerSolutionAnswer([&](EulerSolutionParams& asked) {
        // The proposal is copied out and the dialog cancelled, so the test sees what would be
        // shown without starting a computation.
        seen = asked;
        return false;
    });
    ProcCall call = EulerCall("SolutionDlg");
    // Another grid is open in the project, and the remembered one must still be preferred to it.
    call.grids = {QStringLiteral("/d/Other.grd")};
    EXPECT_EQ(Run(call), -1);
    EXPECT_EQ(seen.field, s.solution.field);
    EXPECT_EQ(seen.dz, s.solution.dz);
    EXPECT_EQ(seen.output, EulerSolutionPath(s.solution.field));
    // Nothing remembered: the active grid and its derivatives' names.
    QFile::remove(ini);
    // With the settings gone, the active grid decides, and the derivative names are built from its
    // path whether or not such files exist.
    call.activeGrid = 0;
    EXPECT_EQ(Run(call), -1);
    EXPECT_EQ(seen.field, QStringLiteral("/d/Other.grd"));
    EXPECT_EQ(seen.dy, EulerDerivativePaths(QStringLiteral("/d/Other.grd"))[1]);
}

TEST_F(EulerDialogs, DerivativeProposesTheActiveGrid)
{
    EulerDerivativeParams seen;
    SetEulerDerivativeAnswer([&](EulerDerivativeParams& asked) {
        seen = asked;
        return false;
    });
    ProcCall call = EulerCall("DerivationDlg");
    call.grids = {QStringLiteral("/d/A.grd"), QStringLiteral("/d/B.grd")};
    // The second of the two grids is active, so a proposal that simply took the first would be
    // noticed.
    call.activeGrid = 1;
    EXPECT_EQ(Run(call), -1);
    EXPECT_EQ(seen.input, QStringLiteral("/d/B.grd"));
    EXPECT_EQ(seen.outputs, EulerDerivativePaths(QStringLiteral("/d/B.grd")));
    // The dialog was cancelled, so no derivative path may be handed back to the caller.
    for (const QString& d : call.derivative)
        EXPECT_TRUE(d.isEmpty());
}

// Needs the real derivative and Euler kernels.
TEST_F(EulerDialogs, DerivativeGridsThenSolutionsFindADipole)
{
    // The grid has 41 nodes at 100 m, from 0 to 4000 both ways, so the source lies under its
    // centre and five spacings down, far from the edges.
    const double sx = 2000, sy = 2000, depth = 500;
    const QString field = WriteGrid(QStringLiteral("Dipole.grd"), EuGrid(41, 41, 100.0, [&](double x, double y) {
                                        return EuDipole(x, y, sx, sy, depth);
                                    }));
    // The proposal is accepted as it stands, so both the input and the output names come from the
    // one grid in the call.
    SetEulerDerivativeAnswer([](EulerDerivativeParams&) { return true; });
    ProcCall d = EulerCall("DerivationDlg");
    d.grids = {field};
    ASSERT_EQ(Run(d), 0) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('\n')).toStdString();
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        RegularGrid g;
        QString error;
        ASSERT_TRUE(ReadEulerGrid(d.derivative[k], g, error)) << error.toStdString();
        EXPECT_EQ(g.nx, 41);
    }
    // This link joins the two steps: the solution call below is given no grids and finds its input
    // through what the derivative step stored.
    EXPECT_EQ(LoadEulerSettings(ini).solution.dz, d.derivative[2]);
    // The field grid's coordinate system goes with the solutions.
    GridProperty property;
    property.coordSystemName = QStringLiteral("WGS 84 / UTM zone 50N");
    property.projParams = QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
    const QString pro = CmImage::CreatePropertyFilePath(field);
    // The property file may belong in a folder that does not exist yet, so the folder is made
    // before the file is written.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(pro).absolutePath()));
    ASSERT_TRUE(WriteGridProperty(pro, property).ok);

    SetEulerSolutionAnswer([](EulerSolutionParams& p) {
        // The structural index is 3 because that is the rate at which a dipole's field falls off;
        // a different index would shift the depths.
        p.structuralIndex = 3;
        p.window = 10;
        return true;
    });
    ProcCall s = EulerCall("SolutionDlg");
    ASSERT_EQ(Run(s), 0) << zr::ZrUiScript::ShownMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QFileInfo(s.result[0]).fileName(), QStringLiteral("Dipole_Euler.zdb"));
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(s.result[0]));
    EXPECT_EQ(db.GetProjName(), property.coordSystemName);
    const std::vector<double> xs = Column(db, 0, QStringLiteral("X"));
    const std::vector<double> ys = Column(db, 0, QStringLiteral("Y"));
    const std::vector<double> zs = Column(db, 0, QStringLiteral("Depth"));
    std::vector<double> near;
    // Solutions far from the source say little about it, so those within 300 m of it horizontally
    // are kept.
    for (std::size_t i = 0; i < zs.size(); ++i)
        if (std::hypot(xs[i] - sx, ys[i] - sy) < 300)
            near.push_back(zs[i]);
    ASSERT_FALSE(near.empty());
    // nth_element puts just the middle value in its place, which is enough for the median. A few
    // stray depths then do not spoil the result as they would a mean.
    std::nth_element(near.begin(), near.begin() + std::ptrdiff_t(near.size() / 2), near.end());
    // A tenth of 500 m: the median has to lie between 450 and 550.
    EXPECT_NEAR(near[near.size() / 2], depth, 0.1 * depth);
}

// Needs the real derivative and Euler kernels.
TEST_F(EulerDialogs, SampleMakerWritesSolutionsInTheSurveysSystemAndLeavesNoGrids)
{
    const QString field = WriteGrid(QStringLiteral("Field.grd"), EuGrid(41, 41, 100.0, [](double x, double y) {
                                        return EuDipole(x, y, 1500, 2500, 400);
                                    }));
    const QString out = QFileInfo(folder + QStringLiteral("Field_Euler.zdb")).absoluteFilePath();
    QString error;
    // This route runs both steps without a dialog, so no answers are set. The coordinate system is
    // passed in, since the field grid has no property file here.
    ASSERT_TRUE(MakeEulerSolutionsOfGrid(field, out, error, QStringLiteral("WGS 84 / UTM zone 50N"),
                                         QStringLiteral("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs")))
        << error.toStdString();
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(out));
    EXPECT_EQ(db.GetProjName(), QStringLiteral("WGS 84 / UTM zone 50N"));
    EXPECT_FALSE(Column(db, 0, QStringLiteral("Depth")).empty());
    // The index is not passed in, so 3 is what the function itself chooses for the solutions.
    EXPECT_DOUBLE_EQ(Column(db, 0, QStringLiteral("Index")).front(), 3);
    // The derivative grids were only a step: nothing of them is left.
    const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The search for "euler" minds the case, so the wanted Field_Euler.zdb passes while a leftover
    // with the word in lower case is caught.
    for (const QString& name : left)
        EXPECT_FALSE(name.contains(QStringLiteral("euler")) || name.endsWith(QStringLiteral("_Dx.grd"))) << name.toStdString();
}

} // namespace
