#pragma once
// A main frame with the 3-D windows installed, scripted answers, a scratch
// folder as the project folder, and the small test layer of the scene tests
// registered for the surface code, with a stand-in "3D Surface" dialog that
// adds one such layer.
#include "../../app/frame/FrameTestSupport.h"
#include "../core/Scene3DTestSupport.h"

#include "platform/archive/AtomicFile.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/CDlgNew3DView.h"
#include "scene3d/frame/Zr3DWindows.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <memory>
#include <vector>

namespace scene3d_frame_test {

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Frame3DTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        frame->SetProjectLocation(dir.Path(), QStringLiteral("p.zr"));
        zr::scene3d::Install3DWindows(*frame);
        // After the installer: the test layer stands in for the surface.
        scene3d_test::RegisterTestLayers();
        // The stand-in surface dialog adds "Relief" each time it runs.
        zr::scene3d::C3DDoc::SetLayerDialogRunner(zr::scene3d::kCmd3DSurface, [this](zr::scene3d::Zr3DBase& scene,
                                                                                     QWidget*) {
            ++surfaceRuns;
            auto layer = scene3d_test::MakeLayer(zr::scene3d::layer3d::kSurface, QStringLiteral("Relief"));
            layer->Payload = 42;
            scene.AddLayer(std::move(layer));
            return true;
        });
    }
    void TearDown() override
    {
        frame->SetProjectLocation(QString(), QString());
        zr::ZrModalDialog::SetRunner({});
        zr::SetAtomicWriteBeforeRenameHook({});
        zr::scene3d::C3DDoc::SetLayerDialogRunner(zr::scene3d::kCmd3DSurface, {});
        frametest::FrameTest::TearDown();
    }

    QString File(const QString& name) const { return QDir(dir.Path()).filePath(name); }

    // A 3-D map saved at `name` (not shown) holding the layers named.
    void Write(const QString& name, const std::vector<QString>& layers = {}, int payload = 7)
    {
        zr::scene3d::C3DDoc doc;
        auto scene = std::make_unique<zr::scene3d::Zr3DBase>();
        for (const QString& layer : layers) {
            auto l = scene3d_test::MakeLayer(zr::scene3d::layer3d::kSurface, layer);
            l->Payload = payload;
            scene->AddLayer(std::move(l));
        }
        doc.SetScene(std::move(scene));
        ASSERT_TRUE(zr::SaveObjectToFile(doc, File(name)));
    }
    zr::scene3d::CChildFrame3D* Open(const QString& name, const std::vector<QString>& layers = {})
    {
        Write(name, layers);
        if (!zr::scene3d::Open3DMapFile(*frame, File(name)))
            return nullptr;
        return zr::scene3d::CChildFrame3D::From(frame->ActiveChildFrame());
    }
    std::vector<zr::scene3d::CChildFrame3D*> Windows() const { return zr::scene3d::Windows3D(*frame); }
    static bool Held(const QString& path) { return zr::ZrDocumentLock::IsOpenInProcess(path); }
    // The new-map dialog answered with `typed` and OK.
    void AnswerNewMap(const QString& typed)
    {
        zr::ZrModalDialog::SetRunner([typed](QDialog& dialog) {
            auto* d = qobject_cast<zr::scene3d::CDlgNew3DView*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->NameEdit()->setText(typed);
            return d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
    }

    zrtest::ScratchDir dir;
    int surfaceRuns = 0;
};

} // namespace scene3d_frame_test
