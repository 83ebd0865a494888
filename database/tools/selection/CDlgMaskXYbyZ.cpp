/*
 * Blanks coordinates by the value of a reference column, using limits typed as text. OnOK works in
 * two stages that share local variables by reference: the prepare step finds or adds the
 * coordinate copies, then the worker step masks with them. The codes from both stages are merged
 * into m_result once RunOnWorker is back, and only then are messages shown, the view refreshed and
 * the dialog closed.
 */
#include "database/tools/selection/CDlgMaskXYbyZ.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/selection/ZrMaskWork.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kMaskByZFamily = QStringLiteral("DataSel");
const QString kMaskByZTool = QStringLiteral("MaskXYbyZ");

} // namespace

CDlgMaskXYbyZ::CDlgMaskXYbyZ(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgMaskToolBase(view, db ? db : (view ? view->GetDataBase() : nullptr), parent ? parent : view)
{
    setWindowTitle(Lang("Reference Column Coordinate Filter", "参考列坐标过滤"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\"
                               "ReferenceColumnCoordinateFilter.htm"));
    m_reference = AddComboRow(Lang("Specify Reference Column", "指定参考列"), 1516,
                              Lang("The column whose values decide which coordinates are kept",
                                   "其数值决定哪些坐标被保留的数据列"));
    m_minimum = AddEditRow(Lang("Minimum Limit", "最小值"), 1519,
                           Lang("Coordinates whose reference value lies below are blanked",
                                "参考值小于此值的坐标被置空"));
    m_maximum = AddEditRow(Lang("Maximum Limit", "最大值"), 1518,
                           Lang("Coordinates whose reference value lies above are blanked",
                                "参考值大于此值的坐标被置空"));
    FinishLayout(Lang("Blank the coordinates of the selected lines outside the limits",
                      "在选中测线上置空参考值超出范围的坐标"));
    // Filled before the settings are restored, because RestoreIndex needs the entries to select
    // from. An empty list gets index -1, which OnOK later refuses as a missing reference column.
    zrtool::FillColumnCombo(m_reference, m_db);
    m_reference->setCurrentIndex(m_reference->count() > 0 ? 0 : -1);
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kMaskByZFamily, kMaskByZTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreIndex(m_reference, QStringLiteral("Z"), A::Always);
    s.RestoreText(m_maximum, QStringLiteral("Max"), A::Always);
    s.RestoreText(m_minimum, QStringLiteral("Min"), A::Always);
}

void CDlgMaskXYbyZ::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, kMaskByZFamily, kMaskByZTool);
    s.WriteIndex(QStringLiteral("Z"), m_reference->currentIndex());
    s.Write(QStringLiteral("Max"), m_maximum->text());
    s.Write(QStringLiteral("Min"), m_minimum->text());
    s.Save();
}

bool CDlgMaskXYbyZ::OnOK()
{
    m_cancelled = false;
    // The early returns below leave this code (0) in place, so a refused input never reads as a
    // finished mask.
    m_result = zrmask::kMaskCancelled;
    if (!m_db)
        return false;
    const int reference = zrtool::CurrentColumn(m_reference);
    if (reference < 0) {
        zrtool::ToolMessage(Lang("Please specify the mask reference column", "请指定屏蔽参考列"), this);
        return false;
    }
    // The trimmed text is written back into the fields, so what is checked, converted and later
    // saved is the same string.
    m_maximum->setText(m_maximum->text().trimmed());
    m_minimum->setText(m_minimum->text().trimmed());
    if (!ProcessTools::IsAllNumber(m_maximum->text())) {
        zrtool::ToolMessage(Lang("The maximum of Z must be a number!", "Z 的最大值必须是数字！"), this);
        return false;
    }
    if (!ProcessTools::IsAllNumber(m_minimum->text())) {
        zrtool::ToolMessage(Lang("The minimum of Z must be a number!", "Z 的最小值必须是数字！"), this);
        return false;
    }
    // Converted only after both texts passed the number check, since atof gives 0 for text it
    // cannot read, which would pass for a real limit.
    const double maximum = std::atof(m_maximum->text().toLatin1().constData());
    const double minimum = std::atof(m_minimum->text().toLatin1().constData());
    const int x = m_db->GetXIndex(), y = m_db->GetYIndex();
    if (x >= 0 && y >= 0 && zrtool::RefuseProtectedColumns(*m_db, {x, y}, this))
        return false;

    // The checks that may tell the user something, and the copies, on this
    // thread inside the run (a refusal undoes a copy already added).
    zrmask::ZrXYCopies copies;
    // Starts as done, so that only a code returned by PrepareXYCopies counts as a refusal. The
    // result below starts as cancelled for the opposite reason: if the work never runs, it must
    // not look finished.
    int refusal = zrmask::kMaskDone;
    QString why;
    int result = zrmask::kMaskCancelled;
    zrtool::ZrWorkerOptions options;
    options.parent = this;
    options.onPoll = m_poll;
    options.busyKey = m_busyKey;
    // Returning false tells the runner not to go on. The code itself is kept in refusal, because
    // the runner only learns yes or no.
    options.prepare = [&](ZrDataBase& db) {
        DatabaseProcessor processor(&db);
        refusal = processor.PrepareXYCopies(copies, &why);
        return refusal == zrmask::kMaskDone;
    };
    // The lambdas capture locals of this method by reference, so they are valid only while OnOK
    // waits here. The work fills result, which is read after the call returns.
    const zrtool::ZrWorkerResult run = zrtool::RunOnWorker(
        *m_db,
        [&](ZrDataBase& db) {
            DatabaseProcessor processor(&db);
            result = processor.MaskXYByZ(reference, minimum, maximum, copies);
        },
        options);
    // Tested before the runner's own result, since a refused prepare leaves no mask result to
    // report. Missing and invalid columns have fixed texts; any other code, such as
    // kMaskCopyRefused, shows the reason PrepareXYCopies put into why.
    if (refusal != zrmask::kMaskDone) {
        m_result = refusal;
        zrmask::ShowMaskError(refusal == zrmask::kMaskNoXY    ? zrmask::NoXYText()
                              : refusal == zrmask::kMaskBadXY ? zrmask::BadXYText()
                                                              : why,
                              this);
    } else {
        m_cancelled = run == zrtool::ZrWorkerResult::Cancelled;
        m_result = m_cancelled ? zrmask::kMaskCancelled : result;
    }
    zrtool::RefreshAfterTool(m_view, m_db);
    // Only a cancel skips saving. After a refusal m_cancelled is still false, so the entries are
    // kept for the next attempt.
    if (!m_cancelled)
        saveSettings();
    // Closes as Accepted after a refusal or a cancel too, so a caller that needs the outcome must
    // read LastResult.
    done(QDialog::Accepted);
    return true;
}
