// The way into the section image import: "Image Import" (33512) on the
// first visible section window.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/pane/CViewGroupManagerTools.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionImageImport.h"
#include "section/frame/SectionImageCommands.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr;

class SectionImageCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        SetUpSectionFrame(sectionframetest::kA4PaperTable);
        ASSERT_FALSE(HasFatalFailure());
        InstallSectionWindows(*frame);
        InstallLayerPane(*frame);
        InstallDatabaseCommands(*frame);
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        InstallSectionImageTools();
    }
    void TearDown() override
    {
        SetFrameTool(33512, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }
};

TEST_F(SectionImageCommands, ImageImportOpensOnTheSectionWindowsMapAndMarksItModifiedOnOk)
{
    EXPECT_TRUE(HasFrameTool(33512));
    int runs = 0;
    ZrModalDialog::SetRunner([&runs](QDialog&) {
        ++runs;
        return int(QDialog::Rejected);
    });
    // No section window: no dialog.
    frame->OnCommand(33512);
    EXPECT_EQ(runs, 0);

    ZrModalDialog::SetRunner([](QDialog& d) {
        d.accept();
        return d.result();
    });
    ZrPageDocument* doc =
        NewSectionMapWithPageSetup(*frame, QDir(dir.Path()).filePath("Image.zsec"), SecMapKind::Section);
    ZrModalDialog::SetRunner({});
    ASSERT_NE(doc, nullptr);
    auto* page = dynamic_cast<model::ZrSecBasemap*>(doc->GetPage());
    const int view = page->FindOrAddView("A1", -1, model::D2DBox(2, 14, 2, 10), model::kViewKindSection,
                                         model::kSecTreeImageSection);
    page->AddGroup("Null", std::make_unique<section::CSectionNull>(), "A1", view, true);
    page->RebuildLayerTree(false);
    doc->SetModifiedFlag(false);

    for (const bool ok : {false, true}) {
        section::CDlgSectionImageImport* seen = nullptr;
        model::ZrSecBasemap* seenPage = nullptr;
        int sections = -1;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            seen = dynamic_cast<section::CDlgSectionImageImport*>(&d);
            if (seen) {
                seenPage = seen->m_pSecMap;
                sections = seen->m_sectionMap->count();
            }
            return int(ok ? QDialog::Accepted : QDialog::Rejected);
        });
        frame->OnCommand(33512);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seenPage, page);
        EXPECT_EQ(sections, 1);
        EXPECT_EQ(doc->IsModified(), ok);
    }
}

} // namespace
