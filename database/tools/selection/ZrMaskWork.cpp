/*
 * Holds the texts and column checks used around the coordinate masks. A mask first resolves the
 * coordinate columns with CurrentXY, and AddCopyColumn then relies on those indexes to refuse a
 * copy that would land on its own source.
 */
#include "database/tools/selection/ZrMaskWork.h"

#include <QMessageBox>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace zrmask {

QString NoXYText()
{
    return Lang("Please specify the X and Y columns!", "请指定 X 和 Y 坐标列！");
}

QString BadXYText()
{
    return Lang("Invalid X and Y columns!", "X 和 Y 坐标列无效！");
}

QString UnreadableText(bool plural)
{
    return plural ? Lang("Cannot read PLY files!", "无法读取 PLY 文件！") : Lang("Cannot read PLY file!", "无法读取 PLY 文件！");
}

QString CopyName(const QString& column)
{
    return QStringLiteral("_") + column;
}

// Letter case counts here, so "_x" is not found when "_X" is asked for.
int ExactColumn(ZrDataBase& db, const QString& name)
{
    const int n = db.GetChannelCount();
    for (int i = 0; i < n; ++i)
        if (db.GetChannelName(i) == name)
            return i;
    return -1;
}

// An index of -1 means not set; any other index outside the columns is invalid. With 5 columns, 4
// passes and 5 gives kMaskBadXY. The indexes stay in copies even on failure, so check the code
// first.
int CurrentXY(ZrDataBase& db, ZrXYCopies& copies)
{
    copies.x = db.GetXIndex();
    copies.y = db.GetYIndex();
    if (copies.x == -1 || copies.y == -1)
        return kMaskNoXY;
    const int columns = db.GetChannelCount();
    if (copies.x < 0 || copies.y < 0 || copies.x >= columns || copies.y >= columns)
        return kMaskBadXY;
    return kMaskDone;
}

int AddCopyColumn(ZrDataBase& db, const QString& name, const ZrXYCopies& xy, QString* why)
{
    const int index = db.AddChannel(name, ZR_STYLE_NUMERIC, 1);
    if (index < 0) {
        if (why)
            *why = db.GetLastError().isEmpty() ? Lang("The column %1 cannot be added.", "无法添加数据列%1。").arg(name)
                                               : db.GetLastError();
        return -1;
    }
    // A copy written over the coordinates it saves would lose them.
    if (index == xy.x || index == xy.y) {
        if (why)
            *why = Lang("The column %1 cannot hold a copy of the coordinates!", "数据列%1不能保存坐标的副本！")
                       .arg(db.GetChannelName(index));
        return -1;
    }
    return index;
}

void ShowMaskError(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Critical, parent);
}

} // namespace zrmask
