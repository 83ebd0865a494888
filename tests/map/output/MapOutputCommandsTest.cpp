// The printing and export commands reached through the main frame: offered
// only while a map or grid window is in front, Image Export writing the file
// its dialog names, Print Preview drawing the sheet; and the export dialog's
// own checks, called without exec().
#include <gtest/gtest.h>

#include "map/frame/CChildFrameMap.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/output/CDlgImageExport.h"
#include "map/output/MapOutputCommands.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "tests/app/frame/FrameTestSupport.h" // after gtest, which it uses

#include "../view/MapTestPage.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QTemporaryDir>

namespace output_command_tests {

using namespace zr;

// Builds a page on 12 x 10 cm paper with one line on one layer. The 1000 x 800 data box fits the
// 10 x 8 box at 100 to 1, and that box leaves 1 cm of the sheet free on each side.
std::unique_ptr<model::ZrBasemap> SheetPage()
{
    auto page = test::MakeTestPage(model::D2DBox(0, 1000, 0, 800), model::D2DBox(1, 11, 1, 9), 100.0, 10000.0);
    model::ZrPaperSize paper;
    paper.Media = QStringLiteral("Sheet");
    paper.Width = 12.0;
    paper.Height = 10.0;
    page->SetPaperSize(paper);
    auto layer = std::make_unique<model::CBaseGroup>();
    layer->name = QStringLiteral("Lines");
    layer->SetViewName(QStringLiteral("Data"));
    auto line = std::make_unique<model::D2Polyline>();
    line->AddPoint(100, 100);
    line->AddPoint(900, 700);
    auto curve = std::make_unique<model::D2CurveFeature>();
    curve->AddPart(std::move(line));
    curve->lineWidth = 0.5;
    layer->AddCurve(std::move(curve));
    page->AddGroup(std::move(layer));
    return page;
}

class OutputCommands : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        // The frame comes from the base fixture, so the base runs before the commands are
        // installed.
        FrameTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        output::InstallMapOutputCommands(*frame);
    }
    void TearDown() override
    {
        // The runners capture locals of the test by reference and must not stay installed once it
        // has ended.
        ZrModalDialog::SetRunner({});
        FrameTest::TearDown();
        model::CBaseGroup::WaitForClearing();
    }
    // False both when the frame does not handle the id and when the command is left disabled.
    bool Enabled(int id)
    {
        ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }
    // The page and the grid flag are set before the document is handed over; after the move the
    // test works with the window alone.
    CChildFrameMap* OpenWindow(int kind)
    {
        auto doc = std::make_unique<CMapDoc>();
        doc->SetBasemap(SheetPage());
        doc->SetGridWindow(kind == kMapFrameGrid);
        return CChildFrameMap::Create(*frame, std::move(doc), kind);
    }
    QTemporaryDir dir;
};

constexpr int kIds[] = {output::kCmdPrint, output::kCmdPrintPreview, output::kCmdPrintSettings,
                        output::kCmdImageExport};

TEST_F(OutputCommands, OfferedWhileAMapOrGridWindowIsInFront)
{
    for (int id : kIds)
        EXPECT_FALSE(Enabled(id)) << id << " without a window";
    for (int kind : {kMapFrameMap, kMapFrameGrid}) {
        SCOPED_TRACE(kind);
        CChildFrameMap* window = OpenWindow(kind);
        ASSERT_NE(window, nullptr);
        for (int id : kIds)
            EXPECT_TRUE(Enabled(id)) << id;
        // Closes the window and lets queued events run, so that the next kind starts without a
        // window in front.
        window->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(OutputCommands, ImageExportWritesTheFileItsDialogNames)
{
    CChildFrameMap* window = OpenWindow(kMapFrameMap);
    ASSERT_NE(window, nullptr);
    // No extension: the dialog adds the .png looked for below.
    const QString path = dir.filePath(QStringLiteral("sheet"));
    int asked = 0;
    // Takes the place of exec(): the dialog is filled in and accepted by code, and nothing waits
    // for a user. The reference cast throws if another dialog turns up.
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<output::CDlgImageExport&>(d);
        ++asked;
        dlg.FormatBox()->setCurrentIndex(dlg.FormatBox()->findData(int(output::OutputFormat::Png)));
        dlg.DpiBox()->setValue(96);
        dlg.PathEdit()->setText(path);
        dlg.accept();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(output::kCmdImageExport));
    EXPECT_EQ(asked, 1);
    const QImage written(path + QStringLiteral(".png"));
    // 12 cm are 12 / 2.54 * 96 = 453.5 pixels and 10 cm are 377.95, rounded to 454 and 378.
    EXPECT_EQ(written.size(), QSize(454, 378)) << "the 12 x 10 cm sheet at 96 dpi";
}

// The preview's page is drawn from the page: one sheet with the line on it.
TEST_F(OutputCommands, PrintPreviewDrawsTheSheet)
{
    CChildFrameMap* window = OpenWindow(kMapFrameMap);
    ASSERT_NE(window, nullptr);
    // The start value of -1 tells a runner that was not called from a preview without pages.
    int pages = -1;
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto* preview = d.findChild<QPrintPreviewWidget*>();
        EXPECT_NE(preview, nullptr);
        if (preview) {
            // The dialog is not shown, so the drawing has to be asked for.
            preview->updatePreview();
            pages = preview->pageCount();
        }
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(frame->OnCommand(output::kCmdPrintPreview));
    EXPECT_EQ(pages, 1);
    // The printer still has the layout of the preview: the page's 12 x 10 cm as 120 x 100 mm.
    const QPageLayout paper = output::MapPrinter().pageLayout();
    EXPECT_NEAR(paper.fullRect(QPageLayout::Millimeter).width(), 120.0, 0.5) << "the page's own paper";
    EXPECT_NEAR(paper.fullRect(QPageLayout::Millimeter).height(), 100.0, 0.5);
}

// The dialog refuses, and stays open, for an image too large or without a
// file; the extension follows the format.
TEST(ImageExportDialog, RefusesWhatCannotBeWrittenAndFollowsTheFormat)
{
    auto page = SheetPage();
    page->SetFilePath(QStringLiteral("/data/maps/Survey.map"));
    output::CDlgImageExport dlg(*page, true, QPageLayout());
    EXPECT_EQ(dlg.Path(), QStringLiteral("/data/maps/Survey.pdf"));
    dlg.FormatBox()->setCurrentIndex(dlg.FormatBox()->findData(int(output::OutputFormat::Tiff)));
    EXPECT_EQ(dlg.Path(), QStringLiteral("/data/maps/Survey.tif"));
    // 254 dpi are 100 pixels per centimetre, so the 12 x 10 cm sheet gives 1200 x 1000.
    dlg.DpiBox()->setValue(254);
    EXPECT_EQ(dlg.SizeText(), QStringLiteral("Image: 1200 x 1000 pixels (12.0 x 10.0 cm)"));
    QString message;
    EXPECT_TRUE(dlg.Validate(&message)) << message.toStdString();

    dlg.DpiBox()->setValue(4800); // 12 cm: 22,678 px, under the limit
    EXPECT_TRUE(dlg.Validate(&message));
    // The dialog refers to the page and sees the new size: 200 cm at 4800 dpi is about 378,000
    // pixels.
    page->SetPaperSize(model::ZrPaperSize{QStringLiteral("Wide"), 200.0, 10.0});
    EXPECT_FALSE(dlg.Validate(&message));
    EXPECT_TRUE(message.contains(QStringLiteral("30000"))) << message.toStdString();
    // A dialog's result starts as Rejected, so finding it unchanged means that accept() did not go
    // through.
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);

    dlg.FormatBox()->setCurrentIndex(dlg.FormatBox()->findData(int(output::OutputFormat::Pdf)));
    EXPECT_TRUE(dlg.Validate(&message)) << "a PDF is not an image";
    dlg.PathEdit()->clear();
    EXPECT_FALSE(dlg.Validate(&message));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

} // namespace output_command_tests
