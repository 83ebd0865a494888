// "3D Surface" driven without exec(): Compute, the checks of each colour
// mode, new layers and edits (built before the scene changes) and the
// remembered inputs.
#include "scene3d/dialogs/CDlg3DSurface.h"

#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/GridFile.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using zr::scene3d::C3DSurface;
using zr::scene3d::Zr3DBase;

namespace {

// Types file names and numbers into the surface dialog, calls OnCompute and OnOK directly, and
// checks the layer, the recorded messages and the settings file. Grids, pictures and colour tables
// are real files in the scratch folder, which is also the project folder, so a bare name is
// enough. The usual path is Grid to write a file, Open to make the dialog, TypeSurface to fill in
// the computed values, then changes to single fields and OnOK. Fields that a test sets itself must
// come after TypeSurface, because computing overwrites some of them.
class SurfaceDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        QFile table(dir.File(QStringLiteral("rgb.tbl")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        // One heading row and three colour rows; a layer that uses this table ends up with three
        // TemplateColors.
        table.write("red green blue\n255 0 0\n0 255 0\n0 0 255\n");
    }

    // A 2 x 2 grid of cells `cw` x `ch` from (x0, y0) holding `low` and `high`.
    QString Grid(const QString& name, double x0, double y0, double cw, double ch, double low, double high)
    {
        // The smallest grid that still has a range: one node holds high and three hold low, so the
        // minimum is low and the maximum is high. Writing the same name again replaces the file,
        // which the tests use to change a grid between passes.
        zr::GridGeometry g;
        g.columns = 2;
        g.rows = 2;
        g.originX = x0;
        g.originY = y0;
        g.cellWidth = cw;
        g.cellHeight = ch;
        g.nullValue = -99999;
        EXPECT_TRUE(zr::WriteNativeGrid(dir.File(name), g, std::vector<double>{low, high, low, low}));
        return dir.File(name);
    }

    // The dialog over the scene, the template folder the scratch folder.
    std::unique_ptr<CDlg3DSurface> Open(C3DSurface* edit = nullptr, const QStringList& openGrids = {})
    {
        // A null edit layer means a new surface. The default table is a valid one, so tests that
        // do not care about colours can press OK without touching the template. The setters come
        // before OnInitDialog, which fills the widgets from them.
        auto d = std::make_unique<CDlg3DSurface>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetOpenGrids(openGrids, 0);
        d->SetSettingsFile(dir.File(QStringLiteral("Survey.zr3d.ini")), dir.Path());
        d->SetDefaultColorTable(dir.File(QStringLiteral("rgb.tbl")));
        d->OnInitDialog();
        return d;
    }

    // Types a surface grid name (as the user would: the folder stays) and computes.
    static void TypeSurface(CDlg3DSurface& d, const QString& name)
    {
        // Setting the text alone does not stand in for the Compute step, so it is called
        // explicitly. It fills the base, scale and clip fields from the grid's statistics.
        d.m_surfaceGrid->setEditText(name);
        d.OnCompute();
    }
};

TEST_F(SurfaceDialogTest, ComputeFillsBaseScaleAndClipsFromTheGrid)
{
    // 98.7 - 12.3 = 86.4 is at least 50, so the clips go outwards to 12 and 99. 48.7 - 12.3 = 36.4
    // is below it, so they stay at 12.3 and 48.7. The base keeps the exact minimum in both cases.
    struct Case {
        double low, high;
        const char* clipMin;
        const char* clipMax;
    };
    // Ranges of 50 and more are widened to whole numbers.
    const Case cases[] = {{12.3, 98.7, "12", "99"}, {12.3, 48.7, "12.3", "48.7"}};
    for (const Case& c : cases) {
        Grid(QStringLiteral("g.grd"), 0, 0, 5000, 3000, c.low, c.high);
        auto d = Open();
        TypeSurface(*d, QStringLiteral("g.grd"));
        EXPECT_EQ(d->m_base->text(), QStringLiteral("12.3"));
        // The scale makes the relief a quarter as high as the 3000 between the two rows of nodes.
        // The small addend keeps the division defined for a flat grid, whose range is 0.
        EXPECT_EQ(d->m_scale->text(), zr::FormatTrimmed(3000.0 / (c.high - c.low + 0.00001) * 0.25));
        EXPECT_EQ(d->m_clipMinimum->text(), QString::fromLatin1(c.clipMin));
        EXPECT_EQ(d->m_clipMaximum->text(), QString::fromLatin1(c.clipMax));
    }
    // Fixes one result as a literal, because the check in the loop repeats the formula: 3000 /
    // 86.40001 * 0.25 gives 8.680555 as text.
    EXPECT_EQ(zr::FormatTrimmed(3000.0 / (86.4 + 0.00001) * 0.25), QStringLiteral("8.680555"));

    // A name without a file changes nothing; a file that is no grid says so.
    auto d = Open();
    // A marker value the grids here would not produce; if it survives, Compute left the fields
    // alone.
    d->m_base->setText(QStringLiteral("7"));
    TypeSurface(*d, QStringLiteral("missing.grd"));
    EXPECT_EQ(d->m_base->text(), QStringLiteral("7"));
    // The record has not been cleared in this test, so this also shows that the successful
    // computes above were silent.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    QFile junk(dir.File(QStringLiteral("junk.grd")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a grid at all");
    junk.close();
    zr::ZrUiScript::ClearRecords();
    TypeSurface(*d, QStringLiteral("junk.grd"));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().contains(QStringLiteral("Reading information error!")));
}

TEST_F(SurfaceDialogTest, ColourGridMustOverlapTheSurface)
{
    Grid(QStringLiteral("s.grd"), 0, 0, 100, 100, 1, 9);
    // Colour grids are 200 wide as well. One from 5000 covers 5000 to 5200 and misses the surface,
    // one from 150 shares 150 to 200, and one from 200 has just the edge in common, which still
    // counts as overlap. The middle case would fail if the surface were taken to end at its last
    // node, 100.
    struct Case {
        const char* what;
        double x0;
        bool accepted;
    };
    // The surface covers [0, 200] (one cell beyond its last node).
    const Case cases[] = {{"entirely east", 5000, false}, {"partly overlapping", 150, true}, {"touching", 200, true}};
    for (const Case& c : cases) {
        // Takes away the layer an accepted case left behind. Otherwise the next pass would ask
        // about replacing it and the layer count would not start from 0.
        scene.RemoveLayer(scene.FindLayer(QStringLiteral("s.grd")));
        Grid(QStringLiteral("c.grd"), c.x0, 0, 100, 100, 1, 9);
        auto d = Open();
        TypeSurface(*d, QStringLiteral("s.grd"));
        d->m_colorGrid->setEditText(QStringLiteral("c.grd"));
        zr::ZrUiScript::ClearRecords();
        EXPECT_EQ(d->OnOK(), c.accepted) << c.what;
        // OnOK can be refused for several reasons; looking for this message makes sure that it was
        // the range check.
        const bool refused =
            zr::ZrUiScript::ShownMessages().contains(QStringLiteral("Surface grid range is inconsistent with color grid!"));
        EXPECT_EQ(refused, !c.accepted) << c.what;
        EXPECT_EQ(scene.GetLayerCount(), c.accepted ? 1 : 0) << c.what;
    }
}

TEST_F(SurfaceDialogTest, EachColourModeChecksOnlyItsOwnInputs)
{
    Grid(QStringLiteral("s.grd"), 0, 0, 100, 100, 1, 9);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(QColor(9, 8, 7));
    ASSERT_TRUE(picture.save(dir.File(QStringLiteral("relief.png"))));

    // Picture mode: the colour grid and template may be anything, and are
    // not stored in the layer.
    auto d = Open();
    TypeSurface(*d, QStringLiteral("s.grd"));
    // Switching the mode also enables and disables the fields, so the states below need no further
    // call.
    d->OnRadioImage();
    EXPECT_FALSE(d->m_colorGrid->isEnabled());
    EXPECT_FALSE(d->m_template->isEnabled());
    EXPECT_TRUE(d->m_image->isEnabled());
    // Both inputs of the other mode are made invalid on purpose. If they were checked, a second
    // message would appear and the exact comparison below would fail.
    d->m_colorGrid->setEditText(QString());
    d->m_template->setText(QStringLiteral("gone.tbl"));
    d->m_image->setText(QStringLiteral("nothing.png"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Color image:%1 does not exist!").arg(dir.File(QStringLiteral("nothing.png")))});
    d->m_image->setText(QStringLiteral("relief.png"));
    ASSERT_TRUE(d->OnOK());
    auto* layer = dynamic_cast<C3DSurface*>(scene.FindLayer(QStringLiteral("s.grd")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->RadioGrid, 0);
    EXPECT_TRUE(layer->ColorGrid.isEmpty());
    EXPECT_TRUE(layer->ColorTblName.isEmpty());
    // 4 x 4 pixels with four values each give 64.
    EXPECT_EQ(layer->ImagePixels.size(), 64u);

    // Colour-grid mode: the picture name is neither checked nor stored; a
    // missing template is named.
    scene.RemoveLayer(layer);
    // The layer was removed, so the old pointer is not used again before it is looked up anew
    // further down.
    auto g = Open();
    EXPECT_TRUE(g->m_radioImage->isChecked()); // remembered from the last OK
    g->OnRadioGrid();
    TypeSurface(*g, QStringLiteral("s.grd"));
    g->m_image->setText(QStringLiteral("nothing.png"));
    g->m_colorGrid->setEditText(QStringLiteral("s.grd"));
    g->m_template->setText(QStringLiteral("gone.tbl"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(g->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Color template:%1 file does not exist!").arg(dir.File(QStringLiteral("gone.tbl")))});
    g->m_template->setText(QStringLiteral("rgb.tbl"));
    // The clip fields are free text and have to be checked as numbers on OK. The dialog stays
    // usable after each refusal, and the same one succeeds once the field is corrected.
    g->m_clipMaximum->setText(QStringLiteral("many"));
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(g->OnOK()); // not a number
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    g->m_clipMaximum->setText(QStringLiteral("9"));
    ASSERT_TRUE(g->OnOK());
    layer = dynamic_cast<C3DSurface*>(scene.FindLayer(QStringLiteral("s.grd")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->RadioGrid, 1);
    EXPECT_TRUE(layer->ColorImage.isEmpty());
    EXPECT_EQ(layer->TemplateColors.size(), 3u);
}

TEST_F(SurfaceDialogTest, NewLayerIsNamedAfterTheGridFileAndAskedBeforeReplacing)
{
    Grid(QStringLiteral("Relief.grd"), 0, 0, 100, 100, 1, 9);
    auto d = Open();
    TypeSurface(*d, QStringLiteral("Relief.grd"));
    d->m_colorGrid->setEditText(QStringLiteral("Relief.grd"));
    // The height field becomes zShift, while zBase comes from Compute, which put the grid's
    // minimum of 1 into the base field.
    d->m_height->setText(QStringLiteral("2.5"));
    ASSERT_TRUE(d->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    C3DSurface* layer = dynamic_cast<C3DSurface*>(scene.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), QStringLiteral("Relief.grd"));
    EXPECT_EQ(layer->zShift, 2.5f);
    EXPECT_EQ(layer->zBase, 1.0f);
    EXPECT_EQ(d->ResultLayer(), layer);

    // Again under the name: No keeps everything, Yes rebuilds it in its place.
    layer->Opacity = 0.25f;
    auto again = Open();
    TypeSurface(*again, QStringLiteral("Relief.grd"));
    again->m_colorGrid->setEditText(QStringLiteral("Relief.grd"));
    again->m_height->setText(QStringLiteral("7"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(again->OnOK());
    EXPECT_EQ(layer->zShift, 2.5f);
    // The first answer was used up by the refused attempt. Each OnOK on an existing name asks
    // again and needs its own.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    // The same pointer as before: a surface is replaced by changing the existing layer, so its
    // place in the scene and any pointer to it stay valid.
    EXPECT_EQ(scene.GetLayer(0), layer);
    EXPECT_EQ(layer->zShift, 7.0f);
    EXPECT_EQ(layer->Opacity, 0.25f);
}

TEST_F(SurfaceDialogTest, EditingShowsTheLayerAndAFailedBuildLeavesIt)
{
    Grid(QStringLiteral("s.grd"), 0, 0, 100, 100, 1, 9);
    auto d = Open();
    TypeSurface(*d, QStringLiteral("s.grd"));
    d->m_colorGrid->setEditText(QStringLiteral("s.grd"));
    d->m_transform->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK());
    auto* layer = dynamic_cast<C3DSurface*>(scene.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    // The counter goes up when the geometry is rebuilt, so comparing it shows whether an attempt
    // touched the layer.
    const std::uint64_t generation = layer->GeometryGeneration();

    auto edit = Open(layer);
    // The layer's grid path is shown split up: the bare name in the field, the folder in
    // m_surfaceDir.
    EXPECT_EQ(edit->m_surfaceGrid->currentText(), QStringLiteral("s.grd"));
    EXPECT_EQ(edit->m_surfaceDir, Folder());
    EXPECT_EQ(edit->m_transform->currentIndex(), 1);
    EXPECT_EQ(edit->m_base->text(), QStringLiteral("1"));
    // The range 9 - 1 = 8 is below the limit for widening, so the clips were stored as 1 and 9.
    EXPECT_EQ(edit->m_clipMaximum->text(), QStringLiteral("9"));

    // A picture that exists but cannot be decoded: the build fails after the
    // checks, and the layer stays as it was.
    QFile bad(dir.File(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture");
    bad.close();
    edit->OnRadioImage();
    edit->m_image->setText(QStringLiteral("bad.png"));
    EXPECT_FALSE(edit->OnOK());
    // The dialog is in picture mode at this point, but the layer must still say colour grid. The
    // new state is built completely before anything of it reaches the layer.
    EXPECT_EQ(layer->RadioGrid, 1);
    EXPECT_EQ(layer->GeometryGeneration(), generation);
    EXPECT_EQ(scene.GetLayer(0), layer);

    // The same dialog recovers from the failed build, so a failure must not leave it in a state
    // that blocks the next OK.
    edit->OnRadioGrid();
    edit->m_height->setText(QStringLiteral("-3"));
    ASSERT_TRUE(edit->OnOK());
    EXPECT_EQ(scene.GetLayer(0), layer);
    EXPECT_EQ(layer->GetName(), QStringLiteral("s.grd"));
    EXPECT_EQ(layer->zShift, -3.0f);
    EXPECT_GT(layer->GeometryGeneration(), generation);
}

TEST_F(SurfaceDialogTest, InputsAreRememberedOnOkAndReadForANewLayer)
{
    Grid(QStringLiteral("s.grd"), 0, 0, 100, 100, 1, 9);
    auto d = Open();
    TypeSurface(*d, QStringLiteral("s.grd"));
    d->m_colorGrid->setEditText(QStringLiteral("s.grd"));
    // Compute would give about 3.125 here (100 / 8.00001 * 0.25), so finding 3 in the settings
    // shows that the typed value was stored.
    d->m_scale->setText(QStringLiteral("3"));
    d->m_transform->setCurrentIndex(1);
    ASSERT_TRUE(d->OnOK());
    const zr::ZrIniFile ini(dir.File(QStringLiteral("Survey.zr3d.ini")));
    const QString section = QStringLiteral("3DSurface");
    EXPECT_EQ(ini.GetString(section, QStringLiteral("SurfaceGrid")), QStringLiteral("s.grd"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("RadioGrid")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("RenderMethod")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("VerticalScale")), QStringLiteral("3"));

    // The stored values replace what Compute fills in; an open grid of the
    // stored name elsewhere is listed but the folder stays the project's.
    const QString elsewhere = dir.File(QStringLiteral("other/s.grd"));
    // The folder must exist first; writing the grid into it would otherwise fail.
    QDir().mkpath(dir.File(QStringLiteral("other")));
    Grid(QStringLiteral("other/s.grd"), 0, 0, 100, 100, 1, 9);
    // The open grid has the same file name as the remembered one but lies in another folder, so
    // name and folder can be told apart.
    auto next = Open(nullptr, {elsewhere});
    EXPECT_EQ(next->m_surfaceGrid->currentText(), QStringLiteral("s.grd"));
    EXPECT_EQ(next->m_surfaceDir, Folder());
    EXPECT_EQ(next->m_scale->text(), QStringLiteral("3"));
    EXPECT_EQ(next->m_transform->currentIndex(), 1);
    // Choosing the entry from the list moves the folder.
    next->OnSurfaceGridChosen(0);
    EXPECT_EQ(next->m_surfaceDir, dir.File(QStringLiteral("other/")));

    // Cancel writes nothing.
    auto cancelled = Open();
    cancelled->m_scale->setText(QStringLiteral("99"));
    cancelled->reject();
    // The file is read again through a new object, since ini was loaded before the cancelled run
    // and would not show a change.
    EXPECT_EQ(zr::ZrIniFile(dir.File(QStringLiteral("Survey.zr3d.ini"))).GetString(section, QStringLiteral("VerticalScale")),
              QStringLiteral("3"));
}

TEST_F(SurfaceDialogTest, CommandEntryRunsTheDialogOverTheScene)
{
    Grid(QStringLiteral("s.grd"), 0, 0, 100, 100, 1, 9);
    const QString folder = Folder();
    const QString table = dir.File(QStringLiteral("rgb.tbl"));
    // The dialog is made inside Run3DSurfaceDialog, so this runner is the one place where the test
    // can reach it. It captures by reference, which is fine because the call below returns before
    // the locals go.
    zr::ZrModalDialog::SetRunner([&](QDialog& dialog) {
        auto* d = dynamic_cast<CDlg3DSurface*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        // A new layer: the names resolve in the project folder.
        EXPECT_EQ(d->m_surfaceDir, folder);
        d->m_surfaceGrid->setEditText(QStringLiteral("s.grd"));
        d->OnCompute();
        d->m_colorGrid->setEditText(QStringLiteral("s.grd"));
        // The fixture's default table is not set on this dialog, so the template folder is given
        // by hand.
        d->m_templateDir = folder;
        d->m_template->setText(QStringLiteral("rgb.tbl"));
        // Returns the dialog's own result and not a fixed Accepted, so OnOK must also have closed
        // the dialog as accepted for the entry to return true.
        return d->OnOK() ? d->result() : int(QDialog::Rejected);
    });
    EXPECT_TRUE(zr::scene3d::Run3DSurfaceDialog(nullptr, scene, nullptr));
    ASSERT_EQ(scene.GetLayerCount(), 1);
    auto* layer = dynamic_cast<C3DSurface*>(scene.GetLayer(0));
    ASSERT_NE(layer, nullptr);
    // The table is stored with its full path although only the bare name was typed.
    EXPECT_EQ(layer->ColorTblName, table);

    // Cancelled: nothing changes.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(zr::scene3d::Run3DSurfaceDialog(nullptr, scene, layer));
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(scene.GetLayer(0), layer);
}

} // namespace
