// "Load Section Grid" driven without exec(): the file choice, the template
// lookup, where the grids go, what Undo takes back, what missing or damaged
// files change (nothing) and what the map's settings file remembers.
#include "section/dialogs/CDlgLoadSGrid.h"

#include "SecDialogTestPage.h"

#include "libs/raster/GridFile.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/layers/CSectionGrid.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::section::CSectionGrid;

// Runs the section grid loading dialog against a scratch page and checks what it leaves on that
// page, in its history and in the map's settings file. A test opens a dialog, queues an answer for
// the file question, sets the group text and then calls the OK handler directly, so no event loop
// is needed. View and history counts taken before OK are compared with those after it, since the
// page outlives each dialog. Results are found again by name: a group view at the top level, a map
// view named after the grid below it, and the layer inside that view.
class LoadSGridTest : public zr::test::SecDialogFolderTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp returns only from that function; this wrapper
        // also stops here, before files are written to a folder that may not be there.
        ASSERT_NO_FATAL_FAILURE(zr::test::SecDialogFolderTest::SetUp());
        WriteTemplate(QStringLiteral("Rainbow.tbl"));
        WriteGrid(QStringLiteral("Res.grd"));
        WriteGrid(QStringLiteral("a.grd"));
        WriteGrid(QStringLiteral("b.grd"));
    }

    // The file name is written exactly as given, extension and case included, which the lookup
    // test relies on.
    void WriteTemplate(const QString& name) { WriteFile(name, "Red Green Blue\n0 0 255\n0 255 0\n255 0 0\n"); }

    // Writes 6 × 4 = 24 nodes with the values 1 to 24, so the grid is not constant. A failed
    // assertion leaves only this helper, but gtest still skips the test body when SetUp has
    // recorded a fatal failure.
    void WriteGrid(const QString& name)
    {
        zr::GridGeometry geometry;
        geometry.columns = 6;
        geometry.rows = 4;
        geometry.originX = 100.0;
        geometry.originY = -40.0;
        geometry.cellWidth = 10.0;
        geometry.cellHeight = 10.0;
        std::vector<double> values;
        for (int i = 0; i < geometry.columns * geometry.rows; ++i)
            values.push_back(1.0 + i);
        QString error;
        ASSERT_TRUE(zr::WriteNativeGrid(dir.filePath(name), geometry, values, &error)) << error.toStdString();
    }

    // The dialog on the page with its template folder in the scratch folder.
    std::unique_ptr<CDlgLoadSGrid> Open()
    {
        auto d = std::make_unique<CDlgLoadSGrid>();
        d->m_pSecMap = s.page;
        d->SetDocument(s.doc.get());
        d->OnInitDialog();
        // Set after OnInitDialog, which fills these inputs from the map's settings; set earlier,
        // they could be overwritten by what a previous load stored.
        d->m_strTblDir = Folder();
        d->m_template->setText(QStringLiteral("Rainbow"));
        return d;
    }

    // Chooses the files through the file question and the group view by text.
    void Choose(CDlgLoadSGrid& d, const QStringList& names, const QString& group)
    {
        QStringList paths;
        for (const QString& n : names)
            paths << dir.filePath(n);
        // The answer has to be queued before OnBrowseGrid asks its question. The names need not
        // exist on disk, which is how the tests pass a missing file.
        zr::ZrUiScript::PushFileAnswer(paths);
        d.OnBrowseGrid();
        // Typing into the combo box does not move its current index, so the dialog has to match
        // the text to a listed group itself or make a new one.
        d.m_sectionMap->setEditText(group);
    }

    // Searches the views whose parent is -1, the top level. The comparison is case-sensitive and
    // the first match wins; -1 means none, so callers check for >= 0.
    int TopLevelNamed(const QString& name) const
    {
        for (int id : zr::test::Children(*s.page, -1)) {
            if (s.page->GetViewById(id)->strName == name)
                return id;
        }
        return -1;
    }

    // Check the parent id before calling: passing the -1 of a failed search would look through the
    // top level instead.
    int ChildNamed(int parent, const QString& name) const
    {
        for (int id : zr::test::Children(*s.page, parent)) {
            if (s.page->GetViewById(id)->strName == name)
                return id;
        }
        return -1;
    }

    int HistoryCount() const { return s.page->GetHistory()->GetCount(); }
};

TEST_F(LoadSGridTest, OffersTheGroupViewsAndChoosesEachFileOnce)
{
    auto d = Open();
    // Only top-level section groups, with their ids.
    ASSERT_EQ(d->m_sectionMap->count(), 2);
    EXPECT_EQ(d->m_sectionMap->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(d->m_sectionMap->itemData(0).toInt(), s.groupA);
    EXPECT_EQ(d->m_sectionMap->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(d->m_transform->currentText(), QStringLiteral("Linear"));
    EXPECT_EQ(d->m_strGridDir, Folder());

    // a.grd is named twice and kept once, at its first position, so the list is a, b and the shown
    // text joins the two names with a bar.
    Choose(*d, {QStringLiteral("a.grd"), QStringLiteral("b.grd"), QStringLiteral("a.grd")}, QStringLiteral("A"));
    EXPECT_EQ(d->m_arrGridPath, (QStringList{dir.filePath("a.grd"), dir.filePath("b.grd")}));
    EXPECT_EQ(d->m_gridNames->text(), QStringLiteral("a.grd|b.grd"));

    // A second choice replaces the list and starts in the first file's folder.
    QDir(dir.path()).mkdir(QStringLiteral("more"));
    // Emptied so that the folder checked below can only come from the new choice.
    d->m_strGridDir.clear();
    zr::ZrUiScript::PushFileAnswer(QStringList{dir.filePath("more/c.grd")});
    d->OnBrowseGrid();
    EXPECT_EQ(d->m_arrGridPath, QStringList{dir.filePath("more/c.grd")});
    EXPECT_EQ(d->m_gridNames->text(), QStringLiteral("c.grd"));
    EXPECT_EQ(d->m_strGridDir, dir.filePath("more/"));
    // A cancelled choice keeps what was chosen.
    zr::ZrUiScript::PushFileAnswer(QStringList{});
    d->OnBrowseGrid();
    EXPECT_EQ(d->m_gridNames->text(), QStringLiteral("c.grd"));
}

TEST_F(LoadSGridTest, TemplateNamesAreLookedUpWithTheirExtension)
{
    // The upper-case extension must count as one already present; adding another would ask for
    // OCEAN.TBL.tbl.
    WriteTemplate(QStringLiteral("OCEAN.TBL"));
    struct Case {
        const char* typed;
        const char* path; // the template the layer gets; empty: refused
    };
    const Case cases[] = {
        {"Rainbow", "Rainbow.tbl"},
        {"OCEAN.TBL", "OCEAN.TBL"},
        {"Missing", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto d = Open();
        // Each case loads into a group of its own, so a view left by an earlier case cannot
        // satisfy the search below.
        Choose(*d, {QStringLiteral("Res.grd")}, QStringLiteral("Loaded ") + c.typed);
        d->m_template->setText(QString::fromUtf8(c.typed));
        const int views = s.page->GetViewCount();
        const int records = HistoryCount();
        // Drops earlier messages, so the list compared below holds only what OnOK shows.
        zr::ZrUiScript::ClearRecords();
        d->OnOK();
        if (*c.path == 0) {
            EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
                      QStringList{QStringLiteral("Color template not found!\n") + dir.filePath("Missing.tbl")});
            // Compared with Accepted because a dialog still open and a rejected one both have the
            // result 0.
            EXPECT_NE(d->result(), int(QDialog::Accepted));
            EXPECT_EQ(s.page->GetViewCount(), views);
            EXPECT_EQ(HistoryCount(), records);
            continue;
        }
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
        const int group = TopLevelNamed(QStringLiteral("Loaded ") + c.typed);
        ASSERT_GE(group, 0);
        const int map = ChildNamed(group, QStringLiteral("Res"));
        ASSERT_GE(map, 0);
        auto* layer = dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(QStringLiteral("Res"), map));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->GetColorTemplatePath(), dir.filePath(QString::fromUtf8(c.path)));
    }
}

TEST_F(LoadSGridTest, AGridGoesIntoAMapViewOfItsNameFittedToTheGroup)
{
    auto d = Open();
    Choose(*d, {QStringLiteral("Res.grd")}, QStringLiteral("b")); // the listed "B", typed in another case
    // Entry 1 is the histogram equalisation; it reaches the layer as Rendering 1, checked below.
    d->m_transform->setCurrentIndex(1);
    d->OnOK();
    ASSERT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(d->LastOutcome().placed, 1);
    // Searching below the existing group's id shows that the typed "b" was matched to "B" and did
    // not create a second group.
    const int map = ChildNamed(s.groupB, QStringLiteral("Res"));
    ASSERT_GE(map, 0);
    const ParentName* view = s.page->GetViewById(map);
    EXPECT_EQ(view->nKind, zr::model::kViewKindSection);
    EXPECT_EQ(view->nImage, zr::model::kSecTreeImageSection);
    auto* layer = dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(QStringLiteral("Res"), map));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->type, zr::model::kGroupTypeSectionGrid);
    EXPECT_EQ(layer->GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(layer->Rendering, 1);
    EXPECT_EQ(layer->Legend, 1);
    EXPECT_EQ(layer->GetGridPath(), dir.filePath("Res.grd"));
    // The builder's companions share the view; everything sits inside it.
    EXPECT_NE(s.page->FindGroupInView(QStringLiteral("Legend"), map), nullptr);
    const D2DBox* extent = layer->GetMapExtent();
    ASSERT_NE(extent, nullptr);
    // The small tolerance absorbs rounding from fitting the grid into the view.
    EXPECT_GE(extent->xmin, view->rcView.xmin - 1e-9);
    EXPECT_LE(extent->xmax, view->rcView.xmax + 1e-9);
    EXPECT_GE(extent->ymin, view->rcView.ymin - 1e-9);
    EXPECT_LE(extent->ymax, view->rcView.ymax + 1e-9);
    EXPECT_TRUE(s.doc->IsModified());
}

TEST_F(LoadSGridTest, LoadingTheSameGridTwiceReplacesItsLayersInOneUndoStep)
{
    const int views = s.page->GetViewCount();
    const int records = HistoryCount();
    auto first = Open();
    Choose(*first, {QStringLiteral("Res.grd")}, QStringLiteral("Section Map"));
    first->OnOK();
    ASSERT_EQ(first->result(), int(QDialog::Accepted));
    const int group = TopLevelNamed(QStringLiteral("Section Map"));
    ASSERT_GE(group, 0);
    EXPECT_EQ(s.page->GetViewById(group)->nKind, zr::model::kViewKindSectionSet);
    const int map = ChildNamed(group, QStringLiteral("Res"));
    ASSERT_GE(map, 0);
    // Creating the group, the map view and its layers counts as a single history record.
    EXPECT_EQ(HistoryCount(), records + 1);
    const std::vector<QString> layers = zr::test::LayerNames(*s.page, map);

    // The new group view is now listed; the same file again, equalised.
    auto second = Open();
    ASSERT_GE(second->m_sectionMap->findText(QStringLiteral("Section Map")), 0);
    Choose(*second, {QStringLiteral("Res.grd")}, QStringLiteral("SECTION MAP"));
    // The first load used entry 0, so Rendering tells the two loads apart: 0 before, 1 after.
    second->m_transform->setCurrentIndex(1);
    second->OnOK();
    ASSERT_EQ(second->result(), int(QDialog::Accepted));
    // The same single id means the map view was reused, not joined by a second one called Res.
    EXPECT_EQ(zr::test::Children(*s.page, group), std::vector<int>{map});
    // Equal name lists show that the old layers were replaced; stacking would list each name
    // twice.
    EXPECT_EQ(zr::test::LayerNames(*s.page, map), layers);
    auto* replaced = dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(QStringLiteral("Res"), map));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->Rendering, 1);
    EXPECT_EQ(HistoryCount(), records + 2);

    // One Undo brings the first load's layers back, a second the page before.
    s.page->GetHistory()->Undo();
    // Looked up again after the Undo, because the pointer taken before it may no longer belong to
    // the page.
    auto* back = dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(QStringLiteral("Res"), map));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Rendering, 0);
    EXPECT_EQ(zr::test::LayerNames(*s.page, map), layers);
    s.page->GetHistory()->Undo();
    EXPECT_EQ(TopLevelNamed(QStringLiteral("Section Map")), -1);
    EXPECT_EQ(s.page->GetViewCount(), views);
}

TEST_F(LoadSGridTest, MissingAndDamagedFilesAreNamedAndChangeNothing)
{
    // This file exists but cannot be parsed, so it gets past a check for existence and fails only
    // when read.
    QFile damaged(dir.filePath("damaged.grd"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a grid at all");
    // Closing flushes the text to disk before a dialog opens the file.
    damaged.close();

    // A missing file is named; the others load and the dialog closes.
    auto d = Open();
    // The missing file comes first, so a.grd loads only if the dialog carries on after the
    // failure.
    Choose(*d, {QStringLiteral("gone.grd"), QStringLiteral("a.grd")}, QStringLiteral("A"));
    zr::ZrUiScript::ClearRecords();
    d->OnOK();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Section grid file not found!\n") + dir.filePath("gone.grd")});
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_GE(ChildNamed(s.groupA, QStringLiteral("a")), 0);

    // Nothing there, or nothing readable: the page and its history stay.
    for (const char* name : {"gone.grd", "damaged.grd"}) {
        SCOPED_TRACE(name);
        // Counted afresh in each pass, since the load above has already changed the page and its
        // history.
        const int views = s.page->GetViewCount();
        const int records = HistoryCount();
        auto e = Open();
        Choose(*e, {QString::fromUtf8(name)}, QStringLiteral("New group"));
        zr::ZrUiScript::ClearRecords();
        e->OnOK();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        // value(0) yields an empty string for an empty list, so a missing message fails the check
        // without an out-of-range access.
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().value(0).contains(QString::fromUtf8(name)));
        EXPECT_NE(e->result(), int(QDialog::Accepted));
        EXPECT_EQ(s.page->GetViewCount(), views);
        // The group view must not remain as an empty shell when no grid could be placed in it.
        EXPECT_EQ(TopLevelNamed(QStringLiteral("New group")), -1);
        EXPECT_EQ(HistoryCount(), records);
    }
}

TEST_F(LoadSGridTest, TheInputsComeBackFromTheMapsSettingsFile)
{
    auto d = Open();
    Choose(*d, {QStringLiteral("Res.grd")}, QStringLiteral("Section Map"));
    d->m_transform->setCurrentIndex(1);
    d->OnOK();
    ASSERT_EQ(d->result(), int(QDialog::Accepted));
    const zr::ZrIniFile ini(s.page->GetIniFilePath());
    EXPECT_EQ(ini.GetString("Sec_LoadSGrid", "Rendering"), QStringLiteral("1"));
    // The template was typed as "Rainbow"; the stored name is the resolved one, with its
    // extension.
    EXPECT_EQ(ini.GetString("Sec_LoadSGrid", "TblName"), QStringLiteral("Rainbow.tbl"));
    EXPECT_EQ(ini.GetString("Sec_LoadSGrid", "TblDir"), Folder());
    EXPECT_EQ(ini.GetString("Sec_LoadSGrid", "SelView"), QStringLiteral("Section Map"));

    // Built by hand because Open() would overwrite the template and its folder, the very inputs to
    // be read back.
    auto again = std::make_unique<CDlgLoadSGrid>();
    again->m_pSecMap = s.page;
    again->OnInitDialog();
    EXPECT_EQ(again->m_transform->currentText(), QStringLiteral("Histogram Equalization"));
    EXPECT_EQ(again->m_template->text(), QStringLiteral("Rainbow.tbl"));
    EXPECT_EQ(again->m_strTblDir, Folder());
    EXPECT_EQ(again->m_sectionMap->currentText(), QStringLiteral("Section Map"));

    // A map without a file keeps no settings anywhere.
    s.page->SetFilePath(QString());
    // The dialog was initialised while the page still had a path, so the settings path must follow
    // the page at the time of the call.
    EXPECT_TRUE(again->SettingsPath().isEmpty());
}

} // namespace
