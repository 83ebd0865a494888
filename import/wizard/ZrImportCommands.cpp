/*
 * Runs the wizard import from file choice to refreshed view, and registers the commands that start
 * it. RunAsciiImportCommand finds the database view, asks for files, filters them through
 * CheckImportFiles and opens the wizard sheet. The sheet does not write by itself: it gets two
 * callbacks, for single and batch imports, that write to the database and show progress in the
 * main frame. The three kinds of source differ here only in the caption and in the order of the
 * file filters.
 */
#include "import/wizard/ZrImportCommands.h"

#include <QFile>

#include <algorithm>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "import/ZrAsciiImportWriter.h"
#include "import/convert/ZrSheetConverters.h"
#include "import/eh4/ZrEh4ImportCommand.h"
#include "import/mt/ui/ZrMtEdiImportCommand.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

// The extension as the check compares it: from the file name's last '.' on
// (a dot in a folder name does not count), or the whole path when the name
// has none.
QString SuffixOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    // With no slash and no dot both positions are -1, which also gives the whole path. For
    // "/d.1/readings" the slash is at 4 and the dot at 2, so the whole path is returned, and a
    // second file then passes the check only if its path ends with all of that.
    return dot <= slash ? path : path.mid(dot);
}

bool Readable(const QString& path)
{
    // Opening the file tests access as well as existence; the destructor closes it again.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.size() > 0;
}

CDlgGridView* ViewOf(ZrChildFrame* frame)
{
    if (!frame)
        return nullptr;
    if (auto* v = dynamic_cast<CDlgGridView*>(frame->GetActiveView()))
        return v;
    // A window that holds the view inside a splitter.
    return frame->widget() ? frame->widget()->findChild<CDlgGridView*>() : nullptr;
}

} // namespace

QString ImportFileCaption(ImportSourceKind kind)
{
    switch (kind) {
    case ImportSourceKind::Workbook:
        return QStringLiteral("Excel Format Import");
    case ImportSourceKind::Access:
        return QStringLiteral("Access Format Import");
    case ImportSourceKind::Text:
        break;
    }
    // Text leaves the switch and ends here, so this is also the caption for any value without a
    // case.
    return QStringLiteral("Ascii Format Import");
}

QString ImportFileFilter(ImportSourceKind kind)
{
    const QString workbook = QStringLiteral("Excel File (*.xls *.xlsx *.xlsb *.xlsm);;Spreadsheet (*.ods)");
    const QString access = QStringLiteral("Access File (*.mdb *.accdb)");
    const QString text = QStringLiteral("File (*.*);;Text (*.txt);;CSV (*.csv)");
    QStringList entries;
    switch (kind) {
    case ImportSourceKind::Workbook:
        // Both workbook kinds under one entry first, so every workbook shows.
        entries = {QStringLiteral("Workbook (*.xls *.xlsx *.xlsb *.xlsm *.ods)"), workbook, text, access};
        break;
    case ImportSourceKind::Access:
        entries = {access, text, workbook};
        break;
    case ImportSourceKind::Text:
        entries = {text, workbook, access};
        break;
    }
    // Qt separates filter entries with ";;". The text and workbook strings already hold several
    // entries joined that way, so the result is one flat list.
    return entries.join(QStringLiteral(";;"));
}

QStringList CheckImportFiles(const QStringList& chosen, QString& message)
{
    message.clear();
    QStringList files;
    for (const QString& path : chosen) {
        // The duplicate test comes first, so a repeated path is not opened again. It compares
        // exact strings: two spellings of one file count as two files.
        if (files.contains(path) || !Readable(path))
            continue;
        files.append(path);
    }
    if (files.isEmpty()) {
        message = QStringLiteral("All Open Files Are Empty!");
        return {};
    }
    // Taken from the first file that was kept, not the first chosen, so an empty file at the front
    // does not set the extension. Case is ignored: "a.CSV" goes with "b.csv", but "a.xls" does not
    // go with "b.xlsx".
    const QString suffix = SuffixOf(files.front());
    for (const QString& path : std::as_const(files)) {
        if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
            message = QStringLiteral("The File Suffix Is Different, Please Reimport!");
            return {};
        }
    }
    return files;
}

CDlgGridView* ActiveDatabaseView(CMainFrame& frame)
{
    ZrChildFrame* active = frame.ActiveChildFrame();
    // An active window of another kind does not end the search: a database window is looked up
    // and, with the argument 1, made active. ViewOf accepts null, so finding none gives null.
    if (!active || active->DocKind() != ZrDocKind::Database)
        active = frame.FindDatabaseFrame(1);
    return ViewOf(active);
}

bool RunAsciiImportCommand(CMainFrame& frame, ImportSourceKind kind)
{
    if (!frame.RequireActiveDatabase())
        return false;
    CDlgGridView* view = ActiveDatabaseView(frame);
    ZrDataBase* db = view ? view->GetDataBase() : nullptr;
    if (!db)
        return false;

    const QStringList chosen =
        ZrFilePicker::GetOpenFileNames(ImportFileCaption(kind), frame.ProjectDir(), ImportFileFilter(kind), &frame);
    // Cancelling the file question ends the command without a message, unlike a selection that
    // fails the check below.
    if (chosen.isEmpty())
        return false;
    QString message;
    const QStringList files = CheckImportFiles(chosen, message);
    if (files.isEmpty()) {
        ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, &frame);
        return false;
    }

    // The sheet lives on the stack and the writers below hold references to it and to the frame.
    // That works because they belong to the sheet and exec returns before it goes out of scope.
    CDlgImportAsciiSheet sheet(ImportFileCaption(kind), &frame, view, files);
    sheet.AddStandardPages();
    convert::InstallSourceConverters(sheet);
    // The frame's delayed progress over each write.
    const auto progress = [&frame](qint64 done, qint64 total) {
        return frame.StepProgressCount(done, total) != 0;
    };
    sheet.SetSingleWriter([&frame, &sheet, db, progress](const AsciiImportSource& source,
                                                         const ColumnParamList& columns, int mode) {
        // Each write gets a new writer, while the counter comes from the sheet and so lasts from
        // one write to the next.
        ZrAsciiImportWriter writer(*db, sheet.DefinedCounter());
        writer.SetProgress(progress);
        // BeginProgress and EndProgress must stay paired around the write; an early return between
        // them would leave the progress open.
        frame.BeginProgress(500);
        AsciiImportResult r = writer.Write(source, columns, mode);
        frame.EndProgress();
        return r;
    });
    sheet.SetBatchWriter([&frame, &sheet, db, progress](const std::vector<BatchImportFile>& files,
                                                        const BatchImportSettings& settings,
                                                        const ColumnParamList& columns, int naming,
                                                        const BatchLineParams& params, int mode) {
        ZrBatchImportWriter writer(*db, sheet.DefinedCounter());
        writer.SetProgress(progress);
        frame.BeginProgress(500);
        BatchImportResult r = writer.Write(files, settings, columns, naming, params, mode);
        frame.EndProgress();
        return r;
    });
    sheet.exec();
    // The result of exec is not used: the sheet's own finished state decides. Leaving the wizard
    // early returns false and skips the refresh.
    if (!sheet.IsFinished())
        return false;
    view->RefreshLineView(db->GetIndex(), true);
    return true;
}

void InstallImportCommands(CMainFrame& frame)
{
    // Looks for a database window each time it is asked, so the commands follow windows opening
    // and closing. The argument is 0 because this is only a query and must not activate a window.
    // The frame is held by reference and has to outlive its commands.
    const auto offered = [&frame] { return frame.FindDatabaseFrame(0) != nullptr; };
    frame.RegisterCommand(kCmdAsciiImport, [&frame] { RunAsciiImportCommand(frame, ImportSourceKind::Text); }, offered);
    frame.RegisterCommand(kCmdExcelImport, [&frame] { RunAsciiImportCommand(frame, ImportSourceKind::Workbook); },
                          offered);
    frame.RegisterCommand(kCmdAccessImport, [&frame] { RunAsciiImportCommand(frame, ImportSourceKind::Access); },
                          offered);
    InstallEh4ImportCommand(frame);
    InstallMtEdiImportCommand(frame);
}

} // namespace zr
