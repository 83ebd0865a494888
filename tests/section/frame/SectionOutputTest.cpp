// Printing and exporting section and integrated maps through the page
// windows' print and export path: the commands answer for both kinds of
// window, the PDF is the page set-up's sheet with its text and lines as
// vectors, an image export is the page drawn at that resolution, a failing
// print says so and leaves the page alone, and the layer pane and the views
// are inert while the page prints.
#include "SectionFrameTestSupport.h"
#include "tests/section/view/SecViewTestPage.h"
#include "tests/map/output/PdfTestSupport.h"

#include "app/CMainFrame.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrSecBasemap.h"
#include "map/output/CDlgImageExport.h"
#include "map/output/MapOutput.h"
#include "map/output/MapOutputCommands.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgPageSetup.h"
#include "section/frame/CChildFrameSec.h"
#include "section/frame/ZrSectionPaneInstall.h"
#include "section/frame/ZrSectionWindows.h"
#include "section/view/CSecDoc.h"
#include "section/view/CSectionGroupTools.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QLineEdit>
#include <QPoint>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QSize>
#include <QSpinBox>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace section_output_tests {

using namespace zr;
using model::D2DBox;

const QString kLabel = QStringLiteral("Depth 250 m");

class SectionOutput : public sectionframetest::SectionFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpSectionPanes());
        output::InstallMapOutputCommands(*frame);
    }
    void TearDown() override
    {
        model::SetGlobalProgressSink(m_oldSink);
        sectionframetest::SectionFrameTest::TearDown();
        CSectionGroupTools::ClearHooks();
        model::CBaseGroup::WaitForClearing();
    }

    bool Enabled(int id)
    {
        ZrCommandState s;
        return frame->OnUpdateCommand(id, s) && s.enabled;
    }

    // A new map of `kind` on the page set-up's default paper (A4 across:
    // 29.7 x 21 cm) with the layer "Marks" in its main view: a label and a
    // line, in page centimetres.
    CSecDoc* OpenMap(const QString& file, SecMapKind kind)
    {
        ZrModalDialog::SetRunner([](QDialog& d) {
            if (auto* setup = dynamic_cast<CDlgPageSetup*>(&d)) {
                // Whatever an earlier test left remembered: A4, across.
                setup->PaperList()->setCurrentIndex(setup->PaperList()->findText(QStringLiteral("A4")));
                setup->OnSelchangePaper();
                setup->LayoutList()->setCurrentIndex(0);
                setup->OnSelchangeLayout();
                setup->accept();
            }
            return d.result();
        });
        auto* doc = dynamic_cast<CSecDoc*>(
            NewSectionMapWithPageSetup(*frame, QDir(dir.Path()).filePath(file), kind));
        ZrModalDialog::SetRunner({});
        if (!doc)
            return nullptr;
        model::ZrSecBasemap* page = doc->GetSectionMap();
        EXPECT_NEAR(page->GetPageSetup().dWidth, 29.7, 1e-9);
        EXPECT_NEAR(page->GetPageSetup().dHeight, 21.0, 1e-9);
        const model::ParentName* main = nullptr;
        for (const model::ParentName& v : page->Views())
            if (v.nKind == model::kViewKindMain)
                main = &v;
        if (!main)
            return nullptr;
        auto layer = std::make_unique<model::CBaseGroup>();
        layer->name = QStringLiteral("Marks");
        layer->SetCoordKind(model::kCoordPageUnits);
        auto label = std::make_unique<model::D2AnnoteFeature>();
        label->x = 10.0;
        label->y = 8.0;
        label->size = 6.0;
        label->SetText(kLabel);
        layer->AddAnnote(std::move(label));
        auto part = std::make_unique<model::D2Polyline>();
        part->AddPoint(3.0, 12.0);
        part->AddPoint(26.0, 17.0);
        auto line = std::make_unique<model::D2CurveFeature>();
        line->AddPart(std::move(part));
        line->color = 0x2040A0;
        line->lineWidth = 0.3;
        layer->AddCurve(std::move(line));
        page->AddGroup(QStringLiteral("Marks"), std::move(layer), main->strName, main->nId, true);
        page->RebuildLayerTree(false);
        doc->SetModifiedFlag(false);
        return doc;
    }

    ZrPageView* ActiveView() { return output::ActivePageView(*frame); }
    CSectionGroupTools* Pane() { return SectionPaneOf(frame->Pane(32775)); }

    model::ProgressSink* m_oldSink = model::GlobalProgressSink();
};

constexpr int kIds[] = {output::kCmdPrint, output::kCmdPrintPreview, output::kCmdPrintSettings,
                        output::kCmdImageExport};

TEST_F(SectionOutput, CommandsAnswerForSectionAndIntegratedWindows)
{
    for (int id : kIds)
        EXPECT_FALSE(Enabled(id)) << id << " without a window";
    const struct {
        const char* file;
        SecMapKind kind;
    } cases[] = {{"Line.zsec", SecMapKind::Section}, {"Sheet.zmap", SecMapKind::Integrated}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        CSecDoc* doc = OpenMap(QString::fromLatin1(c.file), c.kind);
        ASSERT_NE(doc, nullptr);
        ZrPageView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetPageDoc(), doc);
        for (int id : kIds)
            EXPECT_TRUE(Enabled(id)) << id;
        // The printer takes the page set-up's paper, across as it is laid out.
        const QPageLayout paper = output::PaperFor(*view);
        ASSERT_TRUE(paper.isValid());
        EXPECT_EQ(paper.orientation(), QPageLayout::Landscape);
        EXPECT_EQ(paper.pageSize().id(), QPageSize::A4);
        EXPECT_NEAR(paper.fullRect(QPageLayout::Millimeter).width(), 297.0, 0.5);
        EXPECT_NEAR(paper.fullRect(QPageLayout::Millimeter).height(), 210.0, 0.5);
        // Print Preview draws the window's page: one sheet.
        int pages = -1;
        ZrModalDialog::SetRunner([&](QDialog& d) {
            if (auto* preview = d.findChild<QPrintPreviewWidget*>()) {
                preview->updatePreview();
                pages = preview->pageCount();
            }
            return int(QDialog::Rejected);
        });
        EXPECT_TRUE(frame->OnCommand(output::kCmdPrintPreview));
        ZrModalDialog::SetRunner({});
        EXPECT_EQ(pages, 1);
        EXPECT_FALSE(doc->IsPrinting());
    }
}

// "Image Export" as PDF: one page of the page set-up's sheet, the label as
// text a reader extracts and the line as a stroked path.
TEST_F(SectionOutput, PdfExportIsTheSheetWithVectorText)
{
    ASSERT_NE(OpenMap(QStringLiteral("Line.zsec"), SecMapKind::Section), nullptr);
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("Line.pdf"));
    ZrModalDialog::SetRunner([&](QDialog& d) {
        auto& dlg = dynamic_cast<output::CDlgImageExport&>(d);
        dlg.FormatBox()->setCurrentIndex(dlg.FormatBox()->findData(int(output::OutputFormat::Pdf)));
        dlg.DpiBox()->setValue(300);
        dlg.PathEdit()->setText(path);
        dlg.accept();
        return d.result();
    });
    EXPECT_TRUE(frame->OnCommand(output::kCmdImageExport));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 29.7 / 2.54 * 72.0, 0.5) << "A4 across";
    EXPECT_NEAR(m.captured(2).toDouble(), 21.0 / 2.54 * 72.0, 0.5);

    EXPECT_TRUE(pdftest::PdfText(pdf).contains(kLabel)) << pdftest::PdfText(pdf).toStdString();
    const QByteArray content = pdftest::PdfStreams(pdf);
    EXPECT_TRUE(QString::fromLatin1(content).contains(QRegularExpression(QStringLiteral("\\sS\\s"))))
        << "the line and the paper outline are stroked";
    EXPECT_FALSE(pdf.contains("/Subtype /Image")) << "nothing went in as a picture";
}

// An image export at 300 dpi holds exactly what the page draws on an image of
// the sheet at that resolution, drawn here at once.
TEST_F(SectionOutput, ImageExportEqualsTheSynchronousDrawing)
{
    ASSERT_NE(OpenMap(QStringLiteral("Line.zsec"), SecMapKind::Section), nullptr);
    ZrPageView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    const output::OutputSource source = output::SourceOf(*view);
    output::OutputOptions options;
    options.format = output::OutputFormat::Png;
    options.dpi = 300.0;
    const QString path = QDir(dir.Path()).filePath(QStringLiteral("Line.png"));
    const output::OutputResult r = output::ExportPage(source, path, options);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QImage written = QImage(path).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(written.size(), QSize(3508, 2481)) << "29.7 x 21 cm at 300 dpi, rounded up";

    const output::OutputGeometry g = output::ComputeOutputGeometry(
        output::OutputPageRect(*source.page, options.area, source.withPaper), options);
    QImage drawn;
    {
        output::OutputHold hold(source);
        drawn = output::RenderPageImage(*source.page, g, nullptr);
    }
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(written == drawn.convertToFormat(QImage::Format_RGB32));
    // The label and the line are on it: not a blank sheet.
    int inked = 0;
    for (int y = 0; y < drawn.height(); y += 4)
        for (int x = 0; x < drawn.width(); x += 4)
            inked += drawn.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(inked, 50);
}

// A print whose file cannot be written reports it, called directly and
// through "Print"; no file appears and the page, its history, its draw
// context and the document are as they were.
TEST_F(SectionOutput, PrintToAnUnwritableFileReportsItAndLeavesThePage)
{
    CSecDoc* doc = OpenMap(QStringLiteral("Line.zsec"), SecMapKind::Section);
    ASSERT_NE(doc, nullptr);
    ZrPageView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    model::ZrSecBasemap* page = doc->GetSectionMap();
    const int records = page->GetHistory() ? page->GetHistory()->GetCount() : 0;
    const int groups = page->GetGroupCount();
    const double zoom = page->GetDrawContext()->GetZoom();
    const QPoint origin = page->GetDrawContext()->GetDeviceOrigin();

    const QString target = QDir(dir.Path()).filePath(QStringLiteral("no/such/folder/Line.pdf"));
    for (bool withProgress : {false, true}) {
        SCOPED_TRACE(withProgress);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        printer.setPageLayout(output::PaperFor(*view));
        const output::OutputResult r = output::PrintPage(output::SourceOf(*view), printer, withProgress);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_TRUE(r.error.contains(target)) << r.error.toStdString();
    }
    {
        // Through "Print": the print dialog chose that file; the user is told.
        ZrScriptedUi scripted;
        QPrinter& printer = output::MapPrinter();
        int asked = 0;
        ZrModalDialog::SetRunner([&](QDialog&) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return int(QDialog::Accepted);
        });
        EXPECT_TRUE(frame->OnCommand(output::kCmdPrint));
        ZrModalDialog::SetRunner({});
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        EXPECT_EQ(asked, 1);
        ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
        EXPECT_TRUE(ZrUiScript::ShownMessages().last().contains(target))
            << ZrUiScript::ShownMessages().last().toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(page->GetHistory() ? page->GetHistory()->GetCount() : 0, records);
    EXPECT_EQ(page->GetGroupCount(), groups);
    EXPECT_EQ(page->GetDrawContext()->GetZoom(), zoom);
    EXPECT_EQ(page->GetDrawContext()->GetDeviceOrigin(), origin);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->IsBusy());
    EXPECT_FALSE(doc->IsPrinting());
    EXPECT_FALSE(view->InputHeld());
}

// What the progress display sees while the page prints: each step asks the
// pane and the view and tries the pane's check box on the layer.
class WatchingSink final : public model::ProgressSink {
public:
    void Begin(int) override {}
    bool Step(qint64, qint64) override
    {
        if (watch)
            watch();
        return true;
    }
    bool Cancelled() const override { return false; }
    void End() override {}
    std::function<void()> watch;
};

TEST_F(SectionOutput, ThePaneAndTheViewsAreInertWhileThePagePrints)
{
    CSecDoc* doc = OpenMap(QStringLiteral("Line.zsec"), SecMapKind::Section);
    ASSERT_NE(doc, nullptr);
    ZrPageView* view = ActiveView();
    CSectionGroupTools* pane = Pane();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(pane, nullptr);
    const auto found = pane->Tree()->findItems(QStringLiteral("Marks"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* marks = found.front();
    pane->Tree()->setCurrentItem(marks);
    model::CBaseGroup* layer = pane->GetSelectedLayer();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(pane->IsActiveMapPrinting());
    ZrCommandState before;
    pane->OnUpdateCommand(CSectionGroupTools::kCmdDelete, before);
    ASSERT_TRUE(before.enabled);

    int steps = 0;
    WatchingSink sink;
    sink.watch = [&] {
        ++steps;
        EXPECT_TRUE(pane->IsActiveMapPrinting());
        EXPECT_TRUE(view->InputHeld());
        EXPECT_TRUE(doc->IsBusy());
        ZrCommandState state;
        pane->OnUpdateCommand(CSectionGroupTools::kCmdDelete, state);
        EXPECT_FALSE(state.enabled);
        EXPECT_TRUE(pane->ContextMenuFor(marks).empty());
        marks->setCheckState(0, Qt::Unchecked); // swallowed: the layer stays shown
        EXPECT_TRUE(layer->visible);
    };
    model::SetGlobalProgressSink(&sink);
    const QString target = QDir(dir.Path()).filePath(QStringLiteral("Printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(target);
    const output::OutputResult r = output::PrintPage(output::SourceOf(*view), printer, true);
    model::SetGlobalProgressSink(m_oldSink);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_GE(steps, 1);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(marks->checkState(0), Qt::Checked);
    EXPECT_TRUE(layer->visible);
    EXPECT_FALSE(doc->IsModified());

    EXPECT_FALSE(pane->IsActiveMapPrinting());
    EXPECT_FALSE(view->InputHeld());
    ZrCommandState after;
    pane->OnUpdateCommand(CSectionGroupTools::kCmdDelete, after);
    EXPECT_TRUE(after.enabled);
}

// The whole page of a section page is its page set-up's sheet together with
// what its views hold; without a page set-up (or without paper) it is what
// the views hold.
TEST(SectionOutputRegion, IsTheSheetAndTheViews)
{
    const struct {
        const char* name;
        double width, height; // the page set-up's paper
        D2DBox extraView;     // a view beside the main one (empty: none)
        bool withPaper;
        D2DBox expected;
    } cases[] = {
        {"views on the sheet", 20, 16, D2DBox(), true, D2DBox(0, 20, 0, 16)},
        {"a view beyond the sheet", 20, 16, D2DBox(15, 25, 10, 18), true, D2DBox(0, 25, 0, 18)},
        {"no page set-up", 0, 0, D2DBox(), true, D2DBox(1, 19, 1, 15)},
        {"no paper asked", 20, 16, D2DBox(), false, D2DBox(1, 19, 1, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = test::MakeSecTestPage(QStringLiteral("Main"));
        model::PageSetupParam setup = page->GetPageSetup();
        setup.dWidth = c.width;
        setup.dHeight = c.height;
        page->SetPageSetup(setup);
        if (!c.extraView.IsEmpty())
            page->FindOrAddView(QStringLiteral("Beside"), -1, c.extraView, model::kViewKindSectionSet, 3);
        EXPECT_EQ(page->GetPageSheet().IsValid(), c.width > 0);
        const D2DBox r = output::OutputPageRect(*page, output::OutputArea::WholePage, c.withPaper);
        EXPECT_DOUBLE_EQ(r.xmin, c.expected.xmin);
        EXPECT_DOUBLE_EQ(r.xmax, c.expected.xmax);
        EXPECT_DOUBLE_EQ(r.ymin, c.expected.ymin);
        EXPECT_DOUBLE_EQ(r.ymax, c.expected.ymax);
    }
}

} // namespace section_output_tests
