/*
 * Turns the inputs of one form into two rotated output columns. Both constructors end in build(),
 * which lays out the controls, fills the lists and then puts the remembered inputs over them. OK
 * arrives in accept() and goes on to OnOK(), which checks the inputs, opens a ZrToolRun, obtains
 * the output columns, lets DatabaseProcessor rotate under a stepper and closes the run with
 * Commit() or Cancel(). The order of these steps matters, because the run can take back only what
 * happens after it was opened.
 */
#include "database/tools/columns/derived/CDlgCoordinateRotation.h"

#include <QComboBox>
#include <QLineEdit>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"

using zr::Lang;

namespace {

// loadSettings() and saveSettings() both address the stored inputs by this pair, so the two must
// keep using the same strings.
const QString kDerivedRotFamily = QStringLiteral("ColumnTools");
const QString kDerivedRotTool = QStringLiteral("CoordinateRotation");

} // namespace

// A null view leaves m_db null as well: build() then stops after the layout, and OnOK() returns
// false at its first test.
CDlgCoordinateRotation::CDlgCoordinateRotation(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgCoordinateRotation::CDlgCoordinateRotation(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgCoordinateRotation::build()
{
    setWindowTitle(Lang("Coordinate Rotation", "坐标旋转"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\XYCoordinateColumnRotation.htm"));
    zrderived::ZrDerivedForm form(this);
    const QString anyColumn = Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名");
    m_x = form.Combo(Lang("X Column", "X 列"), 2031, Lang("The column of X coordinates", "X 坐标所在的列"));
    m_y = form.Combo(Lang("Y Column", "Y 列"), 2053, Lang("The column of Y coordinates", "Y 坐标所在的列"));
    m_midX = form.Edit(Lang("Midpoint X", "中心点 X"), 1116, Lang("X of the point rotated about", "旋转中心的 X 坐标"));
    m_midY = form.Edit(Lang("Midpoint Y", "中心点 Y"), 1129, Lang("Y of the point rotated about", "旋转中心的 Y 坐标"));
    m_angle = form.Edit(Lang("Rotation Angle", "旋转角度"), 2061,
                        Lang("Degrees; a positive angle turns the points clockwise", "单位为度；正角度顺时针旋转"));
    m_newX = form.Combo(Lang("X Column After Rotation", "旋转后 X 列"), 1366, anyColumn, true);
    m_newY = form.Combo(Lang("Y Column After Rotation", "旋转后 Y 列"), 1378, anyColumn, true);
    form.Finish(Lang("Rotate the coordinates of the selected lines", "旋转选中测线的坐标"));

    // Without a current line the lists stay empty and OK asks for a column.
    if (!m_db || !m_db->GetCurLine())
        return;
    // The lists are filled before loadSettings() runs, since a remembered list position can be
    // selected only once the entries exist.
    zrtool::FillXYCombos(m_x, m_y, m_db);
    zrtool::FillColumnCombo(m_newX, m_db);
    zrtool::FillColumnCombo(m_newY, m_db);
    // Both outputs start blank, so that no existing column is proposed for overwriting unless the
    // remembered inputs name one.
    for (QComboBox* out : {m_newX, m_newY}) {
        out->setCurrentIndex(-1);
        out->setEditText(QString());
    }
    loadSettings();
}

// The sources are remembered by list position and therefore follow the order of the columns; the
// outputs are remembered as text, because they may name a column that is not in the list.
void CDlgCoordinateRotation::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kDerivedRotFamily, kDerivedRotTool);
    settings.RestoreIndex(m_x, QStringLiteral("XChannel"));
    settings.RestoreIndex(m_y, QStringLiteral("YChannel"));
    settings.RestoreText(m_midX, QStringLiteral("CoreX"));
    settings.RestoreText(m_midY, QStringLiteral("CoreY"));
    settings.RestoreText(m_angle, QStringLiteral("Angle"));
    settings.RestoreText(m_newX, QStringLiteral("NewX"));
    settings.RestoreText(m_newY, QStringLiteral("NewY"));
}

void CDlgCoordinateRotation::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kDerivedRotFamily, kDerivedRotTool);
    settings.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    settings.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    settings.Write(QStringLiteral("CoreX"), m_midX->text());
    settings.Write(QStringLiteral("CoreY"), m_midY->text());
    settings.Write(QStringLiteral("Angle"), m_angle->text());
    settings.Write(QStringLiteral("NewX"), m_newX->currentText());
    settings.Write(QStringLiteral("NewY"), m_newY->currentText());
    settings.Save();
}

// The result is dropped on purpose: OnOK() calls done() itself on success, and on a refusal the
// dialog simply stays open.
void CDlgCoordinateRotation::accept()
{
    OnOK();
}

bool CDlgCoordinateRotation::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    // A refused OK leaves the dialog open and comes through here again, so the set of checks is
    // rebuilt on each try.
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true);
    AddCheckComboBox(m_y, kTextNotEmpty, true);
    AddCheckComboBox(m_newX, kTextNotEmpty, true);
    AddCheckComboBox(m_newY, kTextNotEmpty, true);
    AddCheckEditBox(m_midX, kReal, true);
    AddCheckEditBox(m_midY, kReal, true);
    AddCheckEditBox(m_angle, kReal, true);
    if (!CheckControlSet())
        return false;
    // Trimmed before the comparison, so "RX" and " rx" count as one name and are refused below.
    const QString newX = m_newX->currentText().trimmed();
    const QString newY = m_newY->currentText().trimmed();
    // One column for both would receive x' and then y' over it: x' lost.
    if (newX.compare(newY, Qt::CaseInsensitive) == 0) {
        zrtool::ToolMessage(Lang("The X and Y columns after rotation cannot be the same!", "旋转后的 X 列和 Y 列不能相同！"),
                            this);
        return false;
    }
    // A name that gives a negative index is a new column and has no protection to ask about.
    std::vector<int> existing;
    for (const QString& name : {newX, newY})
        if (const int c = m_db->GetChannelIndex(name); c >= 0)
            existing.push_back(c);
    if (zrtool::RefuseProtectedColumns(*m_db, existing, this))
        return false;
    const int x = zrtool::CurrentColumn(m_x);
    const int y = zrtool::CurrentColumn(m_y);
    const double cx = zr::Atof(m_midX->text());
    const double cy = zr::Atof(m_midY->text());
    // Handed on in degrees. By the dialog's convention, 90 about the midpoint (10, 0) takes the
    // point (10, 5) to (15, 0).
    const double angle = zr::Atof(m_angle->text());

    // Opened before either output column exists: if X is created and Y is then refused, Cancel()
    // takes the new X column away too.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    const int outX = zrtool::OutputColumn(*m_db, newX, 0);
    const int outY = outX < 0 ? -1 : zrtool::OutputColumn(*m_db, newY, 0);
    if (outX < 0 || outY < 0) {
        run.Cancel();
        return false;
    }

    // Hidden rather than closed, because saveSettings() still reads the controls after the run.
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Coordinate rotation...", "坐标旋转..."), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    // Both conditions are needed: a cancel noted by the stepper counts even when the processor
    // reports success.
    const bool completed = processor.RotateCoordinates(x, y, outX, outY, cx, cy, angle) && !stepper.Cancelled();
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        run.Cancel();
        m_cancelled = true;
    }
    // The inputs are remembered after a cancel as well.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
