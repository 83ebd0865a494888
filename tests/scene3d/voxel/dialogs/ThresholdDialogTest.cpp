// "3D Threshold" driven without exec(): the sliders and edit boxes, the
// preview while the values change, the remembered positions, the layer made
// or edited on OK, the replace question, and the commands in the program.
#include "scene3d/voxel/dialogs/CDlg3DThreshold.h"

#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrCommandTarget.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/ThresholdCommands.h"
#include "scene3d/voxel/dialogs/Voxel3DCommands.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DThreshold.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QStandardItem>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace threshold_dialog_test {

using zr::scene3d::C3DLayer;
using zr::scene3d::voxel::C3DThreshold;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::kVoxelNull;

// Fixture for the threshold dialog. Its voxel holds values that rise along X alone, so a pair of
// thresholds picks whole slabs of cells and the number of faces can be worked out by hand.
class ThresholdDialogTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        zr::scene3d::voxel::RegisterThreshold3DLayer();
    }

    // A voxel layer of 10 × 2 × 2 cells of 10 m whose cell i holds 10·i + `offset`
    // (values offset .. offset + 90).
    C3DVoxel* AddSource(const QString& file = QStringLiteral("block.zrvox"), double offset = 0)
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        // j and k are ignored, so the four cells at one i are equal. `offset` is captured by value
        // and tells two sources apart by their range.
        setup.voxelPath = Voxel(file, 10, 2, 2, 10, 0, 0, -20, [offset](int i, int, int) { return 10.0 * i + offset; });
        setup.renderMethod = 1;
        return AddVoxelLayer(setup);
    }


    // Hands over the scene, the edited layer and the settings, then fills the controls as exec()
    // would. A value placed with Remember has to be written before this call to have an effect.
    std::unique_ptr<CDlg3DThreshold> Open(C3DThreshold* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DThreshold>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetSettingsFile(Settings(), dir.Path());
        d->OnInitDialog();
        return d;
    }

    // Writes one key of the dialog's section. The file is opened again on each call, so keys add
    // up over several calls. A failed save leaves this helper alone and doesn't stop the calling
    // test.
    void Remember(const QString& key, const QString& value)
    {
        zr::ZrIniFile ini(Settings());
        ini.SetString(QStringLiteral("Threshold"), key, value);
        ASSERT_TRUE(ini.Save());
    }

    // The threshold layers of a scene in its order, found by class. The scene keeps the ownership.
    static std::vector<C3DThreshold*> Thresholds(const zr::scene3d::Zr3DBase& s)
    {
        std::vector<C3DThreshold*> found;
        for (int i = 0; i < s.GetLayerCount(); ++i)
            if (auto* t = dynamic_cast<C3DThreshold*>(s.GetLayer(i)))
                found.push_back(t);
        return found;
    }
};

TEST(ThresholdSliderMapping, PositionsAndValues)
{
    using zr::scene3d::voxel::ThresholdSliderPosition;
    struct Case {
        double value, min, max;
        int position;
    };
    // A slider has positions 0 to 1000. 33.36 of 100 is 333.6 and is cut to 333, not rounded.
    // Values outside are held at the ends. A range without width, or one whose minimum lies above
    // its maximum, gives 0, which also keeps the division by the width out of it.
    const Case cases[] = {
        {0, 0, 100, 0},       {25, 0, 100, 250},    {33.36, 0, 100, 333}, {100, 0, 100, 1000},
        {-5, 0, 100, 0},      {500, 0, 100, 1000},  {7, 7, 7, 0},         {8, 7, 7, 0},
        {3, -1, -1, 0},       {-1, -1, -1, 0},      {5, 3.4e38, -3.4e38, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThresholdSliderPosition(c.value, c.min, c.max), c.position) << c.value << " in " << c.min << ".." << c.max;
    // The way back is min + position · (max - min) / 1000: 0 + 250 · 0.1 = 25, and -10 + 1000 ·
    // 0.04 = 30.
    EXPECT_EQ(zr::scene3d::voxel::ThresholdSliderValue(250, 0, 100), 25.0);
    EXPECT_EQ(zr::scene3d::voxel::ThresholdSliderValue(1000, -10, 30), 30.0);
    // The short form drops trailing zeros and the point of a whole number. The text that a slider
    // writes into its edit is another one, with six decimals.
    EXPECT_EQ(zr::scene3d::voxel::ThresholdValueText(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(zr::scene3d::voxel::ThresholdValueText(40.0), QStringLiteral("40"));
    EXPECT_EQ(zr::scene3d::voxel::ThresholdValueText(-0.000125), QStringLiteral("-0.000125"));
}

TEST_F(ThresholdDialogTest, DraggingOneSliderPastTheOtherDragsItAlong)
{
    AddSource();
    auto d = Open();
    // The range 0 to 90 makes one slider position worth 0.09, which gives the numbers below: 400
    // is 36, 700 is 63 and 100 is 9.
    EXPECT_EQ(d->RangeMin(), 0);
    EXPECT_EQ(d->RangeMax(), 90);
    EXPECT_EQ(d->m_minValue->text(), QStringLiteral("0.000000"));
    EXPECT_EQ(d->m_maxValue->text(), QStringLiteral("90.000000"));

    d->m_maxSlider->setValue(400);
    EXPECT_EQ(d->m_maxValue->text(), QStringLiteral("36.000000"));
    // The minimum passes the maximum at 400, so the maximum has to follow to 700, edit box
    // included. Without that, a drag could leave the two crossed.
    d->m_minSlider->setValue(700);
    EXPECT_EQ(d->m_minValue->text(), QStringLiteral("63.000000"));
    EXPECT_EQ(d->m_maxSlider->value(), 700);
    EXPECT_EQ(d->m_maxValue->text(), QStringLiteral("63.000000"));

    // The same from the other side: the maximum moves below the minimum and takes it down to 100.
    d->m_maxSlider->setValue(100);
    EXPECT_EQ(d->m_minSlider->value(), 100);
    EXPECT_EQ(d->m_minValue->text(), QStringLiteral("9.000000"));
    EXPECT_EQ(d->m_maxValue->text(), QStringLiteral("9.000000"));

    // The preview follows once the event loop is idle, or at the end of the drag.
    EXPECT_TRUE(d->PreviewPending());
    // Letting go computes the due preview at once, without waiting for the event loop.
    d->OnSliderReleased();
    EXPECT_FALSE(d->PreviewPending());
    ASSERT_NE(d->PreviewLayer(), nullptr);
    EXPECT_EQ(d->PreviewLayer()->Low, 9.0);
    EXPECT_EQ(d->PreviewLayer()->High, 9.0);
}

TEST_F(ThresholdDialogTest, TypedValuesPlaceTheSliders)
{
    AddSource();
    auto d = Open();
    struct Case {
        const char* text;
        int position;
        bool previews;
    };
    // The preview follows a typed value strictly inside the range. At an end, outside, or for text
    // that is no number, the slider still moves to 0 or 1000 but the preview keeps its old value.
    const Case cases[] = {
        {"45", 500, true}, {"22.5", 250, true}, {"-5", 0, false},  {"0", 0, false},
        {"90", 1000, false}, {"1200", 1000, false}, {"abc", 0, false}, {"", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the slider at 54 before each case, a value that none of the texts has, so a preview
        // that moved can be told from one that didn't.
        d->m_minSlider->setValue(600);
        // The preview due from the line above has to be done before `before` is read, or an older
        // Low would be taken.
        d->OnSliderReleased();
        const double before = d->PreviewLayer()->Low;
        d->m_minValue->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(d->m_minSlider->value(), c.position);
        // Compared right after the text is set: a typed value reaches the preview directly and
        // isn't put off as a dragged one is.
        if (c.previews)
            EXPECT_EQ(d->PreviewLayer()->Low, QString::fromLatin1(c.text).toDouble());
        else
            EXPECT_EQ(d->PreviewLayer()->Low, before);
    }
}

// Two cases without a usable range: a voxel with one value throughout, and an edited layer whose
// scene has no voxel at all.
TEST_F(ThresholdDialogTest, AVoxelWithoutARangeMapsEveryValueToTheStart)
{
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_flat");
    setup.voxelPath = Voxel(QStringLiteral("flat.zrvox"), 3, 3, 3, 10, 0, 0, 0, [](int, int, int) { return 7.0; });
    setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
    QString error;
    auto flat = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
    ASSERT_TRUE(flat) << error.toStdString();
    scene.AddLayer(std::move(flat));
    auto d = Open();
    EXPECT_EQ(d->RangeMin(), 7);
    EXPECT_EQ(d->RangeMax(), 7);
    // With minimum and maximum both 7 there is no width to divide by. Even 8, above the range,
    // goes to 0 and not to 1000.
    for (const char* text : {"7", "8", "6", "7.5"}) {
        d->m_maxValue->setText(QString::fromLatin1(text));
        EXPECT_EQ(d->m_maxSlider->value(), 0) << text;
    }
    EXPECT_EQ(d->m_minValue->text(), QStringLiteral("7.000000"));

    // An edited layer whose map holds no voxel layer: the range stays -1 .. -1.
    zr::scene3d::Zr3DBase empty;
    // The scene and the edited layer are declared before the dialog, so they are destroyed after
    // it and its pointers stay good to the end.
    C3DThreshold edited;
    edited.Low = 3;
    edited.High = 12;
    CDlg3DThreshold e;
    e.SetScene(&empty);
    e.SetLayer(&edited);
    e.OnInitDialog();
    // Both sliders rest at 0, but the edits show the layer's own 3 and 12 in the short form
    // instead of values worked out from the sliders.
    EXPECT_EQ(e.m_minSlider->value(), 0);
    EXPECT_EQ(e.m_maxSlider->value(), 0);
    EXPECT_EQ(e.m_minValue->text(), QStringLiteral("3"));
    EXPECT_EQ(e.m_maxValue->text(), QStringLiteral("12"));
    // There is no voxel to build from, so OK must refuse and leave the dialog open.
    EXPECT_FALSE(e.OnOK());
}

TEST_F(ThresholdDialogTest, RememberedPositionsOutsideTheSlidersAreIgnored)
{
    AddSource();
    // The second source runs from 100 to 190. The same slider position therefore gives a different
    // text there, which shows which entry the dialog took its range from.
    AddSource(QStringLiteral("other.zrvox"), 100);
    struct Case {
        const char* minValue;
        const char* maxValue;
        const char* voxel;
        int minPosition, maxPosition, entry;
        const char* minText;
        const char* maxText;
    };
    // Stored positions outside 0 to 1000 and empty ones fall back to the ends. A leading number
    // counts even with text after it or a blank before it. On entry 1 position 200 is 100 + 200 ·
    // 0.09 = 118 and 700 is 163. An empty entry means the first.
    const Case cases[] = {
        {"-5", "1200", "0", 0, 1000, 0, "0.000000", "90.000000"},
        {"200", "700", "1", 200, 700, 1, "118.000000", "163.000000"},
        {"300abc", " 600", "", 300, 600, 0, "27.000000", "54.000000"},
        {"", "", "1", 0, 1000, 1, "100.000000", "190.000000"},
        // An entry the list no longer has: none chosen, nothing shown.
        {"100", "900", "5", 100, 900, -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minValue << " " << c.maxValue << " " << c.voxel);
        // Starts each case from an empty settings file, so nothing but the three keys written next
        // can play a part.
        QFile::remove(Settings());
        Remember(QStringLiteral("MinValue"), QString::fromLatin1(c.minValue));
        Remember(QStringLiteral("MaxValue"), QString::fromLatin1(c.maxValue));
        Remember(QStringLiteral("Voxel"), QString::fromLatin1(c.voxel));
        auto d = Open();
        EXPECT_EQ(d->m_minSlider->value(), c.minPosition);
        EXPECT_EQ(d->m_maxSlider->value(), c.maxPosition);
        EXPECT_EQ(d->m_voxel->currentIndex(), c.entry);
        EXPECT_EQ(d->m_minValue->text(), QString::fromLatin1(c.minText));
        EXPECT_EQ(d->m_maxValue->text(), QString::fromLatin1(c.maxText));
        if (c.entry < 0) {
            // With no entry chosen there is no file, hence no preview. OK answers with one message
            // and adds no layer, while the remembered slider positions are still taken over.
            EXPECT_EQ(d->PreviewLayer(), nullptr);
            zr::ZrUiScript::ClearRecords();
            EXPECT_FALSE(d->OnOK());
            EXPECT_EQ(Messages().size(), 1);
            EXPECT_TRUE(Thresholds(scene).empty());
        }
    }
}

TEST_F(ThresholdDialogTest, ThePreviewReadsEachVoxelFileOnce)
{
    AddSource();
    AddSource(QStringLiteral("other.zrvox"), 100);
    auto d = Open();
    // The voxel is read on opening and the model is then kept for the thresholds that follow.
    ASSERT_NE(d->PreviewModel(), nullptr);
    EXPECT_EQ(d->PreviewLoads(), 1);
    const C3DThreshold* first = d->PreviewLayer();
    ASSERT_NE(first, nullptr);
    for (int p : {100, 250, 400, 550}) {
        d->m_minSlider->setValue(p);
        // Forces the recompute at each position. Otherwise the moves could end in a single update,
        // and the load count would prove little.
        d->FlushPendingPreview();
    }
    d->m_maxValue->setText(QStringLiteral("70"));
    EXPECT_EQ(d->PreviewLoads(), 1);
    // The preview layer is refilled and not made anew, so its address stays the same through the
    // changes.
    EXPECT_EQ(d->PreviewLayer(), first);
    // The last slider position was 550, and 550 · 0.09 = 49.5. The cell with 50 is thus the first
    // one inside.
    EXPECT_EQ(d->PreviewLayer()->Low, 49.5);
    EXPECT_EQ(d->PreviewLayer()->High, 70);
    // Cells 5 to 7 (values 50 to 70): two x-faces on each of two rows and
    // two levels.
    EXPECT_EQ(d->PreviewLayer()->XFaces.size(), 2u * 2 * 2 * 4);

    d->m_voxel->setCurrentIndex(1);
    // The handler is called by hand after the entry is set by code.
    d->OnSelChangeVoxel();
    EXPECT_EQ(d->PreviewLoads(), 2);
    EXPECT_EQ(d->PreviewLayer()->VoxelPath, dir.File(QStringLiteral("other.zrvox")));
    EXPECT_EQ(d->RangeMin(), 100);

    // A file gone meanwhile: the message, and the preview shows no body.
    zr::ZrUiScript::ClearRecords();
    // The first file was read before, but going back to its entry looks for it on disk again. The
    // model of the second file must not stay on show under the first one's name.
    ASSERT_TRUE(QFile::remove(dir.File(QStringLiteral("block.zrvox"))));
    d->m_voxel->setCurrentIndex(0);
    d->OnSelChangeVoxel();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The voxel file not found\n") + dir.File(QStringLiteral("block.zrvox"))});
    ASSERT_NE(d->PreviewLayer(), nullptr);
    EXPECT_TRUE(d->PreviewLayer()->ZFaces.empty());
}

TEST_F(ThresholdDialogTest, OkAddsTheLayerAndHidesItsVoxel)
{
    C3DVoxel* source = AddSource();
    QStandardItemModel tree;
    scene.SetLayerTree(&tree);
    // Gives the layers their tree items. The test needs one to see that the check box follows the
    // layer's visibility.
    scene.BuildLayerTree();
    ASSERT_NE(source->TreeItem, nullptr);
    ASSERT_EQ(source->TreeItem->checkState(), Qt::Checked);

    struct Case {
        int minPosition, maxPosition;
        double low, high;
        std::size_t xFaces;
    };
    // Two rounds over one scene. 27 to 54 takes in the cells with 30, 40 and 50. 72 to 18 takes in
    // none, and OK still has to make the layer, just without faces.
    const Case cases[] = {
        {300, 600, 27, 54, 2u * 2 * 2 * 4},  // cells 3 .. 5
        {800, 200, 72, 18, 0},               // a low above the high: an empty layer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minPosition);
        // The OK of the round before hid the voxel and cleared its check box. Both are set back,
        // or the checks at the end of the second round would hold without any work done.
        source->Visible = 1;
        source->TreeItem->setCheckState(Qt::Checked);
        auto d = Open();
        d->m_maxSlider->setValue(c.maxPosition);
        d->m_minSlider->setValue(c.minPosition);
        // In the second round the minimum at 800 has dragged the maximum up with it. Setting the
        // maximum to 200 once more drags the minimum down, so both end at 200 and sliders alone
        // can't cross.
        if (c.minPosition > c.maxPosition)
            d->m_maxSlider->setValue(c.maxPosition);
        // The second run meets the layer of the first under its name.
        if (!Thresholds(scene).empty())
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_EQ(d->m_minSlider->value(), std::min(c.minPosition, c.maxPosition));
        // Set the low above the high by typing, as a user may.
        d->m_minValue->setText(QString::number(c.low));
        d->m_maxValue->setText(QString::number(c.high));
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        const std::vector<C3DThreshold*> made = Thresholds(scene);
        // One layer after either round, so the second replaced the first and didn't add a twin.
        ASSERT_EQ(made.size(), 1u);
        C3DThreshold* layer = made.front();
        EXPECT_EQ(d->ResultLayer(), layer);
        EXPECT_EQ(layer->GetName(), QStringLiteral("Threshold_block"));
        EXPECT_EQ(layer->LayerType, zr::scene3d::layer3d::kThreshold);
        EXPECT_EQ(layer->Low, c.low);
        EXPECT_EQ(layer->High, c.high);
        EXPECT_EQ(layer->XFaces.size(), c.xFaces);
        EXPECT_EQ(layer->VoxelPath, source->VoxelPath);
        EXPECT_EQ(layer->ClassColors, source->ClassColors);
        EXPECT_EQ(source->Visible, 0);
        // The field and the tree must agree, or the pane would show a hidden layer as visible.
        EXPECT_EQ(source->TreeItem->checkState(), Qt::Unchecked);
    }
    // The positions are remembered.
    zr::ZrIniFile ini(Settings());
    // A successful OK writes the chosen entry and the positions for the next opening.
    EXPECT_EQ(ini.GetString(QStringLiteral("Threshold"), QStringLiteral("Voxel")), QStringLiteral("0"));
    EXPECT_FALSE(ini.GetString(QStringLiteral("Threshold"), QStringLiteral("MinValue")).isEmpty());
}

TEST_F(ThresholdDialogTest, ALayerOfTheNameIsReplacedOnlyOnceTheNewOneIsBuilt)
{
    C3DVoxel* source = AddSource();
    // Another kind of layer under the name the dialog will propose.
    auto other = std::make_unique<C3DLayer>(zr::scene3d::layer3d::kSurface);
    other->SetName(QStringLiteral("Threshold_block"));
    // The address is kept before the move, to tell later whether the layer under this name is
    // still the same object.
    C3DLayer* occupant = other.get();
    scene.AddLayer(std::move(other));

    // No: nothing changes and the dialog stays open.
    auto d = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Threshold_block")), occupant);

    // Yes, but the voxel file is gone: the message, and the old layer stays.
    const QString file = source->VoxelPath;
    const QString moved = dir.File(QStringLiteral("aside.zrvox"));
    ASSERT_TRUE(QFile::rename(file, moved));
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_FALSE(d->OnOK());
    // The occupant may go only after a successful build. With the order turned round, a missing
    // file would cost the user the old layer.
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Threshold_block")), occupant);
    EXPECT_TRUE(Messages().contains(QStringLiteral("The voxel file not found\n") + file));
    // The voxel is hidden as part of a successful OK, so after a failed one it must still be
    // visible.
    EXPECT_EQ(source->Visible, 1);

    // Yes with the file back: the new layer takes the name.
    ASSERT_TRUE(QFile::rename(moved, file));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(d->OnOK());
    C3DThreshold* made = d->ResultLayer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Threshold_block")), made);
    // The voxel and the new layer: the occupant has left the scene, and its pointer isn't used
    // from here on.
    EXPECT_EQ(scene.GetLayerCount(), 2);

    // A threshold layer of the name is reused: it keeps its opacity.
    made->Opacity = 0.25f;
    auto again = Open();
    again->m_minValue->setText(QStringLiteral("45"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(again->ResultLayer(), made);
    EXPECT_EQ(made->Opacity, 0.25f);
    EXPECT_EQ(made->Low, 45);
    EXPECT_EQ(scene.GetLayerCount(), 2);
}

TEST_F(ThresholdDialogTest, EditingKeepsTheLayerAndStoresTheSliderValues)
{
    C3DVoxel* source = AddSource();
    AddSource(QStringLiteral("other.zrvox"), 100);
    auto owned = std::make_unique<C3DThreshold>();
    owned->SetName(QStringLiteral("Body"));
    // Takes the file and colours from the voxel layer. This and the two thresholds must be set
    // before CreateFromFile, which builds the body from them.
    owned->TakeSource(*source);
    // Between slider steps of the range 0 .. 90 (0.09 per step).
    owned->Low = 20.05;
    owned->High = 60.04;
    owned->Opacity = 0.5f;
    ASSERT_TRUE(owned->CreateFromFile());
    C3DThreshold* edited = owned.get();
    scene.AddLayer(std::move(owned));
    // Its file's entry is found whatever the letter case of the stored path.
    edited->VoxelPath = edited->VoxelPath.toUpper();

    auto d = Open(edited);
    EXPECT_EQ(d->m_voxel->currentIndex(), 0);
    // 20.05 / 0.09 is 222.8 and is cut to 222. The edit then shows the value of that position, 222
    // · 0.09 = 19.98. In the same way 60.04 gives 667 and 60.03.
    EXPECT_EQ(d->m_minSlider->value(), 222);
    EXPECT_EQ(d->m_maxSlider->value(), 667);
    EXPECT_EQ(d->m_minValue->text(), QStringLiteral("19.980000"));
    EXPECT_EQ(d->m_maxValue->text(), QStringLiteral("60.030000"));
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->ResultLayer(), edited);
    EXPECT_EQ(edited->GetName(), QStringLiteral("Body"));
    EXPECT_EQ(edited->Opacity, 0.5f);
    // OK stores what the edits show, so opening and accepting without a change can lower a
    // threshold by up to one slider step, here from 20.05 to 19.98.
    EXPECT_DOUBLE_EQ(edited->Low, 19.98);
    EXPECT_DOUBLE_EQ(edited->High, 60.03);
    // The path is taken from the chosen voxel layer again, which also brings back its spelling.
    EXPECT_EQ(edited->VoxelPath, source->VoxelPath);
    EXPECT_EQ(Thresholds(scene).size(), 1u);
}

TEST_F(ThresholdDialogTest, AFileNameWithoutAPointGivesTheBareName)
{
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_plain");
    setup.voxelPath = Voxel(QStringLiteral("plain"), 3, 3, 3);
    setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
    QString error;
    auto layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
    ASSERT_TRUE(layer) << error.toStdString();
    scene.AddLayer(std::move(layer));
    auto d = Open();
    ASSERT_TRUE(d->OnOK());
    // The part before the last point is used, and without a point that part is empty. Such files
    // share one layer name, so a second one would meet the replace question.
    EXPECT_EQ(d->ResultLayer()->GetName(), QStringLiteral("Threshold_"));
}

TEST_F(ThresholdDialogTest, WithoutAVoxelLayerTheDialogSaysSoAndOkWaits)
{
    // Cleared before opening, as the message is expected from OnInitDialog and the whole list is
    // compared.
    zr::ZrUiScript::ClearRecords();
    auto d = Open();
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!")});
    EXPECT_EQ(d->m_voxel->count(), 0);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

// Adds the installed commands to the dialog fixture. Installing goes through free functions and
// not through the scene, so what it sets up isn't tied to one test.
class ThresholdCommandsTest : public ThresholdDialogTest {
protected:
    void SetUp() override
    {
        ThresholdDialogTest::SetUp();
        zr::scene3d::voxel::InstallThreshold3DTools();
    }
    void TearDown() override
    {
        // An empty runner takes the volume command away again, so tests that run later don't find
        // it still installed.
        zr::scene3d::Set3DLayerCommandRunner(zr::scene3d::voxel::kCmdVolumeEstimation,
                                             zr::scene3d::layer3d::kThreshold, {});
        ThresholdDialogTest::TearDown();
    }
};

TEST_F(ThresholdCommandsTest, TheCommandAndThePanesRunnersAreInstalled)
{
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(zr::scene3d::voxel::kCmd3DThreshold));
    // Offered on any 3-D map: the dialog tells when there is no voxel to use.
    EXPECT_TRUE(zr::scene3d::C3DDoc::CanRunLayerDialog(zr::scene3d::voxel::kCmd3DThreshold, scene));
    EXPECT_EQ(zr::scene3d::C3DDoc::CommandOfLayerType(zr::scene3d::layer3d::kThreshold),
              zr::scene3d::voxel::kCmd3DThreshold);
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(zr::scene3d::layer3d::kThreshold));
    EXPECT_TRUE(zr::scene3d::Has3DLayerCommand(zr::scene3d::voxel::kCmdVolumeEstimation,
                                               zr::scene3d::layer3d::kThreshold));
    // A threshold layer offers the volume but not the voxel information, so the pane must not show
    // that command for it.
    EXPECT_FALSE(zr::scene3d::Has3DLayerCommand(zr::scene3d::voxel::kCmdVoxelInformation,
                                                zr::scene3d::layer3d::kThreshold));
    // The factory has to give the real class. A plain base layer of the right type number would
    // fail the cast.
    auto made = zr::scene3d::Zr3DBase::CreateLayerForType(zr::scene3d::layer3d::kThreshold);
    EXPECT_NE(dynamic_cast<C3DThreshold*>(made.get()), nullptr);
}

TEST_F(ThresholdCommandsTest, TheVolumeIsShownForTheCellsTheLayerShows)
{
    C3DVoxel* source = AddSource();
    auto layer = std::make_unique<C3DThreshold>();
    layer->TakeSource(*source);
    // Values 30 and 40 on the thresholds: both counted, 2 columns × 2 rows
    // × 2 levels of 10 m cells.
    layer->Low = 30;
    layer->High = 40;
    ASSERT_TRUE(layer->CreateFromFile());
    C3DThreshold* raw = layer.get();
    scene.AddLayer(std::move(layer));
    zr::ZrUiScript::ClearRecords();
    // The runner returns false here although the volume was worked out. The number reaches the
    // user through the message.
    EXPECT_FALSE(zr::scene3d::Run3DLayerCommand(zr::scene3d::voxel::kCmdVolumeEstimation, nullptr, scene, *raw, nullptr));
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("Volume Estimation:8000.000000")});

    ASSERT_TRUE(QFile::remove(source->VoxelPath));
    zr::ZrUiScript::ClearRecords();
    // The layer still has its faces, but the volume is counted from the voxel file. Without the
    // file the result is the null value, and the message names the path.
    EXPECT_EQ(zr::scene3d::voxel::ShowThresholdVolume(*raw, nullptr), kVoxelNull);
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The voxel file not found\n") + source->VoxelPath});
}

} // namespace threshold_dialog_test
