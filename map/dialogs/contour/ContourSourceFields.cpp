/*
 * Keeps a folder string, held by the caller, in step with the bare file name a field shows. Both
 * Browse functions change the two together, and only after the picker returned a path, so
 * cancelling leaves both as they were.
 */
#include "map/dialogs/contour/ContourSourceFields.h"

#include "map/dialogs/MapDialogText.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace zr::contour {

using mapdlg::Tr;

QString JoinInFolder(const QString& folder, const QString& name)
{
    // QDir::filePath returns an absolute name unchanged, so a full path typed into a field wins
    // over the folder.
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

void TakeOpenGridFolder(const QStringList& openGrids, int index, QString& folder)
{
    // An index of -1, which a combo box gives when nothing is selected, keeps the folder.
    if (index >= 0 && index < openGrids.size())
        folder = zr::FolderOf(zr::NormalizeSeparators(openGrids[index]));
}

void BrowseGridInto(QWidget* parent, const QString& filter, QString& folder, QComboBox& grid)
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Grid", "选择网格"), JoinInFolder(folder, grid.currentText().trimmed()), filter, parent);
    if (chosen.isEmpty())
        return;
    const QString path = zr::NormalizeSeparators(chosen);
    folder = zr::FolderOf(path);
    grid.setCurrentText(zr::FileNameOf(path));
}

void BrowseTemplateInto(QWidget* parent, QString& folder, QLineEdit& templ)
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Color Template", "选择颜色模板"), folder, Tr("Color Template (*.tbl)", "颜色模板 (*.tbl)"), parent);
    if (chosen.isEmpty())
        return;
    const QString path = zr::NormalizeSeparators(chosen);
    folder = zr::FolderOf(path);
    templ.setText(zr::FileNameOf(path));
}

} // namespace zr::contour
