// The section windows with the real section document, view and Page
// Settings dialog behind them: a new map is laid out as the dialog says,
// saved at once, and shows the same page after closing and reopening.
#include "SectionFrameTestSupport.h"

#include "app/CMainFrame.h"
#include "map/frame/ZrMapWindows.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgPageSetup.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/frame/ZrSectionWiring.h"
#include "section/view/CDlgSecView.h"
#include "section/view/CSecDoc.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace section_wiring_tests {

using namespace zr;

// Builds on the section frame fixture by installing the map and section windows on its frame. A
// modal dialog is answered by a runner, which a test has to set before it makes a map.
class SectionWiring : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        SetUpSectionFrame("Media,Width,Height\r\nA4,21,29.7\r\nA3,29.7,42\r\n");
        // A fatal failure inside the helper ends only the helper. Without this check SetUp would
        // go on and use a frame that may not be there.
        ASSERT_FALSE(HasFatalFailure());
        InstallMapWindows(*frame);
        InstallSectionWindows(*frame);
    }
    // Page Settings answered with the paper "A4" upright and OK.
    static void AnswerA4Vertical()
    {
        // Stands in for showing the dialog: picks paper and layout, then accepts. Another kind of
        // dialog is rejected.
        ZrModalDialog::SetRunner([](QDialog& d) {
            auto* dlg = dynamic_cast<CDlgPageSetup*>(&d);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->PaperList()->setCurrentIndex(dlg->PaperList()->findText(QStringLiteral("A4")));
            // Setting the index from code does not make a combo box emit its activated signal, so
            // the handler is called by hand, for the paper first and then for the layout.
            dlg->OnSelchangePaper();
            dlg->LayoutList()->setCurrentIndex(1);
            dlg->OnSelchangeLayout();
            dlg->accept();
            return dlg->result();
        });
    }
    static model::ZrSecBasemap* PageOf(CChildFrameSec* w)
    {
        auto* doc = w ? dynamic_cast<CSecDoc*>(w->GetPageDoc()) : nullptr;
        return doc ? doc->GetSectionMap() : nullptr;
    }
};

TEST_F(SectionWiring, NewSectionMapIsLaidOutByPageSettingsAndReopensTheSame)
{
    AnswerA4Vertical();
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("Upright.zsec"));
    ASSERT_NE(NewSectionMapWithPageSetup(*frame, path, SecMapKind::Section), nullptr);
    CChildFrameSec* w = CChildFrameSec::From(frame->ActiveChildFrame());
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<CDlgSecView*>(w->GetPageView()), nullptr);
    model::ZrSecBasemap* page = PageOf(w);
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->GetPageSetup().dWidth, 21.0);
    EXPECT_DOUBLE_EQ(page->GetPageSetup().dHeight, 29.7);
    ASSERT_EQ(page->GetViewCount(), 1);
    // A copy, not a reference: the page goes away with its window below, and these values are
    // still needed to compare with the reopened page.
    const model::ParentName root = page->Views()[0];
    EXPECT_EQ(root.strName, QStringLiteral("Upright.zsec"));
    EXPECT_EQ(root.nKind, model::kViewKindMain);
    // The view keeps 2 from each paper edge: 21 - 2 = 19 across and 29.7 - 2 = 27.7 along the
    // height.
    EXPECT_DOUBLE_EQ(root.rcView.xmin, 2.0);
    EXPECT_DOUBLE_EQ(root.rcView.xmax, 19.0);
    EXPECT_DOUBLE_EQ(root.rcView.ymin, 2.0);
    EXPECT_DOUBLE_EQ(root.rcView.ymax, 27.7);
    EXPECT_GT(root.dLeftMargin, 0.0);
    // No save is called here: making the map wrote the file and left the document unmodified.
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(w->GetPageDoc()->IsModified());

    ASSERT_TRUE(w->CloseMap());
    // Outside an event loop, objects handed to deleteLater stay alive. This carries out their
    // deletion before the file is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(OpenSectionMapFile(*frame, path, kSecRecoveryKeep));
    model::ZrSecBasemap* again = PageOf(CChildFrameSec::From(frame->ActiveChildFrame()));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetViewCount(), 1);
    const model::ParentName& back = again->Views()[0];
    EXPECT_EQ(back.strName, root.strName);
    EXPECT_EQ(back.clrFrame, root.clrFrame);
    EXPECT_DOUBLE_EQ(back.rcView.xmax, root.rcView.xmax);
    EXPECT_DOUBLE_EQ(back.dLeftMargin, root.dLeftMargin);
    EXPECT_DOUBLE_EQ(again->GetPageSetup().dHeight, 29.7);
}

TEST_F(SectionWiring, CancelledPageSettingsMakeNothing)
{
    ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("None.zmap"));
    // A cancel returns null and leaves neither a file nor an open section window behind.
    EXPECT_EQ(NewSectionMapWithPageSetup(*frame, path, SecMapKind::Integrated), nullptr);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(SectionWindows(*frame, SecMapKind::Unset).empty());
}

} // namespace section_wiring_tests
