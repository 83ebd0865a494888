/*
 * Builds a mask column from a polygon file, working on the UI thread. The constructor fills the
 * controls and restores saved choices; OnOK checks them, opens a ZrToolRun as checkpoint, adds the
 * column and calls CreateMaskColumn, which walks the selected lines. A cancel travels through
 * m_cancelled: the work sets it and stops, and OnOK then cancels the run instead of committing it.
 * The choices are saved and the dialog closes after either outcome.
 */
#include "database/tools/selection/CDlgApplyDataMask.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/selection/ZrMaskWork.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace {

const QString kApplyMaskFamily = QStringLiteral("GeoStatTools");
const QString kApplyMaskTool = QStringLiteral("ApplyDataMask");

// A numeric line of `points` values from a channel (slots past its end null).
std::vector<double> ApplyMaskValues(ZrChannel* channel, int points)
{
    std::vector<double> v = channel ? channel->GetChannelValues() : std::vector<double>();
    // Resizing also cuts a longer channel, so callers can index every point of the line without a
    // bounds check.
    v.resize(static_cast<size_t>(points > 0 ? points : 0), ZR_NULL_VALUE);
    return v;
}

} // namespace

CDlgApplyDataMask::CDlgApplyDataMask(ZrDataBase* db, QWidget* parent) : CDlgMaskToolBase(nullptr, db, parent)
{
    setWindowTitle(Lang("Create Mask Column with Polygon File", "用多边形文件创建屏蔽列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\"
                               "CreateMaskedColumnWithPolygonFile.htm"));
    AddFileRow(Lang("Polygon File Name", "多边形文件名"), 2142,
               Lang("The polygon file (.ply) whose polygons make the mask", "生成屏蔽的多边形文件（.ply）"),
               Lang("Create mask channel with polygon file.", "用多边形文件创建屏蔽列。"), false);
    m_mask = AddComboRow(Lang("Mask Column", "屏蔽列"), 1427,
                         Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名"));
    m_mask->setEditable(true);
    m_mask->setInsertPolicy(QComboBox::NoInsert);
    m_retain = AddComboRow(Lang("Retain External / Internal", "保留外部 / 内部"), 1523,
                           Lang("Mark the points inside the polygons with 1, or those outside all of them",
                                "将多边形内的测点标为 1，或将所有多边形外的测点标为 1"));
    m_append = AddComboRow(Lang("Append/New", "追加/新建"), 1522,
                           Lang("A new mask, or the existing mask narrowed by the polygons",
                                "新建屏蔽，或用多边形缩小已有的屏蔽"));
    FinishLayout(Lang("Write the mask column on the selected lines", "在选中测线上写入屏蔽列"));

    FileEdit()->clear();
    SetFolder(ProcessTools::m_strProjectDir);
    // Without a current line the combos stay without items, and OnOK's check for non-empty
    // controls then keeps the dialog open.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_mask, m_db);
    // The mask box starts blank, although it lists the existing columns, so that overwriting one
    // takes a deliberate choice or a restored setting.
    m_mask->setCurrentIndex(-1);
    m_mask->setEditText(QString());
    m_retain->addItems({Lang("Internal", "内部"), Lang("External", "外部")});
    m_retain->setCurrentIndex(0);
    m_append->addItems({Lang("New", "新建"), Lang("Append", "追加")});
    m_append->setCurrentIndex(0);
    // Saved choices are applied last: an index can only select an item that has already been
    // added, and the defaults set above must not overwrite them.
    const zrtool::ZrToolSettings s(m_db, kApplyMaskFamily, kApplyMaskTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreText(FileEdit(), QStringLiteral("PlyFile"), A::SkipEmpty);
    s.RestoreText(m_mask, QStringLiteral("Mask"), A::SkipEmpty);
    s.RestoreIndex(m_retain, QStringLiteral("InOut"), A::SkipEmpty);
    s.RestoreIndex(m_append, QStringLiteral("AppendNew"), A::SkipEmpty);
}

void CDlgApplyDataMask::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, kApplyMaskFamily, kApplyMaskTool);
    s.Write(QStringLiteral("PlyFile"), FileEdit()->text());
    s.Write(QStringLiteral("Mask"), m_mask->currentText());
    s.WriteIndex(QStringLiteral("InOut"), m_retain->currentIndex());
    s.WriteIndex(QStringLiteral("AppendNew"), m_append->currentIndex());
    s.Save();
}

// Returns false while the user can still correct something, and the dialog stays open. Once the
// work has been started the answer is true, even after a cancel; WasCancelled and LastResult tell
// how it went.
bool CDlgApplyDataMask::OnOK()
{
    m_cancelled = false;
    m_result = 0;
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckEditBox(FileEdit(), kTextNotEmpty, true);
    for (QComboBox* c : {m_mask, m_retain, m_append})
        AddCheckComboBox(c, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int x = m_db->GetXIndex(), y = m_db->GetYIndex();
    if (x == -1 || y == -1) {
        zrtool::ToolMessage(Lang("The X/Y coordinate column is not set!", "未设置 X/Y 坐标列！"), this);
        return false;
    }
    // The completed name goes back into the box, so the path built here and the setting saved
    // later agree. Case is ignored: "area" becomes "area.ply", while "AREA.PLY" stays as typed.
    FileEdit()->setText(PolygonName(true));
    const QString path = PolygonPath(FileEdit()->text(), Folder());
    if (!QFileInfo(path).isFile()) {
        zrtool::ToolMessage(Lang("Polygon file not found:\n%1", "未找到多边形文件：\n%1").arg(path), this);
        return false;
    }
    const QString name = m_mask->currentText().trimmed();
    if (m_db->ExistChannelName(name)) {
        const int existing = m_db->GetCurLine() ? m_db->GetCurLine()->GetChannelIndex(name) : -1;
        // The work overwrites the mask with 1 or null, which would destroy the coordinates if X or
        // Y were chosen.
        if (existing == x) {
            zrtool::ToolMessage(Lang("The channel X cannot be mask channel!", "X 坐标列不能作为屏蔽列！"), this);
            return false;
        }
        if (existing == y) {
            zrtool::ToolMessage(Lang("The channel Y cannot be mask channel!", "Y 坐标列不能作为屏蔽列！"), this);
            return false;
        }
        if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
            return false;
    }
    // Reduces each choice to 0 or 1; an index other than 1 counts as New or Internal.
    const int append = m_append->currentIndex() == 1 ? 1 : 0;
    const int retain = m_retain->currentIndex() == 1 ? 1 : 0;
    // The checkpoint comes before the column, so a cancel takes it away too.
    zrtool::ZrToolRun run(*m_db, m_busyKey);
    const int mask = m_db->AddChannel(name, ZR_STYLE_NUMERIC, append ? 0 : 1);
    if (mask < 0) {
        // The run is already open at this point, so it has to be cancelled before leaving. A
        // message appears only when the database supplies an error text.
        run.Cancel();
        if (!m_db->GetLastError().isEmpty())
            zrtool::ToolMessage(m_db->GetLastError(), this);
        return false;
    }
    // Shows the trimmed name that was used for the column, which is also what saveSettings stores.
    m_mask->setEditText(name);
    hide();
    m_result = CreateMaskColumn(path, mask, retain, append);
    if (m_cancelled)
        run.Cancel();
    else
        run.Commit();
    saveSettings();
    done(QDialog::Accepted);
    return true;
}

// Makes two passes over the selected lines: the first adds up their points for the progress scale,
// the second computes and writes the masks. Each line's mask is prepared in memory and written
// back in one go, so a cancel falls between lines. Lines already written are not restored here;
// that is left to the caller's run.
int CDlgApplyDataMask::CreateMaskColumn(const QString& path, int mask, int retain, int append)
{
    m_cancelled = false;
    if (!m_db)
        return 0;
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Create mask channel with polygon file....", "用多边形文件创建屏蔽列...."), 500);
    stepper.Step(0, 100);
    PolygonSet polygons;
    // The polygons are read before any line is touched, so an unreadable file leaves the column's
    // values as they were.
    if (!polygons.Read(path)) {
        stepper.End();
        zrmask::ShowMaskError(zrmask::UnreadableText(), this);
        return 0;
    }
    const int x = m_db->GetXIndex(), y = m_db->GetYIndex();
    const int lines = m_db->GetLineCount();
    // Progress is weighted by points, so a long line moves the bar further than a short one. The
    // sum is 64 bits wide because many lines together can exceed an int.
    long long total = 0;
    for (int i = 0; i < lines; ++i)
        if (m_db->GetLineSelect(i))
            if (ZrLine* line = m_db->GetLine(i))
                total += line->GetPointCount();
    long long done = 0;
    for (int i = 0; i < lines; ++i) {
        if (!m_db->GetLineSelect(i))
            continue;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* out = line ? line->GetChannel(mask) : nullptr;
        if (!out)
            continue;
        const int n = line->GetPointCount();
        // Coordinates are padded with nulls up to the point count, so points past the end of a
        // coordinate channel are treated as having no position.
        const std::vector<double> xs = ApplyMaskValues(line->GetChannel(x), n);
        const std::vector<double> ys = ApplyMaskValues(line->GetChannel(y), n);
        std::vector<double> ms = out->GetChannelValues();
        // The mask keeps its own length (a slot past its end is not written).
        const int own = static_cast<int>(ms.size()) < n ? static_cast<int>(ms.size()) : n;
        bool changed = false;
        for (int j = 0; j < own; ++j) {
            double& m = ms[static_cast<size_t>(j)];
            const double before = m;
            if (xs[static_cast<size_t>(j)] == ZR_NULL_VALUE || ys[static_cast<size_t>(j)] == ZR_NULL_VALUE) {
                // A point without a position cannot be tested, so it becomes null in both retain
                // modes, and under Append even if it was 1 before.
                m = ZR_NULL_VALUE;
            } else if (!append || m != ZR_NULL_VALUE) {
                // Under Append a null mask value skips this branch and remains null, so repeated
                // runs can only shrink the mask. A point with any other value is tested afresh and
                // ends as 1 or null.
                const bool inside = polygons.ContainsAny(xs[static_cast<size_t>(j)], ys[static_cast<size_t>(j)]);
                // The comparison flips the test for External: with retain 0 an inside point gives
                // true == true and is marked 1; with retain 1 it gives false == true and becomes
                // null, while an outside point gives false == false and is marked 1.
                m = (retain == 0) == inside ? 1.0 : ZR_NULL_VALUE;
            }
            // Remembers whether any value differs, so that a line whose mask already matches is
            // not written at all.
            changed = changed || m != before;
        }
        if (changed) {
            if (out->GetChannelDataStyle() == ZR_STYLE_NUMERIC) {
                out->SetChannelData(ms.data(), static_cast<int>(ms.size()));
            } else {
                // A text column: only the cells whose value changed are written.
                const std::vector<double> old = out->GetChannelValues();
                for (int j = 0; j < own; ++j)
                    if (ms[static_cast<size_t>(j)] != old[static_cast<size_t>(j)])
                        out->SetValue(j, ms[static_cast<size_t>(j)]);
            }
        }
        done += n;
        // The fallback to 1 avoids a zero scale when all selected lines are empty.
        if (!stepper.Step(done, total > 0 ? total : 1)) {
            // This flag is what makes OnOK cancel the run; the return value 0 alone also stands
            // for a file that could not be read.
            m_cancelled = true;
            stepper.End();
            return 0;
        }
    }
    stepper.End();
    return 1;
}
