/*
 * Blanks values of an existing column by polygon, with the work done off the UI thread. OnOK
 * checks the choices, reads the polygons and copies the column indexes into locals, then hands a
 * lambda to RunOnWorker that calls DatabaseProcessor::MaskChannelByPolygon. The outcome comes back
 * as a result code, and finish refreshes the view, saves the choices unless the run was cancelled,
 * and closes the dialog. Everything that needs a widget or a message box happens before or after
 * the worker run.
 */
#include "database/tools/selection/CDlgMaskChannelPolygon.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/selection/ZrMaskWork.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kMaskChannelFamily = QStringLiteral("DataSel");
const QString kMaskChannelTool = QStringLiteral("MaskChannelPolygon");

} // namespace

// A missing database is taken from the view and a missing parent is the view itself, so a caller
// with a view need pass nothing else. With neither database nor view, m_db is null and the combos
// get no columns.
CDlgMaskChannelPolygon::CDlgMaskChannelPolygon(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgMaskToolBase(view, db ? db : (view ? view->GetDataBase() : nullptr), parent ? parent : view)
{
    setWindowTitle(Lang("Apply Polygon File to Mask Data Column", "用多边形文件屏蔽数据列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\"
                               "ApplyPolygonFileToMaskDataColumns.htm"));
    m_x = AddComboRow(Lang("X Column", "X 列"), 1331, Lang("The column of X coordinates", "X 坐标所在的列"));
    m_y = AddComboRow(Lang("Y Column", "Y 列"), 1333, Lang("The column of Y coordinates", "Y 坐标所在的列"));
    m_mask = AddComboRow(Lang("Mask Column", "屏蔽列"), 1516,
                         Lang("The column whose values are blanked", "其数值被置空的数据列"));
    AddFileRow(Lang("Polygon File", "多边形文件"), 1520,
               Lang("The polygon file (.ply) whose polygons decide which points are blanked",
                    "用其多边形决定哪些测点被置空的多边形文件（.ply）"),
               Lang("Create Rectangular Mask File", "选择多边形文件"), true);
    m_mode = AddComboRow(Lang("Mask Internal / External", "屏蔽内部 / 外部"), 1442,
                         Lang("Blank the points outside all polygons, or those inside one",
                              "置空所有多边形外的测点，或多边形内的测点"));
    FinishLayout(Lang("Blank the mask column on the selected lines", "在选中测线上置空屏蔽列"));

    // OnOK compares the index with zrmask::kMaskInside, so the order of these items carries
    // meaning and must stay in step with that code.
    m_mode->addItems({Lang("Outside", "外部"), Lang("Inside", "内部")});
    m_mode->setCurrentIndex(0);
    zrtool::FillColumnCombo(m_x, m_db);
    zrtool::FillColumnCombo(m_y, m_db);
    zrtool::FillColumnCombo(m_mask, m_db);
    SetFolder(ProcessTools::m_strProjectDir);
    if (!m_db)
        return;
    // The current pair and a column of measured values, unless this tool
    // was run on the database before: then its last choices.
    int x = -1, y = -1;
    // The pair is looked up first because the proposal for the mask column takes it as input.
    m_db->ProposedCoordinateColumns(x, y);
    zrtool::SelectColumn(m_x, x);
    zrtool::SelectColumn(m_y, y);
    zrtool::SelectColumn(m_mask, m_db->ProposedValueColumn(x, y));
    const zrtool::ZrToolSettings s(m_db, kMaskChannelFamily, kMaskChannelTool);
    using A = zrtool::ZrToolSettings::Apply;
    // Columns are stored as combo positions, so the combos must be filled before this point.
    s.RestoreIndex(m_x, QStringLiteral("X"), A::SkipEmpty);
    s.RestoreIndex(m_y, QStringLiteral("Y"), A::SkipEmpty);
    s.RestoreIndex(m_mask, QStringLiteral("Z"), A::SkipEmpty);
    s.RestoreText(FileEdit(), QStringLiteral("PLYFile"), A::Always);
    s.RestoreIndex(m_mode, QStringLiteral("Mode"), A::Always);
}

void CDlgMaskChannelPolygon::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, kMaskChannelFamily, kMaskChannelTool);
    s.WriteIndex(QStringLiteral("X"), m_x->currentIndex());
    s.WriteIndex(QStringLiteral("Y"), m_y->currentIndex());
    s.WriteIndex(QStringLiteral("Z"), m_mask->currentIndex());
    s.Write(QStringLiteral("PLYFile"), FileEdit()->text());
    s.WriteIndex(QStringLiteral("Mode"), m_mode->currentIndex());
    s.Save();
}

// Common end of OnOK for completed, cancelled and unreadable-file runs. An unreadable file does
// not count as cancelled, so its choices are saved too.
void CDlgMaskChannelPolygon::finish()
{
    zrtool::RefreshAfterTool(m_view, m_db);
    if (!m_cancelled)
        saveSettings();
    done(QDialog::Accepted);
}

bool CDlgMaskChannelPolygon::OnOK()
{
    m_cancelled = false;
    // Set in advance, so a run that stops at a failed check does not leave the code of an earlier
    // run.
    m_result = zrmask::kMaskCancelled;
    if (!m_db)
        return false;
    const struct {
        QComboBox* combo;
        QString text;
    } required[] = {
        {m_x, Lang("Please specify the X coordinate column!", "请指定 X 坐标列！")},
        {m_y, Lang("Please specify the Y coordinate column!", "请指定 Y 坐标列！")},
        {m_mask, Lang("Please fill in the mask column!", "请填写屏蔽列！")},
    };
    // The checks stop at the first column not chosen, so the user sees one message at a time, in
    // the order X, Y, mask.
    for (const auto& r : required) {
        if (zrtool::CurrentColumn(r.combo) < 0) {
            zrtool::ToolMessage(r.text, this);
            return false;
        }
    }
    if (FileEdit()->text().trimmed().isEmpty()) {
        zrtool::ToolMessage(Lang("Please select a polygon file!", "请选择多边形文件！"), this);
        return false;
    }
    // The ending is compared exactly here: "area.ply" stays, while "AREA.PLY" becomes
    // "AREA.PLY.ply".
    FileEdit()->setText(PolygonName(false));
    const QString path = PolygonPath(FileEdit()->text(), Folder());
    if (!QFileInfo(path).isFile()) {
        zrtool::ToolMessage(Lang("The polygon file does not exist!", "多边形文件不存在！"), this);
        return false;
    }
    // Copied out of the combos now, because Qt widgets may only be used on the UI thread and the
    // worker needs these numbers.
    const int x = zrtool::CurrentColumn(m_x), y = zrtool::CurrentColumn(m_y), mask = zrtool::CurrentColumn(m_mask);
    // Only the mask column is checked, being the one that gets blanked.
    if (zrtool::RefuseProtectedColumns(*m_db, {mask}, this))
        return false;
    // Read here, on the UI thread: the worker shows nothing.
    PolygonSet polygons;
    if (!polygons.Read(path)) {
        m_result = zrmask::kMaskUnreadable;
        zrmask::ShowMaskError(zrmask::UnreadableText(), this);
        // Closes the dialog although nothing was masked; LastResult carries the reason.
        finish();
        return true;
    }
    const int mode = m_mode->currentIndex() == zrmask::kMaskInside ? zrmask::kMaskInside : zrmask::kMaskOutside;
    int result = zrmask::kMaskCancelled;
    zrtool::ZrWorkerOptions options;
    options.parent = this;
    options.onPoll = m_poll;
    options.busyKey = m_busyKey;
    // The lambda captures locals by reference, so it relies on RunOnWorker returning only after
    // the work has ended.
    const zrtool::ZrWorkerResult run = zrtool::RunOnWorker(
        *m_db,
        [&](ZrDataBase& db) {
            // Uses the database passed to the lambda, not m_db.
            DatabaseProcessor processor(&db);
            result = processor.MaskChannelByPolygon(x, y, mask, polygons, mode);
        },
        options);
    m_cancelled = run == zrtool::ZrWorkerResult::Cancelled;
    // A cancel overrides whatever code the processor had stored by then.
    m_result = m_cancelled ? zrmask::kMaskCancelled : result;
    finish();
    return true;
}
