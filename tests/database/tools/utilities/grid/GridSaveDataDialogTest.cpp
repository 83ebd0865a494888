// The "Save the Grid as Database Data" dialog without a grid window: the
// spacings from the grid, the folder "Browse" chose, refusals that keep the
// dialog open, and a cancelled run that leaves no file and the old one intact.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "database/tools/utilities/grid/CDlgGridSaveData.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/raster/CGrdData.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace gridsavedialog_test {

// Holds a small grid in memory and hands it to the dialog in place of one from an open window.
class GridSaveDataDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // Message boxes and file choices are answered from the script, so no window waits for a
        // user. The switch is global and is turned off again in TearDown.
        zr::ZrUiScript::SetScripted(true);
        ASSERT_TRUE(project.isValid());
        ASSERT_TRUE(other.isValid());
        savedProject = ProcessTools::m_strProjectDir;
        ProcessTools::m_strProjectDir = project.path() + QLatin1Char('/');
        // The size has to match the nine values handed over below.
        grid.SetCols(3);
        grid.SetRows(3);
        // The two cell sizes differ so that mixing up line and point spacing would show.
        grid.SetXCellSize(2.5);
        grid.SetYCellSize(1);
        grid.SetXllCorner(0);
        grid.SetYllCorner(0);
        const std::vector<double> v(9, 5.0);
        grid.SetGrdData(v.data(), 9);
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir = savedProject;
        zr::ZrUiScript::SetScripted(false);
    }
    // The lookup returns the fixture's grid for any name and must be set before OnGridChanged,
    // which reads the spacings through it. It refers to the fixture, so the dialog must not
    // outlive the test.
    std::unique_ptr<CDlgGridSaveData> Dialog()
    {
        auto dlg = std::make_unique<CDlgGridSaveData>(nullptr, QStringList{QStringLiteral("/g/a.grd")}, 0);
        dlg->SetGridLookup([this](const QString&) { return &grid; });
        dlg->SetProgress({});
        dlg->SetSettingsPath(project.filePath(QStringLiteral("map.ini")));
        dlg->OnGridChanged();
        return dlg;
    }
    static QStringList Files(const QString& dir)
    {
        return QDir(dir).entryList(QDir::Files);
    }
    QTemporaryDir project, other;
    CGrdData grid;
    QString savedProject;
};

TEST_F(GridSaveDataDialog, WritesIntoTheFolderBrowseChose)
{
    auto dlg = Dialog();
    EXPECT_EQ(dlg->LineSpacingEdit()->text(), QStringLiteral("2.5"));
    EXPECT_EQ(dlg->PointSpacingEdit()->text(), QStringLiteral("1"));
    EXPECT_FALSE(dlg->AngleEdit()->isEnabled());
    // The angle can be edited only for this direction; the run below goes back to entry 1.
    dlg->DirectionCombo()->setCurrentIndex(2);
    EXPECT_TRUE(dlg->AngleEdit()->isEnabled());
    dlg->DirectionCombo()->setCurrentIndex(1);
    // The answer has to be queued before OnBrowse asks for it.
    zr::ZrUiScript::PushFileAnswer(other.filePath(QStringLiteral("picked.zdb")));
    dlg->OnBrowse();
    EXPECT_EQ(dlg->NameEdit()->text(), QStringLiteral("picked.zdb"));
    ASSERT_TRUE(dlg->OnOK());
    const QString target = QDir(other.path()).absoluteFilePath(QStringLiteral("picked.zdb"));
    EXPECT_EQ(dlg->OpenAfter(), target);
    // The name box shows no folder, so this checks that the chosen one was remembered and the
    // project folder not used.
    EXPECT_TRUE(Files(project.path()).filter(QStringLiteral(".zdb")).isEmpty());
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(target));
    EXPECT_EQ(db.GetLineCount(), 3); // x = 0, 2.5, 5 (7.5 is outside)
    EXPECT_EQ(db.GetChannelCount(), 4);
}

TEST_F(GridSaveDataDialog, RefusedSpacingKeepsTheDialogOpenAndWritesNothing)
{
    auto dlg = Dialog();
    dlg->NameEdit()->setText(QStringLiteral("bad"));
    // A negative spacing and zero are both refused, each with exactly one message.
    for (const char* spacing : {"-2", "0"}) {
        dlg->LineSpacingEdit()->setText(QString::fromLatin1(spacing));
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    }
    EXPECT_TRUE(Files(project.path()).filter(QStringLiteral(".zdb")).isEmpty());
}

TEST_F(GridSaveDataDialog, CancelLeavesNoFileAndTheOldFileAsItWas)
{
    const QString target = project.filePath(QStringLiteral("old.zdb"));
    {
        ZrDataBase old;
        old.SetDbPath(target);
        old.AddChannel(QStringLiteral("Keep"), 0);
        old.AddDefaultDB();
        ASSERT_TRUE(old.SaveFile());
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is kept, so any later change to the file shows, not just a lost channel.
    const QByteArray before = f.readAll();
    f.close();
    const QStringList filesBefore = Files(project.path());

    auto dlg = Dialog();
    dlg->NameEdit()->setText(QStringLiteral("old"));
    zr::ZrToolProgress progress;
    // Stops the run as soon as one unit of work is reported.
    progress.step = [](long long done, long long) { return done < 1; };
    dlg->SetProgress(progress);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // replace it
    // A cancelled run still closes the dialog; the empty path from OpenAfter tells the caller that
    // there is nothing to open.
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_TRUE(dlg->OpenAfter().isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Finds a half-written database left beside the old one. Only .zdb files are compared, since
    // the settings file lies in the same folder.
    EXPECT_EQ(Files(project.path()).filter(QStringLiteral(".zdb")), filesBefore.filter(QStringLiteral(".zdb")));
}

} // namespace gridsavedialog_test
