// "Isosurface" driven without exec(): the value list and its checks, the
// slider and the typed value, the colour from the voxel's classes, the
// remembered inputs, the layers made on OK in both displays, the replace
// question, editing a layer, a cancelled computation, and the commands.
#include "scene3d/voxel/dialogs/CDlgIsosurface.h"

#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/IsosurfaceCommands.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DIsosurface.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace isosurface_dialog_test {

using zr::scene3d::C3DLayer;
using zr::scene3d::voxel::C3DIsosurface;
using zr::scene3d::voxel::C3DVoxel;

// Drives the isosurface dialog through its handlers and checks the value list, the link between
// slider and typed value, the colours, the settings file and the layers made on OK. A test adds
// voxel sources with known cell values, opens a dialog, types values and adds them, then reads the
// dialog or the scene. Whole display puts all values in one layer, layered display makes one layer
// for each value. Answers to questions are queued before OnOK and taken in the order the dialog
// asks.
class IsosurfaceDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::RegisterIsosurface3DLayer();
    }

    // A voxel layer of 11 × 2 × 2 cells of 10 m whose cell i holds
    // step·i (0 .. 10·step), coloured linearly red, green, blue.
    C3DVoxel* AddSource(const QString& file = QStringLiteral("model.zrvox"), double step = 20)
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        // The lambda captures step by value, and only the X index counts, so a surface of one
        // value crosses the model between two neighbouring X columns. With step 20 the value 10
        // lies halfway between cells 0 and 1.
        setup.voxelPath = Voxel(file, 11, 2, 2, 10, 0, 0, -20, [step](int i, int, int) { return step * i; });
        setup.renderMethod = 1;
        return AddVoxelLayer(setup);
    }


    // With a layer the dialog edits it, without one it makes new layers. The setters come before
    // OnInitDialog, which reads the scene, the layer and the remembered inputs.
    std::unique_ptr<CDlgIsosurface> Open(C3DIsosurface* edit = nullptr)
    {
        auto d = std::make_unique<CDlgIsosurface>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // Writes only the given keys and leaves the others in the file, so successive calls build on
    // each other. A failed Save ends this helper but not the test that called it.
    void Remember(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        zr::ZrIniFile ini(Settings());
        for (const auto& [key, value] : keys)
            ini.SetString(QStringLiteral("Isosurface"), QString::fromLatin1(key), QString::fromLatin1(value));
        ASSERT_TRUE(ini.Save());
    }

    // Only fills the edit. Tests that expect the slider and the colour to follow call
    // OnValueEdited afterwards, as the end of typing would.
    static void Type(CDlgIsosurface& d, const char* text) { d.m_value->setText(QString::fromLatin1(text)); }

    // The new entry takes the typed value together with the dialog's current colour.
    static void AddValue(CDlgIsosurface& d, const char* text)
    {
        Type(d, text);
        d.OnAdd();
    }

    // Collects the isosurface layers in scene order and passes over the voxel layers. The scene
    // keeps ownership, so a pointer is good only while its layer stays there.
    std::vector<C3DIsosurface*> Isosurfaces() const
    {
        std::vector<C3DIsosurface*> found;
        for (int i = 0; i < scene.GetLayerCount(); ++i)
            if (auto* t = dynamic_cast<C3DIsosurface*>(scene.GetLayer(i)))
                found.push_back(t);
        return found;
    }

    // Gives number, value and colour as shown, or an empty list when the row does not exist, so a
    // missing row fails the comparison instead of crashing.
    static QStringList Row(const CDlgIsosurface& d, int row)
    {
        const QTreeWidgetItem* item = d.m_list->topLevelItem(row);
        return item ? QStringList{item->text(0), item->text(1), item->text(2)} : QStringList();
    }
};

TEST(IsosurfaceNaming, ClassColoursAndLayerNames)
{
    using zr::scene3d::voxel::IsosurfaceClassColor;
    const std::vector<double> breaks = {0, 10, 20, 30};
    const std::vector<std::uint32_t> colours = {1, 2, 3};
    struct Case {
        double value;
        std::uint32_t colour;
    };
    // A class includes its upper break: 10 still belongs to the first class and 10.5 to the
    // second. Values outside the breaks take the nearest end class, so -1 gives 1 and 31 gives 3.
    const Case cases[] = {{0, 1}, {5, 1}, {10, 1}, {10.5, 2}, {20, 2}, {30, 3}, {-1, 1}, {31, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(IsosurfaceClassColor(c.value, breaks, colours, 99), c.colour) << c.value;
    // Without classes the fallback colour, 99 here, comes back.
    EXPECT_EQ(IsosurfaceClassColor(5, {}, {}, 99), 99u);

    using zr::scene3d::voxel::IsosurfaceLayerName;
    // The name comes from the file without its folder and last extension. A value, when given, is
    // appended without trailing zeros, so run.2.zrvox with -0.25 keeps both the inner dot and the
    // sign.
    EXPECT_EQ(IsosurfaceLayerName(QStringLiteral("/data/model.zrvox")), QStringLiteral("Isosurface_model"));
    EXPECT_EQ(IsosurfaceLayerName(QStringLiteral("/data/model.zrvox"), 10), QStringLiteral("Isosurface_model_10"));
    EXPECT_EQ(IsosurfaceLayerName(QStringLiteral("/data/model.zrvox"), 12.5), QStringLiteral("Isosurface_model_12.5"));
    EXPECT_EQ(IsosurfaceLayerName(QStringLiteral("C:\\a.b\\run.2.zrvox"), -0.25),
              QStringLiteral("Isosurface_run.2_-0.25"));
    EXPECT_EQ(IsosurfaceLayerName(QStringLiteral("/data/model")), QStringLiteral("Isosurface_model"));
}

TEST_F(IsosurfaceDialogTest, RememberedValuesWithoutTheirPartnersAreSkipped)
{
    AddSource();
    // The count promises two entries, but the second has a colour and no value, so only the first
    // is restored.
    Remember({{"IsoCount", "2"}, {"Value0", "10.000000"}, {"Color0", "255"}, {"Color1", "65280"},
              {"SingleLayer", "1"}});
    auto d = Open();
    ASSERT_EQ(d->m_list->topLevelItemCount(), 1);
    // Colours keep red in the lowest byte, so 255 reads as (255,0,0).
    EXPECT_EQ(Row(*d, 0), (QStringList{"1", "10", "(255,0,0)"}));
    EXPECT_EQ(d->m_display->currentIndex(), 1);
    // The colour of a restored entry does not become the current one; the button still starts from
    // the default.
    EXPECT_EQ(d->CurrentColor(), CDlgIsosurface::kStartColor);
    EXPECT_EQ(d->m_colorButton->ShownColor(), CDlgIsosurface::kStartColor);
    // The preview shows the remembered value.
    ASSERT_NE(d->PreviewLayer(), nullptr);
    EXPECT_EQ(d->PreviewLayer()->Values, (std::vector<double>{10}));

    // Damaged texts read as a C library reads them; a huge count ends.
    Remember({{"IsoCount", "2147483647"}, {"Value0", "7.5abc"}, {"Color0", " 255 red"}, {"Voxel", "9"}});
    auto e = Open();
    // Only one voxel layer exists, so the remembered index 9 selects nothing.
    EXPECT_EQ(e->m_voxel->currentIndex(), -1);
    // Only the voxel index is repaired. The damaged value and colour texts stay in the file and
    // are now read: 7.5abc gives 7.5, and the colour text with the word after it gives 255.
    Remember({{"Voxel", "0"}});
    auto f = Open();
    ASSERT_EQ(f->Values().size(), 1u);
    EXPECT_EQ(f->Values()[0], 7.5);
    EXPECT_EQ(f->Colors()[0], 255u);
}

TEST_F(IsosurfaceDialogTest, TheSliderAndTheTypedValueFollowEachOther)
{
    AddSource(QStringLiteral("model.zrvox"), 20); // 0 .. 200
    auto d = Open();
    EXPECT_EQ(d->RangeMin(), 0);
    EXPECT_EQ(d->RangeMax(), 200);
    // The position is a share of the value range: 250 / 1000 * 200 = 50, written with six
    // decimals. The second argument tells whether the drag has ended.
    d->OnSliderScroll(250, false);
    EXPECT_EQ(d->m_value->text(), QStringLiteral("50.000000"));
    // While dragging the colour stays; at the end it follows the classes
    // (0 .. 66.7 red, then green, then blue).
    EXPECT_EQ(d->CurrentColor(), CDlgIsosurface::kStartColor);
    d->OnSliderScroll(250, true);
    EXPECT_EQ(d->CurrentColor(), 0x0000FFu);
    // The list is empty, so the preview shows the current value alone.
    EXPECT_EQ(d->PreviewLayer()->Values, (std::vector<double>{50}));

    struct Case {
        const char* text;
        int position;
        std::uint32_t colour;
    };
    // The slider is cut to whole steps and held within its range: 12.34 / 200 * 1000 = 61.7 gives
    // 61, and 300 stops at 1000. The colour follows the typed value, with values outside the range
    // taking the end classes: red below, blue above.
    const Case cases[] = {{"300", 1000, 0xFF0000}, {"100", 500, 0x00FF00}, {"-5", 0, 0x0000FF}, {"12.34", 61, 0x0000FF}};
    for (const Case& c : cases) {
        Type(*d, c.text);
        d->OnValueEdited();
        EXPECT_EQ(d->m_slider->value(), c.position) << c.text;
        EXPECT_EQ(d->CurrentColor(), c.colour) << c.text;
    }
    // Not a number: nothing moves.
    Type(*d, "abc");
    d->OnValueEdited();
    // 61 is the position left by the last case, so the bad text changed nothing.
    EXPECT_EQ(d->m_slider->value(), 61);
}

TEST_F(IsosurfaceDialogTest, AVoxelOfOneValuePutsEveryValueAtTheSlidersStart)
{
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_flat");
    // All cells hold 7, so maximum minus minimum is 0 and a position cannot be found by dividing
    // by the range. The dialog puts the slider at 0 for values on, above and below 7.
    setup.voxelPath = Voxel(QStringLiteral("flat.zrvox"), 3, 3, 3, 10, 0, 0, 0, [](int, int, int) { return 7.0; });
    setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
    QString error;
    auto flat = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
    ASSERT_TRUE(flat) << error.toStdString();
    scene.AddLayer(std::move(flat));
    auto d = Open();
    EXPECT_EQ(d->RangeMin(), 7);
    EXPECT_EQ(d->RangeMax(), 7);
    for (const char* text : {"7", "8", "6"}) {
        Type(*d, text);
        d->OnValueEdited();
        EXPECT_EQ(d->m_slider->value(), 0) << text;
    }
    AddValue(*d, "7");
    d->OnClickRow(0);
    EXPECT_EQ(d->m_slider->value(), 0);
    // The way back has no such problem: 7 + 0.6 * 0 is 7 at whatever position the slider stands.
    d->OnSliderScroll(600, true);
    EXPECT_EQ(d->m_value->text(), QStringLiteral("7.000000"));

    // No voxel layer at all: the opening message, and a range without width.
    zr::scene3d::Zr3DBase empty;
    zr::ZrUiScript::ClearRecords();
    CDlgIsosurface e;
    e.SetScene(&empty);
    e.OnInitDialog();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0], QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!"));
    e.OnSliderScroll(500, true);
    // Without a voxel the range is 0 to 0, so moving the slider still gives a finite number, and
    // OK refuses to go on.
    EXPECT_EQ(e.m_value->text(), QStringLiteral("0.000000"));
    EXPECT_FALSE(e.OnOK());
}

TEST_F(IsosurfaceDialogTest, TheValueListRefusesDuplicates)
{
    AddSource();
    auto d = Open();
    AddValue(*d, "10");
    AddValue(*d, "12.5");
    EXPECT_EQ(d->Values(), (std::vector<double>{10, 12.5}));
    // The added entry becomes the selected one. The index counts from 0, the number in the field
    // from 1.
    EXPECT_EQ(d->SelectedEntry(), 1);
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("2"));
    // The entry carries the start colour, since the colour was not changed before adding.
    EXPECT_EQ(Row(*d, 1), (QStringList{"2", "12.5", "(128,255,255)"}));

    zr::ZrUiScript::ClearRecords();
    // The text differs from the listed 10 but the number is equal; duplicates are found by value,
    // not by text.
    AddValue(*d, "10.0");
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The isosurface value already exists!")});
    EXPECT_EQ(d->Values().size(), 2u);
    // Not a real number: the check says so, nothing changes.
    zr::ZrUiScript::ClearRecords();
    AddValue(*d, "ten");
    EXPECT_EQ(Messages().size(), 1);
    EXPECT_EQ(d->Values().size(), 2u);

    // Modifying an entry to its own value is accepted, to another's refused.
    d->OnClickRow(0);
    EXPECT_EQ(d->m_value->text(), QStringLiteral("10"));
    EXPECT_EQ(d->m_fiducial->text(), QStringLiteral("1"));
    zr::ZrUiScript::ClearRecords();
    d->OnModify();
    EXPECT_TRUE(Messages().isEmpty());
    Type(*d, "12.5");
    d->OnModify();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The isosurface value already exists!")});
    Type(*d, "11");
    d->OnModify();
    // Modify replaces the value in its place, so the order of the list stays.
    EXPECT_EQ(d->Values(), (std::vector<double>{11, 12.5}));

    d->OnClickRow(1);
    d->OnDelete();
    EXPECT_EQ(d->Values(), (std::vector<double>{11}));
    // The number field is emptied after a delete, as no row is chosen any more.
    EXPECT_TRUE(d->m_fiducial->text().isEmpty());
    EXPECT_EQ(d->m_list->topLevelItemCount(), 1);
    // The selected index stays: now past the end, so nothing more happens.
    EXPECT_EQ(d->SelectedEntry(), 1);
    // A row beyond the list is accepted as a selection without harm: Delete and Modify check the
    // index against the list and do nothing.
    d->OnClickRow(5);
    d->OnDelete();
    d->OnModify();
    EXPECT_EQ(d->Values(), (std::vector<double>{11}));
}

TEST_F(IsosurfaceDialogTest, TheColourButtonSetsTheCurrentColour)
{
    AddSource();
    auto d = Open();
    zr::ZrUiScript::PushColorAnswer(QColor(0x12, 0x34, 0x56));
    d->OnColor();
    // Qt gives red 12, green 34 and blue 56 in hexadecimal. The stored number has red in the
    // lowest byte, which turns the order round to 563412.
    EXPECT_EQ(d->CurrentColor(), 0x563412u);
    EXPECT_EQ(d->m_colorButton->ShownColor(), 0x563412u);
    AddValue(*d, "30");
    EXPECT_EQ(d->Colors(), (std::vector<std::uint32_t>{0x563412}));
}

TEST_F(IsosurfaceDialogTest, ChoosingAnotherVoxelEmptiesTheList)
{
    AddSource(QStringLiteral("model.zrvox"), 20);
    AddSource(QStringLiteral("other.zrvox"), 1);
    auto d = Open();
    AddValue(*d, "10");
    // Choosing the voxel that is already in use keeps the list; only a real change empties it.
    d->m_voxel->setCurrentIndex(0);
    d->OnSelChangeVoxel();
    EXPECT_EQ(d->Values().size(), 1u);
    d->m_voxel->setCurrentIndex(1);
    d->OnSelChangeVoxel();
    EXPECT_TRUE(d->Values().empty());
    EXPECT_EQ(d->m_list->topLevelItemCount(), 0);
    // The second voxel was made with step 1 and 11 columns, so its values run from 0 to 10 and the
    // slider range has moved to it.
    EXPECT_EQ(d->RangeMax(), 10);
}

TEST_F(IsosurfaceDialogTest, LayeredDisplayMakesOneLayerPerValue)
{
    C3DVoxel* source = AddSource();
    QStandardItemModel tree;
    scene.SetLayerTree(&tree);
    // The tree is built before the dialog opens so that the voxel layer has an item whose check
    // mark OK can clear.
    scene.BuildLayerTree();
    ASSERT_NE(source->TreeItem, nullptr);
    auto d = Open();
    d->m_display->setCurrentIndex(1);
    AddValue(*d, "10");
    zr::ZrUiScript::PushColorAnswer(QColor(0, 255, 0));
    d->OnColor();
    AddValue(*d, "12.5");
    // An empty edit gives OK no further value to ask about, so no answer has to be queued.
    Type(*d, "");
    ASSERT_TRUE(d->OnOK());

    const std::vector<C3DIsosurface*> made = Isosurfaces();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->GetName(), QStringLiteral("Isosurface_model_10"));
    EXPECT_EQ(made[1]->GetName(), QStringLiteral("Isosurface_model_12.5"));
    EXPECT_EQ(made[0]->Values, (std::vector<double>{10}));
    EXPECT_EQ(made[1]->Values, (std::vector<double>{12.5}));
    EXPECT_EQ(made[1]->Colors, (std::vector<std::uint32_t>{0x00FF00}));
    ASSERT_EQ(made[0]->Meshes.size(), 1u);
    EXPECT_FALSE(made[0]->Meshes[0].positions.empty());
    EXPECT_EQ(made[0]->LayerType, zr::scene3d::layer3d::kIsosurface);
    // The dialog reports the made layers in list order, the same order in which they stand in the
    // scene.
    EXPECT_EQ(d->ResultLayers(), made);
    // The voxel is hidden and unchecked.
    EXPECT_EQ(source->Visible, 0);
    EXPECT_EQ(source->TreeItem->checkState(), Qt::Unchecked);

    // The inputs are remembered, keys in their order.
    const QByteArray ini = voxeldlg_test::ReadAll(Settings());
    // The colours are written as decimal numbers: 16777088 is the start colour (128,255,255) and
    // 65280 is green. SingleLayer=1 records the layered display.
    const char* order[] = {"IsoCount=2", "Value0=10.000000", "Color0=16777088", "Value1=12.500000",
                           "Color1=65280", "Voxel=0", "SingleLayer=1"};
    qsizetype at = -1;
    for (const char* key : order) {
        const qsizetype next = ini.indexOf(key);
        // indexOf gives -1 for a missing key, which is never greater than the last position, so
        // this one check covers both presence and order.
        EXPECT_GT(next, at) << key;
        at = next;
    }
    // The tree is a local object and the scene lives on until the fixture is destroyed, so the
    // link is cut before the tree goes away.
    scene.SetLayerTree(nullptr);
}

TEST_F(IsosurfaceDialogTest, WholeDisplayMakesOneLayerAndATypedValueJoinsIt)
{
    AddSource();
    // An empty list takes the typed value without asking.
    auto d = Open();
    Type(*d, "12.5");
    zr::ZrUiScript::ClearRecords();
    ASSERT_TRUE(d->OnOK());
    EXPECT_TRUE(Messages().isEmpty());
    ASSERT_EQ(Isosurfaces().size(), 1u);
    EXPECT_EQ(Isosurfaces()[0]->GetName(), QStringLiteral("Isosurface_model"));
    EXPECT_EQ(Isosurfaces()[0]->Values, (std::vector<double>{12.5}));

    // A list holding 10: the question shows 12.500000; No keeps the list,
    // Yes adds it. The layer of the name is replaced after the question.
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        C3DIsosurface* before = Isosurfaces()[0];
        auto e = Open();
        ASSERT_FALSE(e->Values().empty()); // remembered from the last OK
        // Deleting leaves the selected index where it was, so row 0 is selected again before each
        // delete.
        while (!e->Values().empty()) {
            e->OnClickRow(0);
            e->OnDelete();
        }
        AddValue(*e, "10");
        AddValue(*e, "40");
        Type(*e, "12.5");
        zr::ZrUiScript::ClearRecords();
        // The answers are used in the order asked: first whether 12.5 joins the list, then whether
        // the existing layer is replaced. Swapping the two would make the No round refuse the
        // replacement.
        zr::ZrUiScript::PushMessageAnswer(answer);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(e->OnOK());
        ASSERT_EQ(Messages().size(), 2);
        EXPECT_EQ(Messages()[0],
                  QStringLiteral("Current isosurface (12.500000) is not on the list. Do you want to add it to the list?"));
        EXPECT_EQ(Messages()[1], QStringLiteral("Isosurface_model The layer already exists. Do you want to replace it?"));
        ASSERT_EQ(Isosurfaces().size(), 1u);
        // The layer of the name took the new surfaces in list order.
        EXPECT_EQ(Isosurfaces()[0], before);
        // The typed value goes to the end of the list even though it is smaller than 40; the list
        // is not sorted by value.
        const std::vector<double> expected =
            answer == QMessageBox::Yes ? std::vector<double>{10, 40, 12.5} : std::vector<double>{10, 40};
        EXPECT_EQ(Isosurfaces()[0]->Values, expected);
        EXPECT_EQ(Isosurfaces()[0]->Meshes.size(), expected.size());
    }
}

TEST_F(IsosurfaceDialogTest, NothingIsReplacedUntilItsSuccessorIsComplete)
{
    C3DVoxel* source = AddSource();
    {
        auto d = Open();
        AddValue(*d, "10");
        ASSERT_TRUE(d->OnOK());
    }
    C3DIsosurface* old = Isosurfaces().at(0);
    // The vertex count is noted as well as the pointer, so a failed OK that emptied or rebuilt the
    // surfaces of the same layer would show.
    const std::size_t oldVertices = old->Meshes.at(0).positions.size();
    // The first OK hid the voxel. Showing it again lets the checks below prove that a failed OK
    // does not hide it.
    source->Visible = 1;

    // "No" to the question: the dialog stays open, nothing changes.
    auto d = Open();
    // The list now holds 10, remembered from the first dialog, and 40. The typed 40 is in the
    // list, so the only question is the one about replacing.
    AddValue(*d, "40");
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Isosurfaces(), std::vector<C3DIsosurface*>{old});

    // "Yes", but the voxel file is gone: the message, the old layer stays.
    ASSERT_TRUE(QFile::remove(source->VoxelPath));
    for (int display : {0, 1}) {
        d->m_display->setCurrentIndex(display);
        if (display == 1) {
            // The third value makes the layered round differ from the whole one before it and
            // shows that the list survived the failed OK.
            AddValue(*d, "70");
            ASSERT_EQ(d->Values().size(), 3u);
        }
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_FALSE(d->OnOK()) << display;
        // Whole: the replace question first; layered: no layer of those names.
        ASSERT_EQ(Messages().size(), display == 0 ? 2 : 1) << display;
        EXPECT_EQ(Messages().back(), QStringLiteral("The voxel file not found\n") + source->VoxelPath);
        ASSERT_EQ(Isosurfaces().size(), 1u) << display;
        EXPECT_EQ(Isosurfaces()[0], old);
        EXPECT_EQ(old->Values, (std::vector<double>{10}));
        EXPECT_EQ(old->Meshes.at(0).positions.size(), oldVertices);
        EXPECT_EQ(source->Visible, 1);
    }
}

TEST_F(IsosurfaceDialogTest, EditingALayerKeepsItsNameAndOneLayer)
{
    C3DVoxel* source = AddSource();
    {
        auto d = Open();
        AddValue(*d, "10");
        zr::ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
        d->OnColor();
        AddValue(*d, "40");
        ASSERT_TRUE(d->OnOK());
    }
    C3DIsosurface* layer = Isosurfaces().at(0);
    layer->SetName(QStringLiteral("My surfaces"));
    // The name and the opacity are not set in the dialog, so changing them here shows whether an
    // edit keeps them.
    layer->Opacity = 0.5f;

    auto d = Open(layer);
    // Editing concerns one layer, so the display is held at whole and cannot be switched to one
    // layer per value.
    EXPECT_FALSE(d->m_display->isEnabled());
    EXPECT_EQ(d->m_display->currentIndex(), 0);
    EXPECT_EQ(d->Values(), (std::vector<double>{10, 40}));
    EXPECT_EQ(Row(*d, 1), (QStringList{"2", "40", "(255,0,0)"}));
    d->OnClickRow(0);
    d->OnDelete();
    AddValue(*d, "70");
    Type(*d, "");
    ASSERT_TRUE(d->OnOK());
    // The same pointer is still the only isosurface, so the new surfaces went into the existing
    // layer.
    ASSERT_EQ(Isosurfaces(), std::vector<C3DIsosurface*>{layer});
    EXPECT_EQ(layer->GetName(), QStringLiteral("My surfaces"));
    EXPECT_EQ(layer->Opacity, 0.5f);
    EXPECT_EQ(layer->Values, (std::vector<double>{40, 70}));
    EXPECT_EQ(layer->Meshes.size(), 2u);

    // The file gone: the message, the layer keeps its surfaces and values.
    ASSERT_TRUE(QFile::remove(source->VoxelPath));
    auto e = Open(layer);
    AddValue(*e, "20");
    // Opening and adding a value may already have reported the missing file for the preview, so
    // the records are cleared to leave only what OK shows.
    zr::ZrUiScript::ClearRecords();
    EXPECT_FALSE(e->OnOK());
    EXPECT_EQ(Messages().back(), QStringLiteral("The voxel file not found\n") + source->VoxelPath);
    // The value 20 is in the dialog's list but did not reach the layer, because the computation
    // failed first.
    EXPECT_EQ(layer->Values, (std::vector<double>{40, 70}));
    EXPECT_EQ(layer->Meshes.size(), 2u);
}

// A progress display that cancels at the n-th step of the isosurface
// computation (the file's read before it goes on).
class IsoCancelInComputation : public zr::model::ProgressSink {
public:
    // Installs itself as the program's progress display for as long as it lives; the destructor
    // takes it out again, so no pointer to a dead object remains.
    explicit IsoCancelInComputation(int step) : m_at(step) { zr::model::SetGlobalProgressSink(this); }
    ~IsoCancelInComputation() override { zr::model::SetGlobalProgressSink(nullptr); }
    void Begin(int) override {}
    bool Step(qint64, qint64) override
    {
        // Steps are counted only under the isosurface title, because the title is tested first and
        // the file's read does not advance the count. With m_at = 2 the first step passes and the
        // second cancels. The last condition allows one cancel in the object's life, so later
        // computations run through.
        if (m_title == QStringLiteral("Create Isosurface Map") && ++m_steps >= m_at && !cancelled)
            m_now = cancelled = true;
        // Returning false asks the running computation to stop.
        return !m_now;
    }
    bool Cancelled() const override { return m_now; }
    // The cancel holds only for the operation in progress. The public flag stays set, so a test
    // can still see that it happened.
    void End() override { m_now = false; }
    void SetTitle(const QString& t) override { m_title = t; }

    // Stays true once the cancel has happened, unlike m_now, which End clears.
    bool cancelled = false;

private:
    int m_at;
    int m_steps = 0;
    bool m_now = false;
    QString m_title;
};

TEST_F(IsosurfaceDialogTest, ACancelledComputationKeepsThePartialSurfaces)
{
    AddSource();
    auto d = Open();
    AddValue(*d, "10");
    // Steps of the computation: its own 0 of 100, then one per layer of
    // cells; cancelling at the second keeps layer 0.
    IsoCancelInComputation progress(2);
    // A cancel is not a failure: OK succeeds and the layer keeps the surfaces computed so far.
    ASSERT_TRUE(d->OnOK());
    EXPECT_TRUE(progress.cancelled);
    ASSERT_EQ(Isosurfaces().size(), 1u);
    const C3DIsosurface* partial = Isosurfaces()[0];
    ASSERT_EQ(partial->Meshes.size(), 1u);

    C3DIsosurface full;
    full.VoxelPath = partial->VoxelPath;
    full.Values = {10};
    // The progress display is still installed, but it has cancelled once already, so this
    // computation completes and gives the full mesh to compare with.
    ASSERT_TRUE(full.CreateFromFile());
    EXPECT_FALSE(partial->Meshes[0].positions.empty());
    // Fewer positions than the full mesh, yet not none, shows that the stop came in the middle of
    // the computation.
    EXPECT_LT(partial->Meshes[0].positions.size(), full.Meshes[0].positions.size());
}

TEST_F(IsosurfaceDialogTest, TheCommandAndThePanesRunnerAreInstalled)
{
    zr::scene3d::voxel::InstallIsosurface3DTools();
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(zr::scene3d::voxel::kCmd3DIsosurface));
    EXPECT_TRUE(zr::scene3d::C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmd3DIsosurface, scene));
    // The layer type leads back to the command, which lets an existing isosurface layer open the
    // same dialog for editing.
    EXPECT_EQ(zr::scene3d::C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kIsosurface),
              zr::scene3d::voxel::kCmd3DIsosurface);
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kIsosurface));
    // Unattended, the dialog answers Cancel: nothing changes.
    AddSource();
    C3DIsosurface layer;
    // The result is false because the dialog was not accepted.
    EXPECT_FALSE(zr::scene3d::Run3DLayerProperties(nullptr, scene, layer, nullptr));
}

} // namespace isosurface_dialog_test
