#pragma once
// A section page for the view dialogs' tests, held by a small page document
// (so that edits run in its edit scope and mark it modified): paper 29.7 x
// 21 cm, a main view, section groups "A" (section "A1") and "B" (sections
// "B1", "B2"), a plan view "Plan", each section and the plan view with one
// layer holding one point.
#include "libs/linedb/ProcessTools.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/layers/SectionLayerTypes.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QLatin1Char>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

class CArchive;

namespace zr::test {

class SecDialogTestDoc : public ZrPageDocument {
public:
    model::ZrSecBasemap* Page() const { return static_cast<model::ZrSecBasemap*>(GetPage()); }

protected:
    QString FileTag() const override { return QStringLiteral("SecDialogTest_1.0.0"); }
    int CheckFileTag(const QString&) const override { return 10000; }
    std::unique_ptr<model::ZrBase> ReadPage(CArchive&, int) override
    {
        throw std::runtime_error("not read in these tests");
    }
    void WritePage(CArchive&) override {}
};

struct SecDialogPage {
    std::unique_ptr<SecDialogTestDoc> doc;
    model::ZrSecBasemap* page = nullptr;
    int mainId = -1;
    int groupA = -1;
    int a1 = -1;
    int groupB = -1;
    int b1 = -1;
    int b2 = -1;
    int plan = -1;
};

// One layer named `name` holding one point, at the top of the view.
inline model::CBaseGroup* AddPointLayer(model::ZrSecBasemap& page, int viewId, const QString& name)
{
    auto layer = std::make_unique<model::CBaseGroup>();
    auto point = std::make_unique<model::D2PointFeature>();
    layer->AddPoint(std::move(point));
    const model::ParentName* view = page.GetViewById(viewId);
    return page.AddGroup(name, std::move(layer), view->strName, viewId, true);
}

inline SecDialogPage MakeSecDialogPage()
{
    SecDialogPage s;
    s.doc = std::make_unique<SecDialogTestDoc>();
    s.doc->OnNewDocument();
    s.doc->SetPathName(QStringLiteral("/maps/Survey.zsec"));
    auto owned = std::make_unique<model::ZrSecBasemap>();
    model::ZrSecBasemap& page = *owned;
    model::PageSetupParam paper;
    paper.strPaperName = QStringLiteral("A4");
    paper.dWidth = 29.7;
    paper.dHeight = 21.0;
    page.SetPageSetup(paper);
    page.SetPageRect(model::D2DBox(0.0, 29.7, 0.0, 21.0));
    page.SetMapDataRect(model::D2DBox(0.0, 29.7, 0.0, 21.0));
    page.SetScale(1.0, 1.0);
    s.doc->SetPage(std::move(owned));
    s.page = s.doc->Page();
    s.mainId = page.FindOrAddView(QStringLiteral("Survey"), -1, model::D2DBox(1, 28.7, 1, 20), model::kViewKindMain,
                                  model::kSecTreeImageMain);
    s.groupA = page.FindOrAddView(QStringLiteral("A"), -1, model::D2DBox(2, 14, 2, 10), model::kViewKindSectionSet,
                                  model::kSecTreeImageSectionSet);
    s.a1 = page.FindOrAddView(QStringLiteral("A1"), s.groupA, model::D2DBox(2, 14, 2, 10), model::kViewKindSection,
                              model::kSecTreeImageSection);
    s.groupB = page.FindOrAddView(QStringLiteral("B"), -1, model::D2DBox(15, 27, 2, 18), model::kViewKindSectionSet,
                                  model::kSecTreeImageSectionSet);
    s.b1 = page.FindOrAddView(QStringLiteral("B1"), s.groupB, model::D2DBox(15, 27, 2, 10), model::kViewKindSection,
                              model::kSecTreeImageSection);
    s.b2 = page.FindOrAddView(QStringLiteral("B2"), s.groupB, model::D2DBox(15, 27, 10, 18), model::kViewKindSection,
                              model::kSecTreeImageSection);
    s.plan = page.FindOrAddView(QStringLiteral("Plan"), -1, model::D2DBox(2, 14, 11, 19), model::kViewKindPlan,
                                model::kSecTreeImagePlan);
    AddPointLayer(page, s.a1, QStringLiteral("Grid"));
    AddPointLayer(page, s.b1, QStringLiteral("Grid"));
    AddPointLayer(page, s.b2, QStringLiteral("Grid"));
    AddPointLayer(page, s.plan, QStringLiteral("Roads"));
    page.RebuildLayerTree(false);
    s.doc->SetModifiedFlag(false);
    return s;
}


// The fixture of the view dialogs' tests: the page above, Chinese texts off,
// scripted message boxes, and the modal runner and language put back after.
class SecDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = GetLanguage();
        SetLanguage(1);
        ZrUiScript::SetScripted(true);
        s = MakeSecDialogPage();
    }
    void TearDown() override
    {
        ZrModalDialog::SetRunner({});
        ZrUiScript::SetScripted(false);
        SetLanguage(m_language);
    }

    SecDialogPage s;
    int m_language = 1;
};

// The same for the dialogs that read and write files: the section layer
// types known, a scratch folder as the project folder and the page's map
// file "Survey.zsec" in it.
class SecDialogFolderTest : public SecDialogTest {
protected:
    void SetUp() override
    {
        SecDialogTest::SetUp();
        section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        ProcessTools::m_strProjectDir = Folder();
        s.page->SetFilePath(dir.filePath(QStringLiteral("Survey.zsec")));
    }

    // The scratch folder with its closing slash.
    QString Folder() const { return dir.path() + QLatin1Char('/'); }

    // A file `name` in the scratch folder holding `bytes`.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
};

// The layer keys of the view's groups, in draw order.
inline std::vector<QString> LayerNames(const model::ZrSecBasemap& page, int viewId)
{
    std::vector<model::CBaseGroup*> groups;
    page.GetViewGroups(viewId, groups);
    std::vector<QString> names;
    for (const model::CBaseGroup* g : groups)
        names.push_back(g->GetName());
    return names;
}

// Ids of the children of a view, in order.
inline std::vector<int> Children(const model::ZrSecBasemap& page, int viewId)
{
    std::vector<int> ids;
    page.GetChildViews(viewId, ids);
    return ids;
}

} // namespace zr::test
