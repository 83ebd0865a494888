// The Euler commands through the launch frame's flows: "Calculate Grid
// Derivative" reopens the four grids it wrote, "Euler Inversion Calculation"
// opens the solutions database in a window of its own, and the "Artifact
// Detection" twins do the same. Needs the real derivative and Euler kernels.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <cmath>

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/euler/EulerDialogs.h"
#include "processing/dialogs/euler/EulerWork.h"
#include "processing/launch/ProcessingLaunch.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace {

using namespace zr::proc;

class EulerLaunch : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        zr::InstallDatabaseCommands(*frame);
        InstallProcessingCommands(*frame);
        InstallProcessingDialogs();
        frame->SetGridReopener([this](const QString& path, const QString&, const QString&) {
            reopened << QFileInfo(path).fileName();
            return true;
        });
        frame->SetNewProjectDialog([this](QString& path, zr::ZrProjectParams&) {
            path = projectPath;
            return true;
        });
        ASSERT_TRUE(frame->NewProject());
    }
    void TearDown() override
    {
        SetEulerDerivativeAnswer({});
        SetEulerSolutionAnswer({});
        DatabaseWindowTest::TearDown();
    }
    // The field of a vertical dipole 300 m below the middle of a 31 × 31 grid
    // of 100 m cells.
    QString WriteDipoleGrid()
    {
        RegularGrid g;
        g.dx = g.dy = 100;
        g.nx = g.ny = 31;
        g.values.resize(31 * 31);
        for (int j = 0; j < 31; ++j)
            for (int i = 0; i < 31; ++i) {
                const double h2 = std::pow(100.0 * i - 1500, 2) + std::pow(100.0 * j - 1500, 2);
                const double r2 = h2 + 300.0 * 300.0;
                g.values[std::size_t(j * 31 + i)] = 1e11 * (2 * 300.0 * 300.0 - h2) / std::pow(r2, 2.5);
            }
        const QString path = QFileInfo(folder + QStringLiteral("Dipole.grd")).absoluteFilePath();
        QString error;
        EXPECT_TRUE(WriteEulerGrid(path, g, error)) << error.toStdString();
        return path;
    }

    QStringList reopened;
};

TEST_F(EulerLaunch, DerivativeGridsAreReopenedAndTheSolutionsDatabaseOpens)
{
    const struct {
        int derivative, solution; // the Euler menu's commands, then their Artifact Detection twins
    } menus[] = {{33134, 33135}, {33646, 33647}};
    for (const auto& m : menus) {
        reopened.clear();
        const QString field = WriteDipoleGrid();
        SetEulerDerivativeAnswer([&](EulerDerivativeParams& p) {
            p.input = field;
            p.outputs = EulerDerivativePaths(field);
            return true;
        });
        // A second run replaces the grids and the database of the first
        // after asking.
        const bool again = &m != &menus[0];
        if (again) {
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        }
        // The twins run the Euler menu's command (their result is not passed on).
        int result = 0;
        EXPECT_TRUE(RunProcessingCommand(*frame, m.derivative, &result));
        if (!again)
            EXPECT_EQ(result, 0) << m.derivative;
        EXPECT_EQ(reopened, (QStringList{QStringLiteral("Dipole_Dx.grd"), QStringLiteral("Dipole_Dy.grd"),
                                         QStringLiteral("Dipole_Dz.grd"), QStringLiteral("Dipole_TotalGradient.grd")}))
            << m.derivative;

        // The Euler step proposes what the derivative step wrote.
        EulerSolutionParams proposed;
        SetEulerSolutionAnswer([&](EulerSolutionParams& p) {
            proposed = p;
            p.structuralIndex = 3;
            return true;
        });
        EXPECT_TRUE(RunProcessingCommand(*frame, m.solution, &result));
        if (!again)
            EXPECT_EQ(result, 0) << m.solution;
        EXPECT_EQ(QFileInfo(proposed.dz).fileName(), QStringLiteral("Dipole_Dz.grd"));
        CChildFrame* active = Active();
        ASSERT_NE(active, nullptr) << m.solution;
        ASSERT_NE(active->GetDataBase(), nullptr);
        EXPECT_EQ(QFileInfo(active->GetDataBase()->GetDbPath()).fileName(), QStringLiteral("Dipole_Euler.zdb"));
        EXPECT_GT(active->GetDataBase()->GetLine(0)->GetPointCount(), 0);
        // The settings file is the project's.
        EXPECT_EQ(LoadEulerSettings(frame->GetEulerSettingsIniPath()).solution.field, field);
    }
}

} // namespace
