// "3D Lines" (33392) and "3D Label" (33578) offered by a 3-D map with a
// scene, their dialogs run on a database, and the layer pane's properties
// of both layer kinds.
#include "TestSupport.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/CDlg3DLinePathPlot.h"
#include "scene3d/dialogs/CDlg3DXYZLabel.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/LinePath3DCommands.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/layers/C3DLinePath.h"
#include "scene3d/layers/C3DXYZLabel.h"
#include "tests/scene3d/layers/SurveyLayerDb.h"

#include <QDialog>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

using namespace zr::scene3d;

namespace {

// Runs the line and label commands of a 3-D map from menu state down to the layers they leave in
// the scene. SetUp registers both tools with the document class and installs a runner that presses
// OK on each dialog, so the run calls return without a user. The first test checks command state
// and layer type lookups on a document; the second runs the dialogs over a small survey database
// and reads the resulting layers. The registrations are static, so TearDown has to take them out
// again.
class LinePathCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The language is read before it is changed, because TearDown puts this value back.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        InstallLinePath3DTools(&C3DDoc::SetViewLayerDialogRunner);
        // Every dialog is answered by pressing its OK.
        zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
            // Stays false for a dialog of another class and for an OK that the dialog refuses, so
            // both end as Rejected and a test sees its run call fail.
            bool ok = false;
            if (auto* lines = qobject_cast<CDlg3DLinePathPlot*>(&dialog))
                ok = lines->OnOK();
            else if (auto* labels = qobject_cast<CDlg3DXYZLabel*>(&dialog))
                ok = labels->OnOK();
            return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }
    void TearDown() override
    {
        // The other tests of the map window find the commands as they were.
        for (int id : {kCmd3DLines, kCmd3DLabel})
            C3DDoc::SetViewLayerDialogRunner(id, {});
        for (int type : {layer3d::kLinePath, layer3d::kXYZLabel})
            Set3DLayerPropertiesRunner(type, {});
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::SetLanguage(m_language);
    }
    zrtest::ScratchDir dir;

private:
    int m_language = 1;
};

} // namespace

TEST_F(LinePathCommandsTest, MapWithASceneOffersBothCommandsAndThePaneOffersProperties)
{
    C3DDoc doc;
    for (int id : {kCmd3DLines, kCmd3DLabel}) {
        zr::ZrCommandState state;
        // Starting from false means that only the handler can turn the command on. Without a scene
        // it may either decline the id or leave it disabled; both satisfy the check.
        state.enabled = false;
        EXPECT_FALSE(doc.OnUpdateCommand(id, state) && state.enabled) << "no scene yet: " << id;
    }
    doc.SetScene(std::make_unique<Zr3DBase>());
    for (int id : {kCmd3DLines, kCmd3DLabel}) {
        zr::ZrCommandState state;
        state.enabled = false;
        ASSERT_TRUE(doc.OnUpdateCommand(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
    EXPECT_EQ(C3DDoc::CommandOfLayerType(layer3d::kLinePath), kCmd3DLines);
    EXPECT_EQ(C3DDoc::CommandOfLayerType(layer3d::kXYZLabel), kCmd3DLabel);
    EXPECT_TRUE(Has3DLayerProperties(layer3d::kLinePath));
    EXPECT_TRUE(Has3DLayerProperties(layer3d::kXYZLabel));
    // The kinds are known to the map reader.
    EXPECT_NE(dynamic_cast<C3DLinePath*>(Zr3DBase::CreateLayerForType(layer3d::kLinePath).get()), nullptr);
    EXPECT_NE(dynamic_cast<C3DXYZLabel*>(Zr3DBase::CreateLayerForType(layer3d::kXYZLabel).get()), nullptr);
}

TEST_F(LinePathCommandsTest, DialogsBuildTheirLayersAndPropertiesRebuildThem)
{
    test::SurveyLayerDb survey(dir.Path());
    // One line of three stations, so the numbers below follow: three curve points in the line
    // layer and three label texts, one for each station.
    const int e = survey.AddLine(QStringLiteral("100"), {0, 10, 20}, {0, 0, 0}, {5, 6, 7});
    survey.Set(e, survey.value, {1, 2, 3});
    Zr3DBase scene;
    // The line dialog runs first, so its layer takes index 0 and the label layer is found at index
    // 1 below.
    ASSERT_TRUE(Run3DLinePathDialog(nullptr, scene, nullptr, &survey.db));
    ASSERT_TRUE(Run3DXYZLabelDialog(nullptr, scene, nullptr, &survey.db));
    ASSERT_EQ(scene.GetLayerCount(), 2);
    auto* lines = dynamic_cast<C3DLinePath*>(scene.FindLayer(QStringLiteral("Line_Survey")));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetCurvePointCount(0), 3);
    auto* labels = dynamic_cast<C3DXYZLabel*>(scene.GetLayer(1));
    ASSERT_NE(labels, nullptr);
    EXPECT_EQ(labels->GetLabelTexts().size(), 3u);

    // Without a database (and no main frame to ask) nothing runs.
    EXPECT_FALSE(Run3DLinePathDialog(nullptr, scene, lines, nullptr));
    // The label layer exists, so the null database is what makes this call fail. The layer count
    // afterwards shows that the refused calls added nothing.
    EXPECT_FALSE(Run3DLayerProperties(nullptr, scene, *labels, nullptr));
    EXPECT_EQ(scene.GetLayerCount(), 2);
}
