/*
 * Lets the user pick a polygon file and an outside or inside mode, then has
 * DatabaseProcessor::MaskXYByPolygon blank the coordinates accordingly. The constructor builds the
 * rows and restores the stored entries; OnOK checks the input, wraps the work in a ZrToolRun and a
 * ZrStepper, and ends the run by commit or cancel. Everything happens in one call on the calling
 * thread, so m_result and m_cancelled are final when OnOK returns.
 */
#include "database/tools/selection/CDlgMaskXYPolygon.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/selection/ZrMaskWork.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kMaskXYFamily = QStringLiteral("DataSel");
const QString kMaskXYTool = QStringLiteral("MaskXYPolygon");

} // namespace

// An explicit db wins over the view's own. With neither, the dialog still builds, but m_db stays
// null: nothing is restored or saved, and OnOK returns false.
CDlgMaskXYPolygon::CDlgMaskXYPolygon(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgMaskToolBase(view, db ? db : (view ? view->GetDataBase() : nullptr), parent ? parent : view)
{
    setWindowTitle(Lang("Apply Polygon File to Mask Coordinate Column", "用多边形文件屏蔽坐标列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DataSelectionFolder\\"
                               "FilterCoordinatesByPolygonFile.htm"));
    AddFileRow(Lang("Polygon File", "多边形文件"), 1520,
               Lang("The polygon file (.ply) whose polygons decide which coordinates are blanked",
                    "用其多边形决定哪些坐标被置空的多边形文件（.ply）"),
               Lang("Create Rectangular Mask File", "选择多边形文件"), true);
    m_mode = AddComboRow(Lang("Mask Internal / External", "屏蔽内部 / 外部"), 1442,
                         Lang("Blank the coordinates outside all polygons, or those inside one",
                              "置空所有多边形外的坐标，或多边形内的坐标"));
    FinishLayout(Lang("Save the coordinates into \"_X\" and \"_Y\" and blank them on the selected lines",
                      "将坐标保存到“_X”和“_Y”，并在选中测线上置空"));
    // The item order carries meaning: index 0 is kMaskOutside and index 1 is kMaskInside, and OnOK
    // compares the index with those codes. The items must exist before RestoreIndex can select
    // one.
    m_mode->addItems({Lang("Outside", "外部"), Lang("Inside ", "内部")});
    m_mode->setCurrentIndex(0);
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kMaskXYFamily, kMaskXYTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreText(FileEdit(), QStringLiteral("PLYFile"), A::Always);
    s.RestoreIndex(m_mode, QStringLiteral("Mode"), A::Always);
}

void CDlgMaskXYPolygon::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, kMaskXYFamily, kMaskXYTool);
    s.Write(QStringLiteral("PLYFile"), FileEdit()->text());
    s.WriteIndex(QStringLiteral("Mode"), m_mode->currentIndex());
    s.Save();
}

bool CDlgMaskXYPolygon::OnOK()
{
    // Reset first, so that a refused attempt does not go on reporting the outcome of an earlier
    // run.
    m_cancelled = false;
    m_result = false;
    if (!m_db)
        return false;
    if (FileEdit()->text().trimmed().isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify PLY file!", "请指定 PLY 文件！"), this);
        return false;
    }
    FileEdit()->setText(PolygonName(false));
    // Until a Browse picked a folder, the project folder.
    const QString folder = Folder().isEmpty() ? ProcessTools::m_strProjectDir : Folder();
    const QString path = PolygonPath(FileEdit()->text(), folder);
    if (!QFileInfo(path).isFile()) {
        zrtool::ToolMessage(Lang("PLY file not found!", "未找到 PLY 文件！"), this);
        return false;
    }
    // With either column unset (negative index) the protection check is skipped, and the case is
    // left to MaskXYByPolygon.
    const int x = m_db->GetXIndex(), y = m_db->GetYIndex();
    if (x >= 0 && y >= 0 && zrtool::RefuseProtectedColumns(*m_db, {x, y}, this))
        return false;
    // Only index 1 means inside; any other index, including -1 for no selection, falls back to
    // outside.
    const int mode = m_mode->currentIndex() == zrmask::kMaskInside ? zrmask::kMaskInside : zrmask::kMaskOutside;

    zrtool::ZrToolRun run(*m_db, m_busyKey);
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Filter coordinate data by polygon file", "用多边形文件过滤坐标数据"), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    m_result = processor.MaskXYByPolygon(path, mode, this);
    // A cancel returns to where the run began, like the worker-thread masks.
    m_cancelled = stepper.Cancelled();
    // The choice hangs on the stepper's cancel flag alone, not on m_result.
    if (m_cancelled)
        run.Cancel();
    else
        run.Commit();
    if (!m_cancelled)
        stepper.Step(100, 100);
    stepper.End();
    // Refreshed only after the commit or cancel, so the view shows the state the run ended in.
    zrtool::RefreshAfterTool(m_view, m_db);
    done(QDialog::Accepted);
    saveSettings();
    return true;
}
