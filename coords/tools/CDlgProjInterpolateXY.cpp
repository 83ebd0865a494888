/*
 * Collects two columns, a method and an edge choice, and passes them to RunGapFill, which fills
 * the gaps. The column presets are applied from weakest to strongest: a column named X or Y, then
 * the database's current column. LoadSettings comes last, but restores a saved column only where
 * the database has no current one. OnOK refuses identical columns, and stores the settings only
 * after a completed run.
 */
#include "coords/tools/CDlgProjInterpolateXY.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/CMainFrame.h"
#include "coords/tools/ZrCoordTools.h"
#include "database/CDlgGridView.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using namespace zr::coords;

namespace {
const QString kInterpolateElement = QStringLiteral("Coordinate:Interpolate");

QLabel* InterpolateLabel(const QString& text, QWidget* buddy)
{
    // Created without a parent; the label gets the dialog as its parent once the form is added to
    // the dialog's layout.
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    return label;
}
} // namespace

CDlgProjInterpolateXY::CDlgProjInterpolateXY(CDlgGridView& view)
    : CZoralDialogEx(&view), m_db(*view.GetDataBase()), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Tr("X/Y Coordinate Column Interpolation", "X/Y坐标列插值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\XYCoordinateColumnInterpolation.htm"));
    const QStringList names = CurrentLineColumns(m_db);
    m_x = MakeColumnList(this, 1015, names, false, Tr("The X coordinate column to fill", "待填充的X坐标列"));
    m_y = MakeColumnList(this, 1023, names, false, Tr("The Y coordinate column to fill", "待填充的Y坐标列"));
    // The position in this list is what OnOK passes on and what SaveSettings stores. Reordering
    // the entries would change the meaning of saved settings and of the request.
    m_method = MakeColumnList(this, 1044,
                              {Tr("Linear Interpolation", "线性插值"), Tr("Cubic Spline Interpolation", "三次样条插值"),
                               Tr("Adjacent Interpolation", "邻近插值"), Tr("Akima Interpolation", "Akima插值")},
                              false, Tr("How the missing values between valid ones are computed",
                                          "有效值之间缺失值的计算方法"));
    // "Yes" has to stay first, since OnOK reads index 0 as the wish to fill the edges.
    m_edge = MakeColumnList(this, 1042, {Tr("Yes", "是"), Tr("No", "否")}, false,
                            Tr("Also continue the columns over missing values at the start and end of each line",
                                 "同时外推每条测线首尾的缺失值"));
    m_method->setCurrentIndex(0);
    m_edge->setCurrentIndex(0);
    auto* form = new QFormLayout;
    form->addRow(InterpolateLabel(Tr("X Column", "X列"), m_x), m_x);
    form->addRow(InterpolateLabel(Tr("Y Column", "Y列"), m_y), m_y);
    form->addRow(InterpolateLabel(Tr("Interpolation Method", "插值方法"), m_method), m_method);
    form->addRow(InterpolateLabel(Tr("Null Edge Filling", "空值边缘填充"), m_edge), m_edge);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeButtons(this, Tr("OK", "确定"), Tr("Fill the columns of the selected lines",
                                                                "填充所选测线的坐标列"),
                                  [this] { OnOK(); }));
    // Without a current line the column presets and the saved settings are skipped. The layout and
    // buttons are finished by then, so the dialog can still be shown.
    if (!m_db.GetCurLine())
        return;
    const int x = LastNamed(names, QStringLiteral("X"));
    const int y = LastNamed(names, QStringLiteral("Y"));
    if (x >= 0)
        m_x->setCurrentIndex(x);
    if (y >= 0)
        m_y->setCurrentIndex(y);
    // Overrides the match by name. An index outside the list is ignored, so with 4 columns an
    // index of 4 leaves the named match in place.
    if (m_db.GetXIndex() >= 0 && m_db.GetXIndex() < m_x->count())
        m_x->setCurrentIndex(m_db.GetXIndex());
    if (m_db.GetYIndex() >= 0 && m_db.GetYIndex() < m_y->count())
        m_y->setCurrentIndex(m_db.GetYIndex());
    LoadSettings();
}

void CDlgProjInterpolateXY::LoadSettings()
{
    CoordSettings s(m_db, kInterpolateElement);
    // A current column of the database outranks the saved one, and X and Y are decided separately:
    // with a current X but no current Y, only Y is restored.
    if (m_db.GetXIndex() < 0)
        if (auto p = s.Position(QStringLiteral("Interpolate:inXchannel"), m_x->count()))
            m_x->setCurrentIndex(*p);
    if (m_db.GetYIndex() < 0)
        if (auto p = s.Position(QStringLiteral("Interpolate:inYchannel"), m_y->count()))
            m_y->setCurrentIndex(*p);
    // Method and edge choice have no counterpart in the database, so a valid saved position
    // replaces the default of 0 without a further condition.
    if (auto p = s.Position(QStringLiteral("Interpolate:interpolate"), m_method->count()))
        m_method->setCurrentIndex(*p);
    if (auto p = s.Position(QStringLiteral("Interpolate:dummy"), m_edge->count()))
        m_edge->setCurrentIndex(*p);
}

// The keys must match those in LoadSettings. Columns are written as list positions, not as names.
void CDlgProjInterpolateXY::SaveSettings()
{
    CoordSettings s(m_db, kInterpolateElement);
    s.Write(QStringLiteral("Interpolate:inXchannel"), QString::number(m_x->currentIndex()));
    s.Write(QStringLiteral("Interpolate:inYchannel"), QString::number(m_y->currentIndex()));
    s.Write(QStringLiteral("Interpolate:interpolate"), QString::number(m_method->currentIndex()));
    s.Write(QStringLiteral("Interpolate:dummy"), QString::number(m_edge->currentIndex()));
    s.Save();
}

bool CDlgProjInterpolateXY::OnOK()
{
    ClearCheckSet();
    for (QComboBox* box : {m_x, m_y, m_method, m_edge})
        AddCheckComboBox(box, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // Both boxes were filled from the same name list, so equal positions mean the same column.
    if (m_x->currentIndex() == m_y->currentIndex()) {
        zr::ZrMessageBox::Show(Tr("The x-axis and Y-axis of the current selection are the same!",
                                    "当前选择的X轴与Y轴相同！"),
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    const GapFillRequest request{m_x->currentText(), m_y->currentText(), m_method->currentIndex(),
                                 m_edge->currentIndex() == 0};
    // A cancelled run keeps the earlier settings. The dialog closes and returns true whatever the
    // result; only the checks above keep it open.
    if (RunGapFill(m_db, request, m_progress) == RunResult::Done)
        SaveSettings();
    accept();
    return true;
}
