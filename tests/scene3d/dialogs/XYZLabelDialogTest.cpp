// "3D Label" driven without exec(): its columns and mask list, the layer's
// name and replacement, editing with the mask shown again, a cancelled
// build and the remembered inputs.
#include "scene3d/dialogs/CDlg3DXYZLabel.h"

#include "TestSupport.h"
#include "map/items/ItemsFeedback.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DXYZLabel.h"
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

using zr::scene3d::C3DXYZLabel;
using zr::scene3d::test::kNull;
using zr::scene3d::test::SurveyLayerDb;

namespace {

// Adds a small survey database and a settings file in the test's directory to the dialog fixture.
// Each test gets a new database, so column numbers and values are the same at every start.
class XYZLabelDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        survey = std::make_unique<SurveyLayerDb>(dir.Path());
        // One line of three points. The channels set below hold one entry for each of them, in the
        // same order.
        const int e = survey->AddLine(QStringLiteral("100"), {0, 100, 200}, {0, 0, 0}, {50, 60, 70});
        survey->Set(e, survey->value, {1.5, 2.5, 3.5});
        // A null in the mask hides the second point, so a masked build keeps 1.5 and 3.5 and drops
        // 2.5.
        survey->Set(e, survey->mask, {1, kNull, 1});
        // The third text is "*", which yields no label: an unmasked build on this column gives A
        // and B.
        survey->SetTexts(e, survey->note, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("*")});
    }
    void TearDown() override
    {
        // The hooks are set through a global call. Left in place, the cancelling hook of one test
        // would stop the builds of those after it.
        zr::items::SetProgressHooks({});
        Dialog3DTest::TearDown();
    }

    std::unique_ptr<CDlg3DXYZLabel> Open(C3DXYZLabel* edited = nullptr)
    {
        auto d = std::make_unique<CDlg3DXYZLabel>();
        // Database, scene, layer and settings file are all set before OnInitDialog, which fills
        // the column lists from the database and the inputs from the layer or the settings.
        d->SetDatabase(&survey->db);
        d->SetScene(&scene);
        d->SetLayer(edited);
        d->SetSettingsFile(IniPath(), dir.Path());
        d->OnInitDialog();
        return d;
    }
    QString IniPath() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }
    QString Stored(const QString& key) const
    {
        // The file is opened anew on each call, so the result is what the dialog has really
        // written and not a cached value.
        return zr::ZrIniFile(IniPath()).GetString(QStringLiteral("3DXYZLabel"), key);
    }

    std::unique_ptr<SurveyLayerDb> survey;
};

} // namespace

TEST_F(XYZLabelDialogTest, ListsTheColumnsAndNoneBeforeThemForTheMask)
{
    auto d = Open();
    EXPECT_EQ(d->m_labelColumn->count(), 6);
    // The mask list has one entry more than the label list because "None" comes first. Each column
    // therefore sits one place later: column 4 is item 5.
    ASSERT_EQ(d->m_maskColumn->count(), 7);
    EXPECT_EQ(d->m_maskColumn->itemText(0), QStringLiteral("None"));
    EXPECT_EQ(d->m_maskColumn->itemText(5), QStringLiteral("Mask"));
    EXPECT_EQ(d->m_maskColumn->currentIndex(), 0);
    EXPECT_EQ(d->m_xColumn->currentText(), QStringLiteral("X"));
    EXPECT_EQ(d->m_yColumn->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(d->m_zColumn->currentText(), QStringLiteral("Z"));
    // No label column chosen yet: the check keeps the dialog open.
    d->m_labelColumn->setCurrentIndex(-1);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

TEST_F(XYZLabelDialogTest, BuildsANamedLayerReplacedOnlyOnYesWithTheMaskApplied)
{
    struct Case {
        const char* label;
        const char* mask;
        std::vector<QString> texts;
    };
    // The cases depend on their order. The third has the same label column as the second, so it
    // has the same layer name and must replace that layer.
    const std::vector<Case> cases = {
        {"Note", "None", {QStringLiteral("A"), QStringLiteral("B")}},
        {"Value", "None", {QStringLiteral("1.500000"), QStringLiteral("2.500000"), QStringLiteral("3.500000")}},
        {"Value", "Mask", {QStringLiteral("1.500000"), QStringLiteral("3.500000")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.mask);
        auto d = Open();
        d->m_labelColumn->setCurrentText(QString::fromLatin1(c.label));
        d->m_maskColumn->setCurrentText(QString::fromLatin1(c.mask));
        const QString name = QStringLiteral("Labeling _") + QString::fromLatin1(c.label);
        // An answer is queued only when the name is already taken, since no question is asked
        // otherwise and the answer would be left unused.
        if (scene.FindLayer(name))
            zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        ASSERT_TRUE(d->OnOK());
        ASSERT_NE(d->ResultLayer(), nullptr);
        EXPECT_EQ(d->ResultLayer()->GetName(), name);
        // Numeric columns are written with six decimals. The masked case has to lose the middle
        // value and keep the order of the others.
        EXPECT_EQ(d->ResultLayer()->GetLabelTexts(), c.texts);
        EXPECT_EQ(scene.FindLayer(name), d->ResultLayer());
    }
    // Three builds under two names leave two layers.
    EXPECT_EQ(scene.GetLayerCount(), 2);

    // Clears the messages of the builds above, so the list compared below holds just the question
    // asked here.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    auto d = Open();
    d->m_labelColumn->setCurrentText(QStringLiteral("Note"));
    // Noted before OK, so the comparison at the end shows that answering No left this very layer
    // in the scene.
    C3DXYZLabel* before = dynamic_cast<C3DXYZLabel*>(scene.FindLayer(QStringLiteral("Labeling _Note")));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("Labeling _Note The layer already exists. Do you want to replace it?")});
    EXPECT_EQ(scene.FindLayer(QStringLiteral("Labeling _Note")), before);
}

TEST_F(XYZLabelDialogTest, EditingShowsTheLayersMaskAndRebuildsInPlace)
{
    struct Case {
        int mask;            // -1 none
        const char* shown;
    };
    // The layer stores the mask as a column number with -1 for none, while the combo has "None" at
    // index 0. The item shown is thus the number plus one: -1 gives item 0 and 4 gives item 5.
    for (const Case& c : {Case{-1, "None"}, Case{4, "Mask"}}) {
        SCOPED_TRACE(c.shown);
        auto layer = std::make_unique<C3DXYZLabel>();
        layer->SetName(QStringLiteral("Kept"));
        layer->XChannel = survey->x;
        layer->YChannel = survey->y;
        layer->ZChannel = survey->z;
        layer->LabelChannel = survey->value;
        layer->ShieldColumn = c.mask;
        layer->LabelColor = 0x00FF00;
        layer->LabelSize = 22.5;
        C3DXYZLabel* edited = layer.get();
        scene.AddLayer(std::move(layer));
        auto d = Open(edited);
        EXPECT_EQ(d->m_maskColumn->currentText(), QString::fromLatin1(c.shown));
        EXPECT_EQ(d->m_labelColumn->currentText(), QStringLiteral("Value"));
        // Size, colour and columns must come from the edited layer and not from remembered
        // settings.
        EXPECT_EQ(d->m_labelSize->text(), QStringLiteral("22.5"));
        EXPECT_EQ(d->m_colorButton->ShownColor(), 0x00FF00u);
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->ResultLayer(), edited);
        // An edited layer keeps its own name; the "Labeling _Value" name is for new layers.
        EXPECT_EQ(edited->GetName(), QStringLiteral("Kept"));
        // Without a mask all three values are labelled; with it the null at the second point
        // leaves two.
        EXPECT_EQ(edited->GetLabelTexts().size(), c.mask == -1 ? 3u : 2u);
        // Empties the scene for the next pass, which adds another layer named "Kept". The pointer
        // is not used after this.
        scene.RemoveLayer(edited);
    }
}

TEST_F(XYZLabelDialogTest, CancelledBuildLeavesTheSceneAndTheSettings)
{
    zr::items::ProgressHooks hooks;
    // A step that returns false cancels the build at its first progress report.
    hooks.step = [](int, int) { return false; };
    zr::items::SetProgressHooks(hooks);
    auto d = Open();
    d->m_labelColumn->setCurrentText(QStringLiteral("Note"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
    // The inputs are stored after a successful build, so a cancelled one leaves the key empty.
    EXPECT_TRUE(Stored(QStringLiteral("Label")).isEmpty());
}

TEST_F(XYZLabelDialogTest, InputsAreRememberedOnOkAndReadForANewLayer)
{
    auto d = Open();
    d->m_labelColumn->setCurrentText(QStringLiteral("Value"));
    d->m_maskColumn->setCurrentText(QStringLiteral("Mask"));
    d->m_labelSize->setText(QStringLiteral("18"));
    // Queued before OnLabelColor, which asks for the colour while it runs.
    zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 255));
    d->OnLabelColor();
    ASSERT_TRUE(d->OnOK());
    struct Case {
        const char* key;
        const char* value;
    };
    // Columns are stored by position from 0, so Value is 3. ShieldColumn holds the combo position,
    // 5 for "Mask" with "None" counted, whereas the layer's field of that name would hold 4. Blue
    // is in the highest of the three colour bytes: 255 * 65536 = 16711680.
    for (const Case& c : {Case{"XChannel", "0"}, Case{"YChannel", "1"}, Case{"ZChannel", "2"}, Case{"Label", "3"},
                          Case{"LabelColor", "16711680"}, Case{"LabelSize", "18"}, Case{"ShieldColumn", "5"}})
        EXPECT_EQ(Stored(QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;
    // No layer is passed, so the inputs must come from the settings file, although the scene
    // already holds the layer just built.
    auto again = Open();
    EXPECT_EQ(again->m_labelColumn->currentText(), QStringLiteral("Value"));
    EXPECT_EQ(again->m_maskColumn->currentText(), QStringLiteral("Mask"));
    EXPECT_EQ(again->m_labelSize->text(), QStringLiteral("18"));
    EXPECT_EQ(again->LabelColor(), 0xFF0000u);
}
