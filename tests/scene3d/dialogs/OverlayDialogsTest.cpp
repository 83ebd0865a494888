// The interface loader, the colour bar and the north arrow dialogs driven
// without exec(): layers by interface with one replace question, damaged
// files, the bar's classes and starting point, the corner picked by a
// scripted click through the pick session, and the arrow's voxel list.
#include "scene3d/dialogs/CDlg3DLegend.h"
#include "scene3d/dialogs/CDlg3DLoadStrataSurface.h"
#include "scene3d/dialogs/CDlg3DNorthArrow.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"

#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLegend.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zr::scene3d;

namespace {

// Runs the loader, colour bar and north arrow dialogs by filling their widgets and calling OnOK
// directly, then compares the layers left in the inherited scene with the messages ZrUiScript
// recorded. A dialog gets its scene, and any settings file or edited layer, before OnInitDialog,
// because the widgets are filled there. An answer to a question has to be pushed before the OnOK
// that asks it. Files are written to the scratch folder dir, and expected message paths are built
// from it.
class OverlayDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void TearDown() override
    {
        // The pick session is one object shared by the whole process. A test that stops at a
        // failed ASSERT between OnLocation and the click would leave it running into the next
        // test, so it is ended before the base class clears up.
        zr::MapPickSession::Instance().Cancel();
        Dialog3DTest::TearDown();
    }

    // m.zrface with the interfaces A and B.
    QString WriteAB()
    {
        std::vector<StrataInterface> faces(2);
        faces[0].name = QStringLiteral("A");
        faces[0].colour = 0x0000FF;
        faces[0].vertices = {{0, 0, 1, 0, 0, 1}, {10, 0, 1, 0, 0, 1}, {0, 10, 2, 0, 0, 1}};
        faces[1].name = QStringLiteral("B");
        faces[1].colour = 0x00FF00;
        faces[1].vertices = {{0, 0, -5, 0, 0, 1}, {10, 0, -5, 0, 0, 1}, {0, 10, -4, 0, 0, 1}};
        const QString path = dir.File(QStringLiteral("m.zrface"));
        // EXPECT is used because the function returns a value; the ASSERT macros return without
        // one and do not compile here.
        EXPECT_TRUE(WriteFaceFile(path, faces));
        return path;
    }

    // Method 0 puts the whole file into one layer, method 1 makes one layer per interface. The
    // text is typed as a user would, so "m" and "m.zrface" both reach m.zrface in the scratch
    // folder. OnOK is left to the test, which may have to push an answer first.
    std::unique_ptr<CDlg3DLoadStrataSurface> OpenLoader(const QString& text, int method)
    {
        auto d = std::make_unique<CDlg3DLoadStrataSurface>();
        d->SetScene(&scene);
        d->OnInitDialog();
        d->m_file->setText(text);
        d->m_method->setCurrentIndex(method);
        return d;
    }

    // Names come in scene order, so comparing the list checks the order of the layers as well as
    // which ones exist.
    QStringList LayerNames() const
    {
        QStringList names;
        for (int i = 0; i < scene.GetLayerCount(); ++i)
            names << scene.GetLayer(i)->GetName();
        return names;
    }
};

// A voxel layer stands in for the voxel kind this build does not have yet.
class TestVoxelLayer : public C3DLayer {
public:
    // The layer type given to the base class is all that makes this a voxel layer; it has no data,
    // which is enough for filling the reference lists.
    TestVoxelLayer() : C3DLayer(layer3d::kVoxel) {}
};

// A surface with five colour classes and six boundaries.
std::unique_ptr<C3DSurface> FiveClassSurface(const QString& name)
{
    // Only the class table is filled and no geometry is built. The bar copies these two lists, so
    // a source with n colours needs n + 1 boundaries to give a matching bar.
    auto s = std::make_unique<C3DSurface>();
    s->SetName(name);
    s->TemplateColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    s->Boundaries = {0, 10, 20, 30, 40, 50};
    return s;
}

} // namespace

TEST_F(OverlayDialogTest, LoadingByLayersMakesOneLayerPerInterfaceWithOneReplaceQuestion)
{
    // The returned path is not needed: the loader is given the bare name and has to add the
    // extension and folder itself.
    WriteAB();
    auto d = OpenLoader(QStringLiteral("m"), 1);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(LayerNames(), (QStringList{QStringLiteral("m_A"), QStringLiteral("m_B")}));
    auto* a = dynamic_cast<C3DStrataSurface*>(scene.FindLayer(QStringLiteral("m_A")));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Interfaces.size(), 1u);
    EXPECT_EQ(a->Interfaces[0].colour, 0x0000FFu);
    EXPECT_DOUBLE_EQ(a->Extent.maxZ, 2.0);

    // Both exist: one Yes replaces both, the second is not asked.
    C3DLayer* oldA = scene.FindLayer(QStringLiteral("m_A"));
    // Empties the record so that the list compared below holds just the messages of the second
    // load.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    auto again = OpenLoader(QStringLiteral("m.zrface"), 1);
    ASSERT_TRUE(again->OnOK());
    // The whole list is compared, not searched. A second question for m_B would add an entry and
    // fail here, even though m_B was also in the scene.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("m_A The layer already exists. Do you want to replace it?")});
    EXPECT_EQ(scene.GetLayerCount(), 2);
    EXPECT_NE(scene.FindLayer(QStringLiteral("m_A")), oldA);

    // No: nothing of the file is loaded and the dialog still closes with OK.
    C3DLayer* keptA = scene.FindLayer(QStringLiteral("m_A"));
    C3DLayer* keptB = scene.FindLayer(QStringLiteral("m_B"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    auto declined = OpenLoader(QStringLiteral("m"), 1);
    EXPECT_TRUE(declined->OnOK());
    // OnOK returning true says that the dialog closes, not that anything was loaded. AddedLayers
    // is what tells the two apart after a No.
    EXPECT_EQ(declined->AddedLayers(), 0);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("m_A")), keptA);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("m_B")), keptB);
}

TEST_F(OverlayDialogTest, LoadAllMakesOneLayerAndBadFilesChangeNothing)
{
    WriteAB();
    auto d = OpenLoader(QStringLiteral("m"), 0);
    ASSERT_TRUE(d->OnOK());
    auto* all = dynamic_cast<C3DStrataSurface*>(scene.FindLayer(QStringLiteral("m")));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->Interfaces.size(), 2u);

    // A damaged file: the message, no layer, the dialog stays open.
    QFile cut(dir.File(QStringLiteral("cut.zrface")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    QFile whole(dir.File(QStringLiteral("m.zrface")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // Drops the last 20 bytes, so the file starts like a good one and ends too early. It is closed
    // before the loader runs because buffered bytes might otherwise not be on disk yet.
    cut.write(whole.readAll().chopped(20));
    cut.close();
    zr::ZrUiScript::ClearRecords();
    // Both methods must reject the file as a whole. With method 1 a layer made before the damage
    // was noticed would show up in the LayerNames check after the loop.
    for (int method : {0, 1}) {
        auto damaged = OpenLoader(QStringLiteral("cut"), method);
        EXPECT_FALSE(damaged->OnOK());
    }
    const QString message =
        QStringLiteral("The stratigraphic interface file %1 is damaged.").arg(dir.File(QStringLiteral("cut.zrface")));
    // The record is not cleared between the two passes, so the same message is expected twice,
    // once per method.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), (QStringList{message, message}));
    EXPECT_EQ(LayerNames(), QStringList{QStringLiteral("m")});

    // A missing file says so.
    zr::ZrUiScript::ClearRecords();
    auto missing = OpenLoader(QStringLiteral("none"), 0);
    EXPECT_FALSE(missing->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Failed to found the stratigraphic interface file %1 !")
                              .arg(dir.File(QStringLiteral("none.zrface")))});
}

TEST_F(OverlayDialogTest, ColourBarTakesTheSurfaceClassesAndRefusesAStartBeyondThem)
{
    scene.AddLayer(FiveClassSurface(QStringLiteral("dem")));
    auto voxel = std::make_unique<TestVoxelLayer>();
    voxel->SetName(QStringLiteral("vox"));
    scene.AddLayer(std::move(voxel));
    const QString ini = dir.File(QStringLiteral("Survey.zr3d.ini"));

    CDlg3DLegend d;
    d.SetScene(&scene);
    d.SetSettingsFile(ini, dir.Path());
    d.OnInitDialog();
    // Surfaces and voxel layers can both be the source of a bar. The count is asserted first
    // because item 1 is read next.
    ASSERT_EQ(d.m_reference->count(), 2);
    EXPECT_EQ(d.m_reference->itemText(1), QStringLiteral("vox"));
    // The slider runs in ten-thousandths of the view, so the starting readout of 0.050000 stands
    // for position 500.
    EXPECT_EQ(d.m_xReadout->text(), QStringLiteral("0.050000"));

    // Five classes have boundaries 0 to 5, so 5 is the last valid start and 6 is one too many. The
    // refusal must come before a layer is added, hence the unchanged count of 2.
    d.m_start->setText(QStringLiteral("6"));
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Please input a number in the range of 0-5"));
    EXPECT_EQ(scene.GetLayerCount(), 2);

    d.m_start->setText(QStringLiteral("5"));
    d.m_title->setText(QStringLiteral("Depth"));
    d.m_x->setValue(1234);
    ASSERT_TRUE(d.OnOK());
    auto* legend = dynamic_cast<C3DLegend*>(scene.FindLayer(QStringLiteral("Legend_dem")));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->LayerType, layer3d::kSurfaceLegend);
    EXPECT_EQ(legend->Colors.size(), 5u);
    EXPECT_EQ(legend->Values.size(), 6u);
    EXPECT_EQ(legend->Start, 5);
    // The position is stored as a fraction of the view: 1234 / 10000 = 0.1234.
    EXPECT_DOUBLE_EQ(legend->XLocation, 0.1234);

    // Remembered for the next new bar; a second bar of the layer asks first.
    CDlg3DLegend next;
    next.SetScene(&scene);
    next.SetSettingsFile(ini, dir.Path());
    next.OnInitDialog();
    EXPECT_EQ(next.m_title->text(), QStringLiteral("Depth"));
    EXPECT_EQ(next.m_x->value(), 1234);
    EXPECT_EQ(next.m_start->text(), QStringLiteral("5"));
    // The bar is named after its source, so another one for dem would also be Legend_dem. Unlike
    // the interface loader, a No here makes OnOK return false and the dialog stays open for other
    // input.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(next.OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Legend_dem")), legend);

    // Editing on another source keeps the name and takes the source's classes.
    auto other = FiveClassSurface(QStringLiteral("dem2"));
    // One colour and one boundary are removed together to keep the n + 1 rule: four classes, five
    // boundaries, valid starts 0 to 4.
    other->TemplateColors.pop_back();
    other->Boundaries.pop_back();
    scene.AddLayer(std::move(other));
    CDlg3DLegend edit;
    edit.SetScene(&scene);
    // No settings file is given to this dialog; the values it shows come from the legend, among
    // them the start of 5 that the new source then refuses.
    edit.SetLegend(legend);
    edit.OnInitDialog();
    EXPECT_EQ(edit.m_x->value(), 1234);
    edit.m_reference->setCurrentIndex(edit.m_reference->findText(QStringLiteral("dem2")));
    // Five is beyond the four classes of the new source: refused, the legend unchanged.
    EXPECT_FALSE(edit.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QStringLiteral("Please input a number in the range of 0-4"));
    // The checks run before anything is written to the legend, so after a refusal it still has its
    // old source and all five colours.
    EXPECT_EQ(legend->SourceLayer, QStringLiteral("dem"));
    EXPECT_EQ(legend->Colors.size(), 5u);
    edit.m_start->setText(QStringLiteral("0"));
    ASSERT_TRUE(edit.OnOK());
    // The name is not derived again from the new source. Whatever finds the bar by name keeps
    // working after the edit.
    EXPECT_EQ(legend->GetName(), QStringLiteral("Legend_dem"));
    EXPECT_EQ(legend->SourceLayer, QStringLiteral("dem2"));
    EXPECT_EQ(legend->Colors.size(), 4u);
    EXPECT_EQ(legend->Values.size(), 5u);
}

TEST_F(OverlayDialogTest, LocationPicksTheCornerOnTheViewByAClick)
{
    auto owned = std::make_unique<Zr3DBase>();
    owned->AddLayer(FiveClassSurface(QStringLiteral("dem")));
    // The view takes over the scene, so this test works on shown.Scene() and not on the fixture's
    // own scene.
    test::ShownView shown(std::move(owned), 400, 300);
    CDlg3DLegend d;
    d.SetScene(&shown.Scene());
    d.SetView(shown.view);
    d.OnInitDialog();
    d.show();
    // Clicks have to go to the widget the dialog names as its target. Its size is measured rather
    // than taken as 400 x 300, as it may differ from the size asked for.
    QWidget* target = d.PickTarget();
    ASSERT_NE(target, nullptr);
    const int w = target->width();
    const int h = target->height();
    ASSERT_GT(w, 1);

    // Widget rows count downwards and the slider counts upwards, so the bottom left pixel gives 0,
    // 0 and the top right one 10000, 10000. Dividing by w - 1 lets the last pixel reach the full
    // 10000. For a width of 400 the middle case is pixel 199: 199 * 10000 / 399 = 4987.
    struct Case {
        QPoint at;
        int x, y;
    } cases[] = {{QPoint(0, h - 1), 0, 0}, {QPoint(w - 1, 0), 10000, 10000}, {QPoint((w - 1) / 2, h - 1), int(qint64((w - 1) / 2) * 10000 / (w - 1)), 0}};
    for (const Case& c : cases) {
        // OnLocation hides the dialog and starts the session; the click ends the session and
        // brings the dialog back. Each pass repeats the full cycle, so a session that did not end
        // properly would spoil the next one.
        d.OnLocation();
        ASSERT_TRUE(zr::MapPickSession::Instance().IsRunning());
        EXPECT_FALSE(d.isVisible());
        QTest::mouseClick(target, Qt::LeftButton, {}, c.at);
        EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
        EXPECT_TRUE(d.isVisible());
        // A difference of 1 is allowed because the expected value is cut to a whole number while
        // the dialog may round.
        EXPECT_NEAR(d.m_x->value(), c.x, 1);
        EXPECT_NEAR(d.m_y->value(), c.y, 1);
    }
    EXPECT_EQ(d.m_xReadout->text(), QString::asprintf("%0.6f", d.m_x->value() / 10000.0));

    // Outside the view: held at the ends.
    d.OnPickPoint(QPoint(-40, h + 30), target->size());
    EXPECT_EQ(d.m_x->value(), 0);
    EXPECT_EQ(d.m_y->value(), 0);
    d.OnPickPoint(QPoint(w + 40, -30), target->size());
    EXPECT_EQ(d.m_x->value(), 10000);
    EXPECT_EQ(d.m_y->value(), 10000);

    // Esc: the dialog comes back with the sliders as they were.
    d.m_x->setValue(777);
    d.m_y->setValue(888);
    d.OnLocation();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.m_x->value(), 777);
    EXPECT_EQ(d.m_y->value(), 888);
}

TEST_F(OverlayDialogTest, NorthArrowOffersOnlyVoxelLayers)
{
    scene.AddLayer(FiveClassSurface(QStringLiteral("dem")));
    CDlg3DNorthArrow empty;
    empty.SetScene(&scene);
    empty.OnInitDialog();
    EXPECT_EQ(empty.m_reference->count(), 0);
    // With an empty reference list there is nothing to attach the arrow to, so OK is refused and
    // the surface stays the only layer.
    EXPECT_FALSE(empty.OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 1);

    auto voxel = std::make_unique<TestVoxelLayer>();
    voxel->SetName(QStringLiteral("vox"));
    scene.AddLayer(std::move(voxel));
    CDlg3DNorthArrow d;
    d.SetScene(&scene);
    d.OnInitDialog();
    ASSERT_EQ(d.m_reference->count(), 1);
    EXPECT_EQ(d.m_reference->itemText(0), QStringLiteral("vox"));
    d.m_azimuth->setText(QStringLiteral("15"));
    d.m_style->setCurrentIndex(1);
    d.m_x->setText(QStringLiteral("512000"));
    d.m_y->setText(QStringLiteral("3504000"));
    ASSERT_TRUE(d.OnOK());
    auto* arrow = dynamic_cast<C3DNorthArrow*>(scene.FindLayer(QStringLiteral("North Arrow_vox")));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->ReferenceLayer, QStringLiteral("vox"));
    EXPECT_EQ(arrow->ArrowStyle, 1);
    EXPECT_EQ(arrow->Azimuth, 15.0f);

    // A second arrow for the same layer asks; No keeps the first and the dialog.
    CDlg3DNorthArrow second;
    second.SetScene(&scene);
    second.OnInitDialog();
    // Coordinates are typed so that empty fields cannot be the reason for the refusal; the No has
    // to be.
    second.m_x->setText(QStringLiteral("1"));
    second.m_y->setText(QStringLiteral("1"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(second.OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("North Arrow_vox")), arrow);

    // Editing shows its values with six decimals.
    CDlg3DNorthArrow edit;
    edit.SetScene(&scene);
    edit.SetArrow(arrow);
    edit.OnInitDialog();
    // The stored number is formatted anew, so the typed "15" comes back as "15.000000".
    EXPECT_EQ(edit.m_azimuth->text(), QStringLiteral("15.000000"));
    EXPECT_EQ(edit.m_style->currentIndex(), 1);
}

TEST_F(OverlayDialogTest, LayerPropertiesOfBarsAndArrowsOpenTheirDialogs)
{
    // Has to run before Run3DLayerProperties, which finds the dialog through what is registered
    // for the layer's type.
    RegisterOverlay3DLayerProperties();
    scene.AddLayer(FiveClassSurface(QStringLiteral("dem")));
    auto voxel = std::make_unique<TestVoxelLayer>();
    voxel->SetName(QStringLiteral("vox"));
    scene.AddLayer(std::move(voxel));
    auto bar = std::make_unique<C3DLegend>();
    bar->SetName(QStringLiteral("Legend_dem"));
    // The bar gets a source but no colours. That it has five after the dialog's OK shows that the
    // classes were read from dem again.
    bar->SourceLayer = QStringLiteral("dem");
    // The plain pointer is taken before the move, which leaves bar empty. From then on the scene
    // owns the layer.
    C3DLegend* legend = bar.get();
    scene.AddLayer(std::move(bar));
    auto pointer = std::make_unique<C3DNorthArrow>();
    pointer->SetName(QStringLiteral("North Arrow_vox"));
    pointer->ReferenceLayer = QStringLiteral("vox");
    pointer->X = pointer->Y = 1;
    C3DNorthArrow* arrow = pointer.get();
    scene.AddLayer(std::move(pointer));
    for (int type : {layer3d::kSurfaceLegend, layer3d::kVoxelLegend, layer3d::kNorthArrow})
        EXPECT_TRUE(Has3DLayerProperties(type)) << type;

    // The bar's dialog is opened with open(): the runner edits and presses OK.
    zr::ZrOpenDialog::SetRunner([](QDialog& dialog) {
        auto* d = qobject_cast<CDlg3DLegend*>(&dialog);
        ASSERT_NE(d, nullptr);
        d->m_title->setText(QStringLiteral("Field"));
        d->OnOK();
    });
    EXPECT_TRUE(Run3DLayerProperties(nullptr, scene, *legend, nullptr));
    // Runners are shared by the whole process, so each is removed after use; otherwise a later
    // test that opens a dialog would run this code.
    zr::ZrOpenDialog::SetRunner({});
    EXPECT_EQ(legend->Title, QStringLiteral("Field"));
    EXPECT_EQ(legend->Colors.size(), 5u);

    // This runner returns the dialog's result code, so it cannot use ASSERT and answers Rejected
    // for a dialog of another class. That makes the EXPECT_TRUE on the call fail instead.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* d = qobject_cast<CDlg3DNorthArrow*>(&dialog);
        if (!d)
            return int(QDialog::Rejected);
        d->m_style->setCurrentIndex(2);
        return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_TRUE(Run3DLayerProperties(nullptr, scene, *arrow, nullptr));
    zr::ZrModalDialog::SetRunner({});
    EXPECT_EQ(arrow->ArrowStyle, 2);
    EXPECT_EQ(arrow->GetName(), QStringLiteral("North Arrow_vox"));
}
