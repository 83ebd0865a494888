// The main frame's models: a new model made and listed, opening from the
// project, the backup offer of a batch, a model held elsewhere, the tree's
// operations, and "Save Model" into a 3-D map.
#include "GeoModelDocTestSupport.h"

#include "app/workspace/CWorkSpaceBar.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "libs/strata/GeoModelTypes.h"
#include "platform/paths/ZrPath.h"
#include "scene3d/core/StrataFaceFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/layers/C3DStrataSurface.h"
#include "scene3d/view/C3DCamera.h"
#include "scene3d/view/C3DView.h"

#include <QFileInfo>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using namespace zr;
using namespace zr::geomodel;
using geomodel_doc_test::GeoModelFrameTest;
using geomodel_doc_test::ReadAll;
using geomodel_doc_test::TagBytes;
using geomodel_doc_test::WriteBytes;

namespace geomodel_windows_tests {

// Runs the main frame's model commands from start to finish on files in the project folder and
// checks the windows, the bytes on disk and the layers of a 3-D map. The two Answer helpers
// replace the dialogs, while ZrUiScript holds the queued answers to message boxes and records what
// was shown. An answer therefore has to be queued before the command that asks, and the records
// cleared before messages are counted. Closed windows are deleted through posted events, so these
// are flushed before a window is expected to be gone.
class GeoModelWindowFlows : public GeoModelFrameTest {
protected:
    // The new-model dialog answered with `name` in the project folder.
    void AnswerNewModel(const QString& name, const strata::Box3D& box)
    {
        // Stays installed until it is replaced, so one call serves repeated NewGeoModel commands
        // with the same answer. It captures the fixture for File, so it can run only while the
        // fixture lives; name and box are copied.
        SetGeoModelNewFileDialog([this, name, box](QString& path, QString& grid, strata::Box3D& out, QWidget*) {
            path = File(name);
            grid = File(QStringLiteral("topo.grd"));
            out = box;
            return 1;
        });
    }
    // "Save Model" answered with the paths given.
    void AnswerSaveModel(const QString& voxel, const QString& face)
    {
        GeoModelDocDialogs d;
        d.saveModel = [voxel, face](strata::ZrGeoModelBase&, bool& newMap, QString& v, QString& legend, QString& f,
                                    QWidget*) {
            // Sends the result to a map that is already open instead of a new one. An empty voxel
            // or face path leaves that part out.
            newMap = false;
            v = voxel;
            legend = QString();
            f = face;
            return 1;
        };
        CGeoModelDoc::SetDialogs(d);
    }
    void WriteFaces(const QString& name)
    {
        scene3d::StrataInterface face;
        face.name = QStringLiteral("Top");
        face.vertices = {{0, 0, 0, 0, 0, 1}, {10, 0, 0, 0, 0, 1}, {0, 10, 5, 0, 0, 1}};
        // A fatal assertion leaves only this helper; the calling test records the failure but goes
        // on.
        ASSERT_TRUE(scene3d::WriteFaceFile(File(name), {face}));
    }
    static QStringList LayerNames(const scene3d::Zr3DBase& scene)
    {
        // Names come in the scene's layer order. Tests compare the whole list, so an unexpected
        // extra layer fails as well as a missing one.
        QStringList names;
        for (int i = 0; i < scene.GetLayerCount(); ++i)
            names << scene.GetLayer(i)->GetName();
        return names;
    }
};

TEST_F(GeoModelWindowFlows, ANewModelIsMadeSavedHeldAndListedUnderItsRoot)
{
    // The workspace tree looked at further down needs the panes to exist before the model window
    // is made.
    ASSERT_TRUE(frame->CreateToolbarsAndPanes());
    const strata::Box3D box{0, 100, 0, 50, -20, 10};
    AnswerNewModel(QStringLiteral("Basin.zrGModel"), box);
    ASSERT_TRUE(NewGeoModel(*frame));
    CChildFrameGeoModel* w = CChildFrameGeoModel::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    const QString path = File(QStringLiteral("Basin.zrGModel"));
    EXPECT_EQ(w->MapPath(), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The tag text has 19 characters but 20 bytes are compared, so the byte after the text counts
    // too.
    EXPECT_EQ(ReadAll(path).left(20), TagBytes("ZoralGeoModel_1.0.0"));
    // The new model is written to disk as part of the command, so its window starts unmodified and
    // the file is already held.
    EXPECT_FALSE(w->IsModelModified());
    EXPECT_TRUE(Held(path));
    strata::ZrGeoModelBase* model = w->GetModelDoc()->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Get3DBox(), box);
    EXPECT_EQ(model->GetSurfaceGrdPath(), File(QStringLiteral("topo.grd")));
    EXPECT_EQ(model->GetGeoModelIni(), path + QStringLiteral(".ini"));
    EXPECT_NE(model->Get2DLayerByID(model->Get2DPlanActive()), nullptr);
    EXPECT_EQ(CGeoModelDoc::ShownModel(), model);
    CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
    QTreeWidgetItem* item = tree->ItemOf(w);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->parent(), nullptr);
    EXPECT_EQ(item->parent()->text(0), QStringLiteral("Implicit 3D Model"));
    EXPECT_EQ(item->text(0), QStringLiteral("Basin.zrGModel"));

    // Again at the same path: the open model is offered to be replaced.
    QPointer<CChildFrameGeoModel> guard(w);
    // Clears itself when the window is deleted, so it tells a replaced window from one that was
    // kept, which a plain pointer could not.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(NewGeoModel(*frame));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("The geological model Basin.zrGModel already exists. Do you want to replace it? "));
    EXPECT_EQ(ZrUiScript::ShownCaptions().front(), QStringLiteral("Implicit 3D Model"));
    EXPECT_TRUE(guard);
    // For an open model one Ok is enough, although its file exists on disk as well.
    ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    ASSERT_TRUE(NewGeoModel(*frame));
    // processEvents alone does not reliably carry out deleteLater, so the deferred deletes are
    // sent explicitly. Without this the old window could still be alive at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard);
    EXPECT_EQ(GeoModelWindows(*frame).size(), 1u);
}

TEST_F(GeoModelWindowFlows, AnExistingFileIsReplacedOnlyOnYes)
{
    // The file is only written, not opened, so the command meets an existing file instead of an
    // open model and asks a different question, with Yes and No.
    Write(QStringLiteral("Old.zrGModel"));
    const QByteArray before = ReadAll(File(QStringLiteral("Old.zrGModel")));
    AnswerNewModel(QStringLiteral("Old.zrGModel"), strata::Box3D{0, 1, 0, 1, 0, 1});
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(NewGeoModel(*frame));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().endsWith(QStringLiteral(" already exists, do you want to replace it?")));
    EXPECT_EQ(ZrUiScript::ShownCaptions().front(), QStringLiteral("New Geological Model"));
    // No must come before anything is written: the file still has its earlier bytes and no window
    // was made.
    EXPECT_EQ(ReadAll(File(QStringLiteral("Old.zrGModel"))), before);
    EXPECT_TRUE(GeoModelWindows(*frame).empty());
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(NewGeoModel(*frame));
    EXPECT_EQ(GeoModelWindows(*frame).size(), 1u);
}

TEST_F(GeoModelWindowFlows, AProjectListsAndOpensItsModels)
{
    Write(QStringLiteral("Listed.zrGModel"));
    const QString path = File(QStringLiteral("Listed.zrGModel"));
    // Opens by way of the project's document type, the route a listed model takes, not by calling
    // OpenGeoModelFile directly.
    ASSERT_TRUE(frame->OpenDocumentOfType(kProjectGeoModel, path, kGeoRecoveryAsk));
    CChildFrameGeoModel* w = FindGeoModelWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Held(path));
    EXPECT_TRUE(frame->CollectProjectContent().geoModels.contains(path));
    // Opened again: only brought forward.
    EXPECT_FALSE(OpenGeoModelFile(*frame, path));
    EXPECT_EQ(GeoModelWindows(*frame).size(), 1u);
    // A damaged file opens nothing and stays as it was.
    const QString foreign = File(QStringLiteral("Foreign.zrGModel"));
    // Only the tag differs from what a model file must begin with. That is enough to refuse it,
    // with one message and without writing to the file.
    ASSERT_TRUE(WriteBytes(foreign, TagBytes("SomethingElse_1.0.0")));
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(OpenGeoModelFile(*frame, foreign));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(GeoModelWindows(*frame).size(), 1u);
    EXPECT_EQ(ReadAll(foreign), TagBytes("SomethingElse_1.0.0"));
}

TEST_F(GeoModelWindowFlows, BackupsOfABatchAreOfferedOnceAndRestoredByRename)
{
    Write(QStringLiteral("a.zrGModel"));
    Write(QStringLiteral("b.zrGModel"));
    Write(QStringLiteral("c.zrGModel"));
    // The backups hold another version's tag, so a restore can be told.
    const QByteArray saved = TagBytes("ZoralGeoModel_1.0.0") + geomodel_doc_test::EmptyModelBytes();
    // A backup sits beside its model under the same name, with the last letter of the extension
    // replaced by a tilde.
    for (const char* name : {"a.zrGMode~", "b.zrGMode~", "c.zrGMode~"})
        ASSERT_TRUE(WriteBytes(File(QString::fromLatin1(name)), saved));

    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_TRUE(OpenGeoModelFile(*frame, File(QStringLiteral("a.zrGModel")), kGeoRecoveryAsk));
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("\r\n The geological model file was not closed normally last time. Do you want to open "
                             "the saved data?"));
    // After No the model opens from its own file, which the backup has not overwritten.
    EXPECT_NE(ReadAll(File(QStringLiteral("a.zrGModel"))), saved);

    ZrUiScript::ClearRecords();
    // The No given for a does not settle the matter for b: the question comes again. The Yes then
    // holds for c too, so two opens show one message and need one queued answer.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(OpenGeoModelFile(*frame, File(QStringLiteral("b.zrGModel")), kGeoRecoveryAsk));
    ASSERT_TRUE(OpenGeoModelFile(*frame, File(QStringLiteral("c.zrGModel")), kGeoRecoveryAsk));
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    for (const char* name : {"b", "c"}) {
        // The model file now has exactly the backup's bytes and the backup is gone, as a rename
        // leaves it; a copy would have left both.
        EXPECT_EQ(ReadAll(File(QStringLiteral("%1.zrGModel").arg(QLatin1String(name)))), saved) << name;
        EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("%1.zrGMode~").arg(QLatin1String(name))))) << name;
    }
    // Lets events posted by the opens run while the frame still exists.
    QCoreApplication::processEvents();
}

TEST_F(GeoModelWindowFlows, AModelHeldElsewhereOpensReadOnlyAndSaysSo)
{
    Write(QStringLiteral("held.zrGModel"));
    const QString path = File(QStringLiteral("held.zrGModel"));
    // A second document object takes the lock in place of another user. It has to stay in scope
    // until the checks are done.
    ZrDocument other;
    ASSERT_TRUE(other.LockFile(path));
    ZrUiScript::ClearRecords();
    ASSERT_TRUE(OpenGeoModelFile(*frame, path));
    CChildFrameGeoModel* w = FindGeoModelWindowByPath(*frame, path);
    ASSERT_NE(w, nullptr);
    // A lock held elsewhere is not a failure: the open succeeds, and the read-only state and a
    // single message report it.
    EXPECT_TRUE(w->GetModelDoc()->IsReadOnly());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages().front().contains(QStringLiteral("read-only")));
}

TEST_F(GeoModelWindowFlows, TheTreesOperationsActOnEveryModelWindow)
{
    CChildFrameGeoModel* a = Open(QStringLiteral("a.zrGModel"));
    CChildFrameGeoModel* b = Open(QStringLiteral("b.zrGModel"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Hiding keeps the windows and their documents; only visibility and the tree image change,
    // which is why ShowAllGeoModels can bring them back.
    HideAllGeoModels(*frame);
    for (CChildFrameGeoModel* w : {a, b}) {
        EXPECT_FALSE(frame->IsFrameVisible(w));
        EXPECT_EQ(w->TreeImage(), kTreeImageHidden);
    }
    ShowAllGeoModels(*frame);
    for (CChildFrameGeoModel* w : {a, b})
        EXPECT_EQ(w->TreeImage(), kTreeImageGeoModel);

    // Close all stops at the first Cancel.
    a->GetModelDoc()->SetModifiedFlag(true);
    b->GetModelDoc()->SetModifiedFlag(true);
    // Both models are modified but one answer is queued. That suffices because Cancel for the
    // first window ends the command before the second is asked about.
    ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    EXPECT_FALSE(CloseAllGeoModelFrames(*frame));
    // Flushed before counting, so that a window closed by mistake would really be missing from the
    // two expected.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(GeoModelWindows(*frame).size(), 2u);

    // Both documents are still modified and no answer is queued for them. Unlike closing, this
    // also removes the model files from disk.
    EXPECT_TRUE(DeleteAllGeoModelFrames(*frame));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(GeoModelWindows(*frame).empty());
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("a.zrGModel"))));
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("b.zrGModel"))));
}

TEST_F(GeoModelWindowFlows, SaveModelAddsTheInterfacesAndMarksTheMapModified)
{
    CChildFrameGeoModel* model = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(model, nullptr);
    scene3d::CChildFrame3D* map = scene3d::Create3DMap(*frame, File(QStringLiteral("map.zr3d")));
    ASSERT_NE(map, nullptr);
    // The baseline for the later check: only the saved model may turn the flag on.
    EXPECT_FALSE(map->Get3DDoc()->IsModified());
    WriteFaces(QStringLiteral("faces.zrface"));
    AnswerSaveModel(QString(), File(QStringLiteral("faces.zrface")));
    // The map was created after the model was opened, so the model's window is made the active one
    // again before its command runs.
    frame->ActivateChildFrame(model);
    ASSERT_TRUE(model->GetModelDoc()->SaveModelTo3DMap());
    scene3d::Zr3DBase* scene = map->Get3DDoc()->GetScene();
    // The layer is named after the file without its extension, faces.zrface giving "faces", and
    // not after the interface "Top" inside it.
    EXPECT_EQ(LayerNames(*scene), QStringList{QStringLiteral("faces")});
    EXPECT_TRUE(map->Get3DDoc()->IsModified());
    auto* layer = dynamic_cast<scene3d::C3DStrataSurface*>(scene->FindLayer(QStringLiteral("faces")));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Interfaces.size(), 1u);

    // Both paths empty: no layer, but the camera is fitted to the scene.
    scene3d::C3DView* view = map->Get3DView();
    ASSERT_NE(view, nullptr);
    view->FitAndRedraw();
    // The distance of a fitted camera is noted, then replaced by one far from it, so that only a
    // new fit during the command can bring the first value back.
    const float fitted = view->Camera().EyeDistance;
    view->Camera().EyeDistance = 12345.0f;
    AnswerSaveModel(QString(), QString());
    frame->ActivateChildFrame(model);
    // With nothing to add the command still succeeds, and the layer from the first save stays the
    // only one.
    ASSERT_TRUE(model->GetModelDoc()->SaveModelTo3DMap());
    EXPECT_EQ(LayerNames(*scene), QStringList{QStringLiteral("faces")});
    EXPECT_FLOAT_EQ(view->Camera().EyeDistance, fitted);
}

TEST_F(GeoModelWindowFlows, NoToTheVoxelReplaceEndsAndAVoxelThatFailsKeepsTheOldLayer)
{
    CChildFrameGeoModel* model = Open(QStringLiteral("m.zrGModel"));
    ASSERT_NE(model, nullptr);
    scene3d::CChildFrame3D* map = scene3d::Create3DMap(*frame, File(QStringLiteral("map.zr3d")));
    ASSERT_NE(map, nullptr);
    scene3d::Zr3DBase* scene = map->Get3DDoc()->GetScene();
    // A voxel layer is named "Voxel_" plus the base name of its file, so block.zrGmod clashes with
    // this layer. Only the name matters for the clash; the layer itself has no interfaces.
    scene->AddLayer(scene3d::MakeStrataLayer(QStringLiteral("Voxel_block"), {}));
    WriteFaces(QStringLiteral("faces.zrface"));
    // The face file exists, but no block.zrGmod is written, so reading the voxel part fails once
    // replacing it has been agreed to.
    AnswerSaveModel(File(QStringLiteral("block.zrGmod")), File(QStringLiteral("faces.zrface")));

    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    frame->ActivateChildFrame(model);
    EXPECT_FALSE(model->GetModelDoc()->SaveModelTo3DMap());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(ZrUiScript::ShownMessages().front(),
              QStringLiteral("Voxel_block The layer already exists. Do you want to replace it?"));
    // No ends the whole command and not just the voxel part: the readable faces are not added
    // either.
    EXPECT_EQ(LayerNames(*scene), QStringList{QStringLiteral("Voxel_block")});

    // Yes, but the voxel file cannot be read: the old layer stays, the
    // command ends with the layer's message.
    ZrUiScript::ClearRecords();
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    frame->ActivateChildFrame(model);
    EXPECT_FALSE(model->GetModelDoc()->SaveModelTo3DMap());
    // The replace question and the message about the failed layer.
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 2);
    // The old layer may be removed only after the new one has been read. The faces are missing
    // here too, as the failure stops the command before they are added.
    EXPECT_EQ(LayerNames(*scene), QStringList{QStringLiteral("Voxel_block")});
}

} // namespace geomodel_windows_tests
