/*
 * Offers the EDI import as a database tool: picks files, sorts out the unusable ones and runs
 * CDlgImportMTEDI on the rest. CheckMtEdiFiles decides whether there is anything to import, and
 * RunMtEdiImportTool shows its findings before the dialog opens. MtEdiFileList formats file lists
 * for these messages and for the dialog's own report.
 */
#include "import/mt/ui/ZrMtEdiImportCommand.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "import/mt/ui/CDlgImportMTEDI.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {


// "C:/a.b/site.edi" gives ".edi". Without a dot after the last slash, as in "C:/a.b/site", the
// whole path is returned, so another file hardly ever matches it.
QString MtEdiSuffixOf(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot <= slash ? path : path.mid(dot);
}

QString MtEdiLeftOutText(const QStringList& files)
{
    return QStringLiteral("These files cannot be opened or are empty:") + MtEdiFileList(files);
}

} // namespace

QString MtEdiFileList(const QStringList& files)
{
    constexpr qsizetype kShownAtMost = 20;
    QString text;
    const qsizetype shown = std::min(files.size(), kShownAtMost);
    for (qsizetype i = 0; i < shown; ++i)
        text += QStringLiteral("\n    ") + files[i];
    // With 23 files, 20 are listed and the last line says "... and 3 more".
    if (files.size() > shown)
        text += QStringLiteral("\n    ... and %1 more").arg(files.size() - shown);
    return text;
}

// The result is empty exactly when message is set; leftOut is filled either way.
QStringList CheckMtEdiFiles(const QStringList& chosen, QStringList& leftOut, QString& message)
{
    message.clear();
    leftOut.clear();
    QStringList files;
    for (const QString& path : chosen) {
        // Looks in both lists, so a path chosen twice is neither imported nor reported twice.
        if (files.contains(path) || leftOut.contains(path))
            continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.size() > 0)
            files.append(path);
        else
            leftOut.append(path);
    }
    if (files.isEmpty()) {
        message = QStringLiteral("All Open Files Are Empty!");
        return {};
    }
    // The first usable file sets the suffix, and one mismatch rejects the whole batch; case is
    // ignored, so ".EDI" goes with ".edi".
    const QString suffix = MtEdiSuffixOf(files.front());
    for (const QString& path : std::as_const(files)) {
        if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
            message = QStringLiteral("The File Suffix Is Different, Please Reimport!");
            return {};
        }
    }
    return files;
}

bool RunMtEdiImportTool(ZrDatabaseToolContext& context)
{
    CMainFrame& frame = context.frame;
    const QStringList chosen = ZrFilePicker::GetOpenFileNames(QStringLiteral("MT_EDI Format Import"),
                                                              frame.ProjectDir(), QStringLiteral("File (*.edi)"),
                                                              &frame);
    if (chosen.isEmpty())
        return false;
    QStringList leftOut;
    QString message;
    const QStringList files = CheckMtEdiFiles(chosen, leftOut, message);
    // Files that cannot be read are named, never dropped without a word.
    if (!leftOut.isEmpty())
        message = message.isEmpty() ? MtEdiLeftOutText(leftOut) : message + u'\n' + MtEdiLeftOutText(leftOut);
    if (!message.isEmpty())
        ZrMessageBox::Show(message, CMainFrame::AppTitle(), QMessageBox::Ok,
                           files.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, &frame);
    if (files.isEmpty())
        return false;

    CDlgImportMTEDI dlg(nullptr);
    dlg.SetDataBase(&context.db);
    dlg.SetFiles(files);
    dlg.SetBusyKey(context.view.GetDocument());
    // Must follow the setters, since it reads the file count and the database.
    dlg.OnInitDialog();
    // Also true after a cancel or failure during writing, because the dialog ends with Accepted
    // once writing has begun.
    return ZrModalDialog::Run(dlg) == QDialog::Accepted;
}

void InstallMtEdiImportCommand(CMainFrame&)
{
    SetDatabaseTool(kCmdMtEdiImport, RunMtEdiImportTool);
}

} // namespace zr
