// The "Load Grid" dialog driven through its handlers with scripted answers:
// Current Map, New Map (with the question before an existing map file is
// replaced), its input checks, and the folders it remembers.
#include "OpenTestSupport.h"

#include "map/dialogs/open/CDlgPlaceGridOnMap.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/params/CDlgTemplateUnit.h"
#include "map/model/ZrGrid.h"
#include "platform/ini/ZrIni.h"

#include <QComboBox>
#include <QLineEdit>

using namespace zr;

namespace load_grid_dialog_tests {

using opentest::OpenersTest;

class LoadGridDialog : public OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        grid = File(QStringLiteral("mag.grd"));
        opentest::WriteGrid(grid, 40, 25);
    }
    // Runs "Load Grid" with the dialog answered by `press` (which returns
    // whether the dialog ended) and the map parameters accepted as proposed.
    bool RunLoadGrid(const std::function<bool(CDlgPlaceGridOnMap&)>& press)
    {
        ZrModalDialog::SetRunner([&](QDialog& d) {
            if (auto* params = qobject_cast<CDlgTemplateUnit*>(&d)) {
                ++paramsRuns;
                return params->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            auto* dlg = qobject_cast<CDlgPlaceGridOnMap*>(&d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->GridCombo()->setEditText(QStringLiteral("mag"));
            return press(*dlg) ? dlg->result() : int(QDialog::Rejected);
        });
        return LoadGridOnMap(*frame);
    }
    static int LayerCount(CChildFrameMap* w) { return Page(w) ? Page(w)->GetGroupCount() : -1; }

    QString grid;
    int paramsRuns = 0;
};

TEST_F(LoadGridDialog, NewMapMakesASecondMapWindowAroundTheGrid)
{
    const QString first = SaveMap(QStringLiteral("first.map"));
    ASSERT_TRUE(OpenMapFile(*frame, first));
    EXPECT_TRUE(RunLoadGrid([](CDlgPlaceGridOnMap& d) { return d.OnNewMap(); }));
    EXPECT_EQ(paramsRuns, 1);
    ASSERT_EQ(Windows(kMapFrameMap).size(), 2u);
    CChildFrameMap* made = FindMapWindowByPath(*frame, File(QStringLiteral("mag.map")));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(frame->ActiveChildFrame(), made);
    EXPECT_TRUE(made->GetMapDoc()->IsModified());
    EXPECT_NE(Page(made)->FindGroup(QStringLiteral("mag_GRD")), nullptr) << "the grid went onto the new map";
    EXPECT_EQ(LayerCount(FindMapWindowByPath(*frame, first)), 0);
    // The page was laid out around the grid's extent.
    const model::D2DBox* range = Page(made)->GetDataRange();
    EXPECT_DOUBLE_EQ(range->xmin, 1000);
    EXPECT_DOUBLE_EQ(range->xmax, 1400);
    EXPECT_DOUBLE_EQ(range->ymax, 2250);
    EXPECT_GT(Page(made)->GetScaleDenominator(), 0);
    EXPECT_TRUE(Page(made)->IsViewShown(model::kViewData));
}

// A map of the new map's name, open or only on disk, is replaced only after
// the user agreed.
TEST_F(LoadGridDialog, NewMapAsksBeforeReplacingAMapOfThatName)
{
    struct Case {
        const char* name;
        bool open;
        QMessageBox::StandardButton answer;
        bool made;
    };
    const Case cases[] = {
        {"open, No", true, QMessageBox::No, false},
        {"open, Yes", true, QMessageBox::Yes, true},
        {"on disk, No", false, QMessageBox::No, false},
        {"on disk, Yes", false, QMessageBox::Yes, true},
    };
    const QString mapPath = File(QStringLiteral("mag.map"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CChildFrameMap* w : Windows())
            w->CloseWithoutSaving();
        Settle();
        SaveMap(QStringLiteral("mag.map"), 31415);
        const QByteArray before = opentest::ReadBytes(mapPath);
        if (c.open)
            ASSERT_TRUE(OpenMapFile(*frame, mapPath));
        ZrUiScript::ClearRecords();
        ZrUiScript::PushMessageAnswer(c.answer);
        bool stayed = false;
        EXPECT_EQ(RunLoadGrid([&](CDlgPlaceGridOnMap& d) {
                      stayed = !d.OnNewMap();
                      return !stayed;
                  }),
                  c.made);
        ASSERT_GE(Shown(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(),
                  QStringLiteral("The file %1 already exists. Do you want to overwrite it?").arg(mapPath));
        EXPECT_EQ(stayed, !c.made);
        CChildFrameMap* w = FindMapWindowByPath(*frame, mapPath);
        ASSERT_NE(w != nullptr, !c.made && !c.open);
        if (c.made) {
            EXPECT_NE(Page(w)->FindGroup(QStringLiteral("mag_GRD")), nullptr);
            EXPECT_EQ(Windows(kMapFrameMap).size(), 1u);
        } else if (c.open) {
            EXPECT_EQ(Page(w)->GetScaleDenominator(), 31415) << "the open map was left alone";
        }
        // Nothing is written before the new map is saved.
        EXPECT_EQ(opentest::ReadBytes(mapPath), before);
    }
}

TEST_F(LoadGridDialog, CurrentMapNeedsAMapAndTheInputsMustExist)
{
    // No map window: the dialog stays with its message.
    bool ended = true;
    EXPECT_FALSE(RunLoadGrid([&](CDlgPlaceGridOnMap& d) { return ended = d.OnCurrentMap(); }));
    EXPECT_FALSE(ended);
    EXPECT_EQ(LastMessage(), QStringLiteral("There is no map currently, please add a map!"));

    const QString path = SaveMap(QStringLiteral("cur.map"));
    ASSERT_TRUE(OpenMapFile(*frame, path));
    CChildFrameMap* map = FindMapWindowByPath(*frame, path);
    struct Case {
        const char* name;
        const char* grid;
        const char* tbl;  // null: the default template
        const char* message;
    };
    const Case cases[] = {
        {"missing grid", "nothere", nullptr, "The grid %1 does not exist!"},
        {"missing template", "mag", "none", "Color template %1 does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgPlaceGridOnMap dlg(*frame);
        dlg.GridCombo()->setEditText(QLatin1String(c.grid));
        if (c.tbl)
            dlg.TemplateEdit()->setText(QLatin1String(c.tbl));
        EXPECT_FALSE(dlg.OnCurrentMap());
        const QString named = c.tbl ? CComUtil::GetFilePath(CMainFrame::GetDefaultColorTable()) + QStringLiteral("none.tbl")
                                    : File(QStringLiteral("nothere.grd"));
        EXPECT_EQ(LastMessage(), QString::fromLatin1(c.message).arg(named));
    }
    EXPECT_EQ(LayerCount(map), 0);

    // Typed in capitals the name is not extended again; the layer lands.
    QFile::rename(grid, File(QStringLiteral("MAG.GRD")));
    EXPECT_TRUE(RunLoadGrid([](CDlgPlaceGridOnMap& d) {
        d.GridCombo()->setEditText(QStringLiteral("MAG.GRD"));
        return d.OnCurrentMap();
    }));
    EXPECT_NE(Page(map)->FindGroup(QStringLiteral("MAG_GRD")), nullptr);
}

TEST_F(LoadGridDialog, OpenGridsAreOfferedAndTheInputsAreRememberedForTheProject)
{
    const QString sub = File(QStringLiteral("grids"));
    QDir().mkpath(sub);
    const QString other = sub + QStringLiteral("/other.grd");
    opentest::WriteGrid(other, 5, 5);
    ASSERT_NE(OpenGridAsMap(*frame, other), nullptr);
    {
        CDlgPlaceGridOnMap dlg(*frame);
        ASSERT_EQ(dlg.GridCombo()->count(), 1);
        EXPECT_EQ(dlg.GridCombo()->currentText(), QStringLiteral("other.grd"));
        EXPECT_EQ(dlg.GridFolder(), sub + QLatin1Char('/'));
        EXPECT_EQ(dlg.TransformCombo()->currentIndex(), 1);
        dlg.TransformCombo()->setCurrentIndex(0);
        ASSERT_TRUE(dlg.CheckInputs());
        EXPECT_EQ(dlg.GridPath(), other);
    }
    // Written relative to the project folder, read back in front of it.
    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceGridOnMap"), QStringLiteral("GridDir")), QStringLiteral("grids/"));
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceGridOnMap"), QStringLiteral("RenderMode")), QStringLiteral("0"));
    for (CChildFrameMap* w : Windows())
        w->CloseWithoutSaving();
    Settle();
    CDlgPlaceGridOnMap again(*frame);
    EXPECT_EQ(again.GridCombo()->currentText(), QStringLiteral("other.grd"));
    EXPECT_EQ(again.GridFolder(), sub + QLatin1Char('/'));
    EXPECT_EQ(again.TransformCombo()->currentIndex(), 0);
}

// The project folder is cut from a remembered folder only where it leads.
TEST(LoadGridFolders, ProjectFolderIsCutOnlyWhenItIsTheLeadingPart)
{
    const QString project = QStringLiteral("/work/proj/");
    struct Case {
        const char* folder;
        const char* stored;
    };
    const Case cases[] = {
        {"/work/proj/grids/", "grids/"},
        {"/work/proj/", ""},
        {"/data/work/proj/grids/", "/data/work/proj/grids/"},
        {"/elsewhere/", "/elsewhere/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(gridplace::FolderForSettings(QLatin1String(c.folder), project), QLatin1String(c.stored));
    }
    EXPECT_EQ(gridplace::FolderFromSettings(QStringLiteral("grids/"), project), QStringLiteral("/work/proj/grids/"));
    EXPECT_EQ(gridplace::FolderFromSettings(QStringLiteral("/data/"), project), QStringLiteral("/data/"));
    EXPECT_EQ(gridplace::WithGridSuffix(QStringLiteral("mag")), QStringLiteral("mag.grd"));
    EXPECT_EQ(gridplace::WithGridSuffix(QStringLiteral("mag.GRD")), QStringLiteral("mag.GRD"));
    EXPECT_EQ(gridplace::MapNameForGrid(QStringLiteral("mag.GRD")), QStringLiteral("mag.map"));
}

} // namespace load_grid_dialog_tests
