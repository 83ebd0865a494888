// "Quickly Contours" driven without exec(): the suggested spacing, the range
// filled from grids, the placement lent by a surface of the same grid, the
// replacement of a layer of the name only after the new one is built, the
// question before very many levels and the remembered inputs.
#include "scene3d/dialogs/CDlg3DContourQuick.h"

#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/GridFile.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using zr::scene3d::C3DContour;
using zr::scene3d::C3DSurface;
using zr::scene3d::Zr3DBase;

namespace {

// Writes small grid files into the test's folder and opens the dialog on the fixture's scene. Each
// Open uses the same settings file, so a later dialog sees what an earlier successful OK stored.
class ContourQuickDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    // A 21 x 21 cone of 10 m cells from `low` at the rim to `high` in the middle.
    QString Grid(const QString& name, double low, double high)
    {
        zr::GridGeometry g;
        g.columns = 21;
        g.rows = 21;
        g.cellWidth = 10;
        g.cellHeight = 10;
        g.nullValue = -99999;
        std::vector<double> v;
        // The distance from the middle node to a corner, so the low value is reached only in the
        // four corners. With 0 to 1000, the middle of a side still has 1000 - 1000 * 10 / 14.14,
        // about 293.
        const double rim = std::hypot(10.0, 10.0);
        for (int r = 0; r < 21; ++r)
            for (int c = 0; c < 21; ++c)
                v.push_back(high - (high - low) * std::hypot(c - 10.0, r - 10.0) / rim);
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning QString does not allow.
        EXPECT_TRUE(zr::WriteNativeGrid(dir.File(name), g, v));
        return dir.File(name);
    }

    std::unique_ptr<CDlg3DContourQuick> Open(const QStringList& openGrids = {}, int active = 0)
    {
        auto d = std::make_unique<CDlg3DContourQuick>();
        // Scene, grids and settings file have to be set first, because OnInitDialog fills the
        // lists and inputs from them.
        d->SetScene(&scene);
        d->SetOpenGrids(openGrids, active);
        d->SetSettingsFile(dir.File(QStringLiteral("Survey.zr3d.ini")), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // Names typed into both lists (the folder stays the project's).
    static void Type(CDlg3DContourQuick& d, const QString& contour, const QString& surface)
    {
        // This sets the names alone; the tests then call FillRange or type the limits themselves.
        d.m_contourGrid->setEditText(contour);
        d.m_surfaceGrid->setEditText(surface);
    }
};

} // namespace

TEST(ContourSpacing, OneTwentiethRoundedDownToTheDecadeStepIn64Bit)
{
    // The spacing is a twentieth of the range, not of the maximum: 13.7 to 1013.7 gives 1000 / 20
    // = 50, and 123.4 / 20 = 6.17 goes down to 6. An empty, reversed or NaN range gives 0, and so
    // does 0.001, whose twentieth is below the smallest step.
    struct Case {
        double minimum, maximum, spacing;
    };
    for (const Case c : {Case{0, 1000, 50}, Case{0, 123.4, 6}, Case{13.7, 1013.7, 50}, Case{5, 5, 0},
                         Case{9, 5, 0}, Case{0, 0.001, 0},
                         // Ranges whose tenfold thousandth overflows 32 bits.
                         Case{0, 5e6, 250000}, Case{0, 1e7, 500000}, Case{-2e9, 2e9, 2e8},
                         Case{0, 3e18, 1.5e17}, Case{0, std::nan(""), 0}})
        EXPECT_DOUBLE_EQ(zr::scene3d::SuggestContourSpacing(c.minimum, c.maximum), c.spacing)
            << c.minimum << " .. " << c.maximum;
}

TEST_F(ContourQuickDialogTest, AChosenContourGridFillsTheRangeOverRememberedValues)
{
    const QString a = Grid(QStringLiteral("a.grd"), 0, 1000);
    // The range is 123.4, so the suggested spacing is 6 where a.grd gives 50, which tells the two
    // grids apart below.
    const QString b = Grid(QStringLiteral("b.grd"), 12.5, 135.9);
    // Nothing open: both lists empty, the defaults shown.
    auto empty = Open();
    EXPECT_EQ(empty->m_contourGrid->count(), 0);
    EXPECT_EQ(empty->m_spacing->text(), QStringLiteral("50"));
    EXPECT_EQ(empty->m_thickness->text(), QStringLiteral("1.0"));
    EXPECT_EQ(empty->m_label->currentIndex(), 0);
    EXPECT_EQ(empty->m_labelSize->text(), QStringLiteral("15.0"));

    // A successful OK remembers the inputs once.
    Type(*empty, QStringLiteral("b.grd"), QStringLiteral("b.grd"));
    // The limits 1 and 2 and the spacing 10 differ from what b.grd gives, so the reopened dialog
    // shows which source it used.
    empty->m_minimum->setText(QStringLiteral("1"));
    empty->m_maximum->setText(QStringLiteral("2"));
    empty->m_spacing->setText(QStringLiteral("10"));
    empty->m_thickness->setText(QStringLiteral("2.5"));
    empty->m_label->setCurrentIndex(1);
    empty->m_labelSize->setText(QStringLiteral("22"));
    empty->SetLineColor(0x00FF00);
    ASSERT_TRUE(empty->OnOK());

    // Opened again with grids open: the contour grid's range and spacing win
    // over the remembered ones; the other inputs come back.
    auto d = Open({a, b}, 0);
    EXPECT_EQ(d->m_contourGrid->currentText(), QStringLiteral("b.grd"));
    EXPECT_EQ(d->m_minimum->text(), QStringLiteral("12.5"));
    EXPECT_EQ(d->m_maximum->text(), QStringLiteral("135.9"));
    EXPECT_EQ(d->m_spacing->text(), QStringLiteral("6"));
    EXPECT_EQ(d->m_thickness->text(), QStringLiteral("2.5"));
    EXPECT_EQ(d->m_label->currentIndex(), 1);
    EXPECT_EQ(d->m_labelSize->text(), QStringLiteral("22"));
    EXPECT_EQ(d->LineColor(), 0x00FF00u);
    // The button's shown colour is separate from the dialog's value, so both have to be restored.
    EXPECT_EQ(d->m_colorButton->ShownColor(), 0x00FF00u);

    d->OnContourGridChosen(0);
    EXPECT_EQ(d->m_maximum->text(), QStringLiteral("1000"));
    EXPECT_EQ(d->m_spacing->text(), QStringLiteral("50"));
    d->m_minimum->setText(QStringLiteral("0"));
    d->m_maximum->setText(QStringLiteral("5000000"));
    // Works from the typed limits and not from the grid: 5000000 / 20 = 250000.
    d->OnDefaultSpacing();
    EXPECT_EQ(d->m_spacing->text(), QStringLiteral("250000"));

    // Cleared so that the list below holds just the message of this call.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(d->FillRange(dir.File(QStringLiteral("gone.grd"))));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("%1 The file does not exist!").arg(dir.File(QStringLiteral("gone.grd")))});
}

TEST_F(ContourQuickDialogTest, ASurfaceOfTheSameGridLendsItsPlacementAndRange)
{
    const QString grid = Grid(QStringLiteral("dem.grd"), 0, 400);
    // A valid grid that no surface layer in the scene uses; the second case needs it.
    Grid(QStringLiteral("other.grd"), 0, 400);
    auto surface = std::make_unique<C3DSurface>();
    surface->SetName(QStringLiteral("dem.grd"));
    // The path is compared ignoring case.
    surface->SurfaceGrid = dir.Path() + QStringLiteral("/DEM.GRD");
    ASSERT_TRUE(QString::compare(surface->SurfaceGrid, grid, Qt::CaseInsensitive) == 0);
    // None of these equal the typed limits or the neutral placement 0, 0, 1, so a value that was
    // not taken over shows.
    surface->RangeMin = 20;
    surface->RangeMax = 300;
    surface->zShift = 5;
    surface->zBase = 2;
    surface->zScale = 3;
    scene.AddLayer(std::move(surface));

    struct Case {
        const char* surfaceName;
        double rangeMin, rangeMax;
        float shift, base, scale;
    };
    // The first case takes range and placement from the surface layer, over the typed 1 and 2. In
    // the second, the chosen surface grid has no layer, so the typed range stays, with shift 0,
    // base 0 and scale 1.
    for (const Case c : {Case{"dem.grd", 20, 300, 5, 2, 3}, Case{"other.grd", 1, 2, 0, 0, 1}}) {
        auto d = Open();
        Type(*d, QStringLiteral("dem.grd"), QString::fromLatin1(c.surfaceName));
        d->m_minimum->setText(QStringLiteral("1"));
        d->m_maximum->setText(QStringLiteral("2"));
        d->m_spacing->setText(QStringLiteral("25"));
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes); // replaces the previous case's layer
        ASSERT_TRUE(d->OnOK()) << c.surfaceName;
        auto* layer = dynamic_cast<C3DContour*>(scene.FindLayer(QStringLiteral("Contourdem.grd")));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer, d->ResultLayer());
        EXPECT_EQ(layer->RangeMin, c.rangeMin) << c.surfaceName;
        EXPECT_EQ(layer->RangeMax, c.rangeMax) << c.surfaceName;
        EXPECT_EQ(layer->zShift, c.shift) << c.surfaceName;
        EXPECT_EQ(layer->zBase, c.base) << c.surfaceName;
        EXPECT_EQ(layer->zScale, c.scale) << c.surfaceName;
        // The interval comes from the dialog in both cases; a surface does not lend it.
        EXPECT_EQ(layer->ContourInterval, 25);
        EXPECT_GT(layer->GetFeatureCount(), 0);
    }
    // The surface and one contour layer: the second case replaced the first one's.
    EXPECT_EQ(scene.GetLayerCount(), 2);
}

TEST_F(ContourQuickDialogTest, ALayerOfTheNameGoesOnlyOnceItsReplacementIsBuilt)
{
    Grid(QStringLiteral("c.grd"), 0, 100);
    // The file exists but holds no grid, so the failure comes from building and not from a missing
    // file.
    QFile junk(dir.File(QStringLiteral("junk.grd")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a grid at all");
    junk.close();

    auto first = Open();
    Type(*first, QStringLiteral("c.grd"), QStringLiteral("c.grd"));
    first->FillRange(dir.File(QStringLiteral("c.grd")));
    ASSERT_TRUE(first->OnOK());
    C3DContour* old = first->ResultLayer();
    ASSERT_EQ(scene.FindLayer(QStringLiteral("Contourc.grd")), old);

    // No: the dialog stays open and nothing changes.
    auto d = Open();
    Type(*d, QStringLiteral("c.grd"), QStringLiteral("junk.grd"));
    d->FillRange(dir.File(QStringLiteral("c.grd")));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Contourc.grd The layer already exists. Do you want to replace it?")});
    // Yes, but the surface is no grid: the build fails and the old layer stays.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    // Still the same object: the old layer must not be taken out until the new one is complete, or
    // a failed build would lose it.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Contourc.grd")), old);
    // Yes with a good build: the new layer takes the name's place.
    d->m_surfaceGrid->setEditText(QStringLiteral("c.grd"));
    d->m_spacing->setText(QStringLiteral("5"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);
    // Looked up by name again, since the old pointer is no longer usable. The two addresses are
    // not compared, because the new layer may be given the same one.
    auto* now = dynamic_cast<C3DContour*>(scene.FindLayer(QStringLiteral("Contourc.grd")));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->ContourInterval, 5);
}

TEST_F(ContourQuickDialogTest, VeryManyLevelsAskFirstAndNoBuildsNothing)
{
    Grid(QStringLiteral("c.grd"), 0, 10000);
    auto d = Open();
    Type(*d, QStringLiteral("c.grd"), QStringLiteral("c.grd"));
    d->FillRange(dir.File(QStringLiteral("c.grd")));
    // 0 to 10000 in steps of 0.001 makes about ten million levels, far more than the dialog builds
    // without asking.
    d->m_spacing->setText(QStringLiteral("0.001"));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(QStringLiteral("contour levels")))
        << zr::ZrUiScript::ShownMessages()[0].toStdString();
    EXPECT_EQ(scene.GetLayerCount(), 0);
    // A refused OK must not remember its inputs, so no settings file has been written.
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("Survey.zr3d.ini"))));

    // A spacing of 0 (a flat grid's suggestion) is refused by the checks.
    d->m_spacing->setText(QStringLiteral("0"));
    zr::ZrUiScript::ClearRecords();
    // No answer is pushed for this call: the check refuses the spacing with a single message
    // before any question comes up.
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}
