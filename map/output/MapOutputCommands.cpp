/*
 * Connects the print and image export commands of the main frame to the output functions. A
 * command looks up the active page view, lets the user choose in a modal dialog, and passes the
 * view's page and document on to PrintPage or ExportPage. The commands share one printer object,
 * which holds the paper; until print settings have been accepted, the paper follows the page being
 * printed. Failures end in a message box, while a cancel stays silent.
 */
#include "map/output/MapOutputCommands.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "map/frame/ZrPageFrame.h"
#include "map/model/ZrBase.h"
#include "map/output/CDlgImageExport.h"
#include "map/view/CMapDoc.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDir>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <memory>

namespace zr::output {

namespace {

// Set once print settings are accepted and not reset afterwards: from then on the printer's layout
// wins over a page's own paper.
bool g_settingsChosen = false;

// The last choices of Image Export, offered again next time.
struct ExportMemory {
    // False until an export dialog has been accepted, so the first one opens with the dialog's own
    // defaults.
    bool used = false;
    OutputOptions options;
    QString folder;
};
ExportMemory& LastExport()
{
    static ExportMemory memory;
    return memory;
}

QString Caption() { return QStringLiteral("Print"); }

// The page's own paper (a plan page's paper, a section page's page set-up)
// as a page layout without margins; invalid when the page has none.
QPageLayout PagePaper(model::ZrBase& page, bool withPaper)
{
    const model::ZrPageSheet sheet = page.GetPageSheet();
    if (!withPaper || !sheet.IsValid())
        return QPageLayout();
    const double w = sheet.width;
    const double h = sheet.height;
    // The paper is named upright, so that a sheet laid out across (29.7 x
    // 21 cm) is A4 in landscape rather than a custom size; a named size close
    // to the paper keeps its name, and the orientation follows the sheet.
    const QPageSize size(QSizeF(std::min(w, h) * 10.0, std::max(w, h) * 10.0), QPageSize::Millimeter, sheet.name,
                         QPageSize::FuzzyMatch);
    const QSizeF named = size.size(QPageSize::Millimeter);
    // A sheet of 29.7 x 21 cm is looked up as 210 x 297 mm. The match is upright and the sheet is
    // wide, so it is turned to Landscape; a 21 x 29.7 cm sheet stays Portrait. Comparing with the
    // matched size also covers a named size that is itself wide.
    const bool turned = (named.width() > named.height()) != (w > h);
    return QPageLayout(size, turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

// Asked before a dialog opens, so the user does not make choices for a command that cannot run.
bool Busy(ZrPageView& view, QWidget* parent) { return ZrBusyGuard::RefuseIfBusy(view.GetPageDoc(), parent); }

} // namespace

ZrPageView* ActivePageView(CMainFrame& frame)
{
    ZrPageFrame* window = ZrPageFrame::From(frame.ActiveChildFrame());
    ZrPageView* view = window ? window->GetPageView() : nullptr;
    // A view counts only with both a document and a page, as the commands dereference its page
    // without a further check.
    return view && view->GetPageDoc() && view->GetPage() ? view : nullptr;
}

OutputSource SourceOf(ZrPageView& view)
{
    OutputSource s;
    s.page = view.GetPage();
    s.doc = view.GetPageDoc();
    // A page is laid out on its paper whether or not the window outlines
    // it; a grid window has no sheet.
    const auto* map = qobject_cast<const CMapDoc*>(s.doc);
    // A document that is not a CMapDoc counts as having paper; only a grid window is excluded.
    s.withPaper = !(map && map->IsGridWindow());
    return s;
}

QPrinter& MapPrinter()
{
    // Made on first use and never deleted, so no printer is destroyed at exit after the
    // application object has gone.
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

bool PrintSettingsChosen() { return g_settingsChosen; }

QPageLayout PaperFor(ZrPageView& view)
{
    if (g_settingsChosen)
        return MapPrinter().pageLayout();
    const OutputSource s = SourceOf(view);
    const QPageLayout own = s.page ? PagePaper(*s.page, s.withPaper) : QPageLayout();
    // A page without a valid sheet of its own falls back to whatever layout the printer has.
    return own.isValid() ? own : MapPrinter().pageLayout();
}

void RunPrintSettings(QWidget* parent)
{
    QPageSetupDialog dialog(&MapPrinter(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Settings"));
    if (ZrModalDialog::Run(dialog) == QDialog::Accepted)
        g_settingsChosen = true;
}

void RunPrint(ZrPageView& view, QWidget* parent)
{
    if (Busy(view, parent))
        return;
    QPrinter& printer = MapPrinter();
    // Applied again for each print, or the shared printer would keep the paper of the page printed
    // before.
    if (!g_settingsChosen)
        printer.setPageLayout(PaperFor(view));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(Caption());
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    const OutputResult r = PrintPage(SourceOf(view), printer, true);
    if (!r.ok && !r.cancelled)
        ZrMessageBox::Warning(r.error, Caption(), parent);
}

void RunPrintPreview(ZrPageView& view, QWidget* parent)
{
    if (Busy(view, parent))
        return;
    QPrinter& printer = MapPrinter();
    if (!g_settingsChosen)
        printer.setPageLayout(PaperFor(view));
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    preview.resize(1000, 800);
    QString failure;
    // The preview asks for a repaint whenever its settings change, so each request draws at once
    // and without the progress display. The captured references stay valid because the dialog runs
    // and closes within this function.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&view, &failure](QPrinter* p) {
        const OutputResult r = PrintPage(SourceOf(view), *p, false);
        // Only noted here and shown after the preview has closed, so that no message box opens in
        // the middle of a paint request.
        if (!r.ok)
            failure = r.error;
    });
    ZrModalDialog::Run(preview);
    if (!failure.isEmpty())
        ZrMessageBox::Warning(failure, Caption(), parent);
}

void RunImageExport(ZrPageView& view, QWidget* parent)
{
    if (Busy(view, parent))
        return;
    const OutputSource source = SourceOf(view);
    CDlgImageExport dialog(*source.page, source.withPaper, PaperFor(view), parent);
    ExportMemory& memory = LastExport();
    if (memory.used) {
        dialog.SetOptions(memory.options);
        // The folder and format come from the last export but the name from the current page:
        // plan.pdf with a remembered folder out and PNG becomes out/plan.png. Only the last suffix
        // is dropped, so plan.v2.pdf keeps plan.v2.
        const QString name = QFileInfo(dialog.Path()).completeBaseName();
        if (!memory.folder.isEmpty())
            dialog.SetPath(QFileInfo(memory.folder, name + QLatin1Char('.') + CDlgImageExport::Suffix(memory.options.format))
                               .filePath());
    }
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    // Stored before the export runs, so the choices are offered again even when it fails or is
    // cancelled.
    memory.used = true;
    memory.options = dialog.Options();
    memory.folder = QFileInfo(dialog.Path()).absolutePath();
    const OutputResult r = ExportPage(source, dialog.Path(), dialog.Options());
    if (!r.ok && !r.cancelled)
        ZrMessageBox::Warning(r.error, QStringLiteral("Image Export"), parent);
}

void InstallMapOutputCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    // The lambdas keep a pointer to the frame, which must therefore outlive the commands
    // registered on it.
    auto enabled = [main] { return ActivePageView(*main) != nullptr; };
    frame.RegisterCommand(
        kCmdPrintSettings, [main] { RunPrintSettings(main); }, enabled);
    frame.RegisterCommand(
        kCmdPrint,
        [main] {
            // The view is looked up again when the command runs, since the active window may have
            // changed after the enabled state was last asked for.
            if (ZrPageView* view = ActivePageView(*main))
                RunPrint(*view, main);
        },
        enabled);
    frame.RegisterCommand(
        kCmdPrintPreview,
        [main] {
            if (ZrPageView* view = ActivePageView(*main))
                RunPrintPreview(*view, main);
        },
        enabled);
    frame.RegisterCommand(
        kCmdImageExport,
        [main] {
            if (ZrPageView* view = ActivePageView(*main))
                RunImageExport(*view, main);
        },
        enabled);
}

} // namespace zr::output
