/*
 * Asks for a report's path and writes its text there, so that an existing file is replaced whole
 * or not at all.
 */
#include "database/tools/stats/ZrStatisticsFile.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "database/columns/ZrDialogText.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

QString AskStatisticsSavePath(const QString& title, const QString& defaultName, QWidget* parent)
{
    QString path = ZrFilePicker::GetSaveFileName(title, defaultName, Lang("Text (*.txt)", "文本 (*.txt)"), parent);
    if (path.isEmpty())
        return path;
    // "line.5" already has the suffix "5" and gets no ".txt"; "line" becomes "line.txt".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    return path;
}

bool WriteStatisticsFile(const QString& path, const QString& text, QWidget* parent)
{
    // The bytes go to a temporary file that commit() renames over `path`, so a failed write keeps
    // the old report.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        const QByteArray bytes = text.toUtf8();
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    if (!ok) {
        ZrMessageBox::Show(Lang("The file could not be written:\n%1", "无法写入文件：\n%1").arg(path),
                           Lang("Save", "保存"), QMessageBox::Ok, QMessageBox::Warning, parent);
    }
    return ok;
}

} // namespace zr
