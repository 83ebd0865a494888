// The way into the section image import: "Image Import" (33512) on the
// first visible section window.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionImageImport.h"
#include "section/frame/SectionImageCommands.h"
#include "section/layers/CSectionNull.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QDialog>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr;

// Runs the image import command 33512 through the frame with no section window open, then with its
// dialog cancelled, then with it accepted. The map comes from the shared helper, unmodified and
// with one layer, and the document's modified flag shows what each answer did.
class SectionImageCommands : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes(/*databaseCommands=*/true));
        InstallSectionImageTools();
    }
    void TearDown() override
    {
        // The frame tool is registered outside the frame, so it is emptied by hand.
        SetFrameTool(33512, {});
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
    }
};

TEST_F(SectionImageCommands, ImageImportOpensOnTheSectionWindowsMapAndMarksItModifiedOnOk)
{
    EXPECT_TRUE(HasFrameTool(33512));
    ExpectNoDialogWithoutSectionWindow(33512);

    ZrPageDocument* doc = NewSectionMapWithLayer("Image.zsec", "Null", std::make_unique<section::CSectionNull>());
    ASSERT_NE(doc, nullptr);
    auto* page = dynamic_cast<model::ZrSecBasemap*>(doc->GetPage());

    // The cancel has to come first: nothing clears the modified flag between the rounds, so a flag
    // set by the OK would fail a cancel that followed it.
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
            // Only the result code is returned and accept() is not called, so the flag must follow
            // from the code the command receives.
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
