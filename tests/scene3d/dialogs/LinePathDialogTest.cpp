// "3D Line" driven without exec(): the columns and defaults it opens with,
// a Z text read as a column or as one height, the layer's name and the
// question before a replacement, editing in place, a cancelled build and
// the remembered inputs.
#include "scene3d/dialogs/CDlg3DLinePathPlot.h"

#include "TestSupport.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/ItemsFeedback.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DLinePath.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"
#include "tests/scene3d/layers/SurveyLayerDb.h"

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::scene3d::C3DLinePath;
using zr::scene3d::test::kNull;
using zr::scene3d::test::SurveyLayerDb;

namespace {

// Adds a two-line survey database and a settings file path to the common dialog set-up. Open()
// gives each test a dialog that is already initialised, and the test then sets its widgets and
// calls OnOK() directly.
class LinePathDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so that English texts and scripted boxes are in place before
        // any dialog opens.
        Dialog3DTest::SetUp();
        survey = std::make_unique<SurveyLayerDb>(dir.Path());
        survey->AddLine(QStringLiteral("100"), {0, 100, 200}, {0, 0, 0}, {50, 60, 70}, 2, 14);
        survey->AddLine(QStringLiteral("200"), {200, 100, 0}, {100, 100, 100}, {55, 65, kNull}, 0, 14);
    }
    void TearDown() override
    {
        // The hooks are shared by every build. The cancelling test leaves its refusing step
        // installed, and without this reset later builds would be cancelled too.
        zr::items::SetProgressHooks({});
        Dialog3DTest::TearDown();
    }

    // The setters must run before OnInitDialog(), which fills the lists and boxes from the
    // database, the edited layer or the settings file. A null layer means the dialog makes a new
    // one.
    std::unique_ptr<CDlg3DLinePathPlot> Open(C3DLinePath* edited = nullptr)
    {
        auto d = std::make_unique<CDlg3DLinePathPlot>();
        d->SetDatabase(&survey->db);
        d->SetScene(&scene);
        d->SetLayer(edited);
        d->SetSettingsFile(IniPath(), dir.Path());
        d->OnInitDialog();
        return d;
    }
    QString IniPath() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }
    // Opens the file anew on each call, so the answer is what the dialog has written so far.
    QString Stored(const QString& key) const
    {
        return zr::ZrIniFile(IniPath()).GetString(QStringLiteral("3DLinePath"), key);
    }

    // Created in SetUp(), after the base set-up. As a member of the derived class it is destroyed
    // before the base's scratch folder, where it was created.
    std::unique_ptr<SurveyLayerDb> survey;
};

} // namespace

TEST_F(LinePathDialogTest, OpensOnTheDatabasesColumnsWithTheDefaults)
{
    auto d = Open();
    const QStringList columns = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                                 QStringLiteral("Value"), QStringLiteral("Mask"), QStringLiteral("Note")};
    // All three lists show the same columns in the same order, and a column's index is its channel
    // number: X is 0, Y is 1 and Z is 2.
    for (QComboBox* list : {d->m_xColumn, d->m_yColumn, d->m_zColumn}) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, columns);
    }
    EXPECT_EQ(d->m_xColumn->currentText(), QStringLiteral("X"));
    EXPECT_EQ(d->m_yColumn->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(d->m_zColumn->currentText(), QStringLiteral("Z"));
    EXPECT_EQ(d->m_lineWidth->text(), QStringLiteral("1.0"));
    EXPECT_EQ(d->m_fontSize->text(), QStringLiteral("10"));
    EXPECT_EQ(d->m_smooth->currentText(), QStringLiteral("Smooth"));
    EXPECT_EQ(d->m_drawLabel->currentText(), QStringLiteral("No"));
    EXPECT_EQ(d->m_labelFormat->currentText(), QStringLiteral("T100"));
    EXPECT_EQ(d->m_labelFormat->count(), 10);
    EXPECT_EQ(d->m_labelLocation->currentText(), QStringLiteral("Both Sides"));
    EXPECT_EQ(d->LineColor(), 0u);

    // Without a database nothing is listed.
    CDlg3DLinePathPlot bare;
    // This dialog gets a scene but no database, so there is nothing to build from and OnOK() has
    // to refuse.
    bare.SetScene(&scene);
    bare.OnInitDialog();
    EXPECT_EQ(bare.m_xColumn->count(), 0);
    EXPECT_FALSE(bare.OnOK());
}

TEST_F(LinePathDialogTest, ZTextNamesAColumnInAnyCaseOrGivesOneHeight)
{
    struct Case {
        const char* text;
        int channel;      // -1: constant
        double height;    // the constant, or the first point's z
    };
    // The whole text must match a column name, whatever its case: "VALUE" finds index 3, but "Zed"
    // finds nothing. Text that is neither a column nor a number, blank text included, counts as
    // height 0.
    const std::vector<Case> cases = {
        {"z", 2, 50},
        {"VALUE", 3, kNull},
        {"", -1, 0},
        {"  ", -1, 0},
        {"123.5", -1, 123.5},
        {"-40", -1, -40},
        {"abc", -1, 0},
        {"Zed", -1, 0},
    };
    int replaced = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto d = Open();
        d->m_zColumn->setEditText(QString::fromLatin1(c.text));
        // The first case finds an empty scene and gets no question. From the second on, the layer
        // of the case before has the same name, so a Yes must be waiting.
        if (replaced++)
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(d->OnOK());
        const C3DLinePath* layer = d->ResultLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->ZChannel, c.channel);
        if (c.channel == -1) {
            EXPECT_EQ(layer->ZConstant, c.height);
            ASSERT_EQ(layer->GetCurvePointCount(0), 3);
            EXPECT_EQ(layer->CurvePoints(0)[0].z, c.height);
        } else {
            // With a column chosen, the constant is set to the null value and not to 0, which
            // would be a real height.
            EXPECT_EQ(layer->ZConstant, kNull);
        }
    }
}

TEST_F(LinePathDialogTest, NewLayerIsNamedAfterTheDatabaseAndReplacedOnlyOnYes)
{
    EXPECT_EQ(CDlg3DLinePathPlot::LayerNameFor(QStringLiteral("Survey.zdb")), QStringLiteral("Line_Survey"));
    // "Survey.zdb" loses its four-character ending. "ab" is shorter than such an ending, so only
    // the prefix is left.
    EXPECT_EQ(CDlg3DLinePathPlot::LayerNameFor(QStringLiteral("ab")), QStringLiteral("Line_"));

    auto first = Open();
    first->m_drawLabel->setCurrentIndex(1);
    // Index 9 is the last of the ten formats and shows the flight number alone. With the default
    // "Both Sides", two lines give 2 x 2 = 4 labels.
    first->m_labelFormat->setCurrentIndex(9);
    ASSERT_TRUE(first->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    C3DLinePath* made = first->ResultLayer();
    EXPECT_EQ(made->GetName(), QStringLiteral("Line_Survey"));
    EXPECT_EQ(made->GetCurveCount(), 2);
    // Both ends of both lines, with the flight number.
    EXPECT_EQ(made->GetLabelTexts(), std::vector<QString>(4, QStringLiteral("14")));

    // Clearing here leaves just the coming question in the record that is compared below.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    auto second = Open();
    EXPECT_FALSE(second->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Line_Survey The layer already exists. Do you want to replace it?")});
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), made);

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The dialog stayed open after No, so the same one can be confirmed again. The changed
    // smoothing tells the new layer from the old, which is why the check below reads it through
    // the scene.
    second->m_smooth->setCurrentIndex(1);
    ASSERT_TRUE(second->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(dynamic_cast<C3DLinePath*>(scene.GetLayer(0))->Smooth, 1);
}

TEST_F(LinePathDialogTest, CancelledBuildAddsNothingAndKeepsTheOldLayerAndSettings)
{
    auto first = Open();
    ASSERT_TRUE(first->OnOK());
    C3DLinePath* made = first->ResultLayer();
    const QString storedWidth = Stored(QStringLiteral("LineWidth"));

    zr::items::ProgressHooks hooks;
    // A step that returns false cancels the build. The hook stays set to the end of the test, so
    // it stops both the replacement and the edit.
    hooks.step = [](int, int) { return false; };
    zr::items::SetProgressHooks(hooks);
    // With the replacement agreed to, the cancelled build is the reason left for OnOK() to fail.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    auto second = Open();
    second->m_lineWidth->setText(QStringLiteral("4"));
    EXPECT_FALSE(second->OnOK());
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(scene.GetLayer(0), made);
    EXPECT_EQ(made->GetCurveCount(), 2);
    EXPECT_EQ(Stored(QStringLiteral("LineWidth")), storedWidth);

    // Editing: a cancelled rebuild leaves the layer's inputs and curves.
    auto edit = Open(made);
    edit->m_lineWidth->setText(QStringLiteral("6"));
    EXPECT_FALSE(edit->OnOK());
    // The width is still the default 1.0 from the first dialog; the typed 6 must not reach the
    // layer before a rebuild succeeds.
    EXPECT_EQ(made->LineWidth, 1.0);
    EXPECT_EQ(made->GetCurveCount(), 2);
}

TEST_F(LinePathDialogTest, EditingShowsTheLayerAndRebuildsItInPlaceWithoutAsking)
{
    auto layer = std::make_unique<C3DLinePath>();
    layer->SetName(QStringLiteral("Mine"));
    // The channels are swapped on purpose: a dialog that fell back to its defaults would show X
    // and Y the other way round.
    layer->XChannel = survey->y;
    layer->YChannel = survey->x;
    layer->ZChannel = -1;
    layer->ZConstant = 12.5;
    layer->LineWidth = 2.25;
    layer->FontSize = 18;
    layer->LineColor = 0x00FF00;
    layer->Smooth = 1;
    layer->DrawLabel = 1;
    layer->LabelFormat = 5;
    layer->LabelLocation = 2;
    C3DLinePath* edited = layer.get();
    scene.AddLayer(std::move(layer));

    auto d = Open(edited);
    EXPECT_EQ(d->m_xColumn->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(d->m_yColumn->currentText(), QStringLiteral("X"));
    // A layer with ZChannel -1 shows its constant as text in the column box.
    EXPECT_EQ(d->m_zColumn->currentText(), QStringLiteral("12.5"));
    EXPECT_EQ(d->m_lineWidth->text(), QStringLiteral("2.25"));
    EXPECT_EQ(d->m_fontSize->text(), QStringLiteral("18"));
    EXPECT_EQ(d->LineColor(), 0x00FF00u);
    EXPECT_EQ(d->m_colorButton->ShownColor(), 0x00FF00u);
    EXPECT_EQ(d->m_smooth->currentIndex(), 1);
    EXPECT_EQ(d->m_labelFormat->currentText(), QStringLiteral("100:14"));
    EXPECT_EQ(d->m_labelLocation->currentIndex(), 2);

    zr::ZrUiScript::ClearRecords();
    ASSERT_TRUE(d->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(d->ResultLayer(), edited);
    ASSERT_EQ(scene.GetLayerCount(), 1);
    EXPECT_EQ(edited->GetName(), QStringLiteral("Mine"));
    ASSERT_EQ(edited->GetCurveCount(), 2);
    // X and Y swapped, every point at the constant height.
    EXPECT_EQ(edited->CurvePoints(0)[1].x, 0);
    EXPECT_EQ(edited->CurvePoints(0)[1].y, 100);
    EXPECT_EQ(edited->CurvePoints(0)[1].z, 12.5);
    // Location 2 puts one label on each line, so there are two here and not four. Format 5 joins
    // line and flight number.
    EXPECT_EQ(edited->GetLabelTexts(), (std::vector<QString>{QStringLiteral("100:14"), QStringLiteral("200:14")}));
}

TEST_F(LinePathDialogTest, InputsAreRememberedOnOkAndATypedHeightComesBackAsNoColumn)
{
    auto d = Open();
    d->m_xColumn->setCurrentIndex(1);
    d->m_yColumn->setCurrentIndex(0);
    d->m_zColumn->setEditText(QStringLiteral("250"));
    d->m_lineWidth->setText(QStringLiteral("3.5"));
    zr::ZrUiScript::PushColorAnswer(QColor(255, 0, 0));
    d->OnLineColor();
    // Red sits in the lowest byte of the colour value, so pure red is 255 and not 0xFF0000.
    EXPECT_EQ(d->LineColor(), 255u);
    d->m_smooth->setCurrentIndex(1);
    d->m_drawLabel->setCurrentIndex(1);
    d->m_labelFormat->setCurrentIndex(6);
    d->m_labelLocation->setCurrentIndex(1);
    d->m_fontSize->setText(QStringLiteral("14"));
    ASSERT_TRUE(d->OnOK());

    struct Case {
        const char* key;
        const char* value;
    };
    // Lists are stored by index, not by text. The typed 250 leaves only ZChannel -1 among these
    // keys. The keys must match what the dialog writes letter for letter, LabelFromat included.
    for (const Case& c : {Case{"XChannel", "1"}, Case{"YChannel", "0"}, Case{"ZChannel", "-1"},
                          Case{"LineWidth", "3.5"}, Case{"LineColor", "255"}, Case{"Smooth", "1"},
                          Case{"DrawLabel", "1"}, Case{"LabelFromat", "6"}, Case{"LabelLocation", "1"},
                          Case{"FontSize", "14"}})
        EXPECT_EQ(Stored(QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;

    auto again = Open();
    EXPECT_EQ(again->m_xColumn->currentIndex(), 1);
    EXPECT_EQ(again->m_yColumn->currentIndex(), 0);
    // A stored -1 selects no column and leaves the box empty, so the height has to be typed again.
    EXPECT_EQ(again->m_zColumn->currentIndex(), -1);
    EXPECT_TRUE(again->m_zColumn->currentText().isEmpty());
    EXPECT_EQ(again->m_lineWidth->text(), QStringLiteral("3.5"));
    EXPECT_EQ(again->LineColor(), 255u);
    EXPECT_EQ(again->m_labelFormat->currentIndex(), 6);
    EXPECT_EQ(again->m_fontSize->text(), QStringLiteral("14"));
    // The untouched box means height 0.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The layer from the first OK is still in the scene, hence the Yes queued for this one.
    ASSERT_TRUE(again->OnOK());
    EXPECT_EQ(again->ResultLayer()->ZChannel, -1);
    EXPECT_EQ(again->ResultLayer()->ZConstant, 0);

    // A failed check keeps the dialog open and writes nothing.
    auto bad = Open();
    // Only the font size is unusable. The width of 9 would be accepted by itself, so finding 3.5
    // in the file shows that no single input is saved ahead of the checks.
    bad->m_fontSize->setText(QStringLiteral("0"));
    bad->m_lineWidth->setText(QStringLiteral("9"));
    EXPECT_FALSE(bad->OnOK());
    EXPECT_EQ(Stored(QStringLiteral("LineWidth")), QStringLiteral("3.5"));
}
