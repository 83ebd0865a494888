/*
 * Lets the user pick an array, a direction, a method and an edge choice, then fills the array's
 * missing values in place. The constructor fills the combo boxes and then lays the remembered
 * choices over the defaults. OK goes through accept to OnOK, which checks the choices, hides the
 * dialog and hands the element columns to a DatabaseProcessor inside a ZrToolRun. That run is
 * committed when the processor reports success and cancelled otherwise, and the dialog closes with
 * Accepted in both cases.
 */
#include "database/tools/arrays/CDlgArrayInterpolate.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

// The constructor reads and saveSettings writes under these same keys; changing one loses the
// choice stored under it.
const QString kArrayInterpFamily = QStringLiteral("ColumnTools");
const QString kArrayInterpTool = QStringLiteral("ArrayInterpolate");
const QString kArrayInterpArray = QStringLiteral("Array");
const QString kArrayInterpType = QStringLiteral("DataType");
const QString kArrayInterpMethod = QStringLiteral("Method");
const QString kArrayInterpEdge = QStringLiteral("DummyEdge");

} // namespace

CDlgArrayInterpolate::CDlgArrayInterpolate(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Array Data Interpolation", "阵列数据插值"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Creates the combo box and stores it in the member passed by reference, so all four calls
    // must come before any use of these members. The row counter advances with each call.
    const auto addRow = [&](const QString& text, QComboBox*& combo, int id, const QString& tip) {
        combo = zrtool::AddComboRow(this, grid, row++, text, id, tip, 20);
    };
    addRow(Lang("Interpolation Array", "插值阵列"), m_array, 2063,
           Lang("The array column whose missing values are filled", "要填补空值的阵列数据列"));
    addRow(Lang("Data Type", "插值方式"), m_type, 1409,
           Lang("Across the elements of each row, or down each element column",
                "在每行的阵列元素之间插值，或沿每个元素列插值"));
    addRow(Lang("Method", "插值方法"), m_method, 1473,
           Lang("How the missing values are computed from their neighbours", "由相邻有效值计算空值的方法"));
    addRow(Lang("Edge Null Interpolation?", "边缘空值插值？"), m_edge, 1474,
           Lang("Also extrapolate the missing values before the first and after the last valid value",
                "同时外推第一个有效值之前和最后一个有效值之后的空值"));

    auto* buttons = zrtool::MakeToolButtons(
        this, Lang("Fill the missing values of the array on the selected lines", "填补选中测线上阵列的空值"), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Without a database or a current line the combo boxes stay empty, and the remembered choices
    // are not read.
    if (!m_db || !m_db->GetCurLine())
        return;
    // Every array label once, in column order, in the spelling met first.
    QStringList labels;
    m_db->GetChannelArrayLabel(labels);
    m_array->addItems(labels);
    // Adding items to an empty combo box selects the first one; -1 undoes that, so no array is
    // preselected unless a remembered one is restored below.
    m_array->setCurrentIndex(-1);
    m_type->addItems({Lang("Interpolate by Row", "按行插值"), Lang("Interpolate by Column", "按列插值")});
    m_type->setCurrentIndex(0);
    // The order must match kMethods in OnOK, which is read by this index.
    m_method->addItems({Lang("Linear", "线性"), Lang("Cubic Spline", "三次样条"), Lang("Akima", "Akima"),
                        Lang("Adjacent Interpolation", "邻近插值")});
    m_method->setCurrentIndex(0);
    m_edge->addItems({Lang("No", "否"), Lang("Yes", "是")});
    m_edge->setCurrentIndex(0);

    // Restoring comes last because an index can only be selected once its items exist, and it has
    // to override the defaults set above.
    const zrtool::ZrToolSettings settings(m_db, kArrayInterpFamily, kArrayInterpTool);
    settings.RestoreIndex(m_array, kArrayInterpArray);
    settings.RestoreIndex(m_type, kArrayInterpType);
    settings.RestoreIndex(m_method, kArrayInterpMethod);
    settings.RestoreIndex(m_edge, kArrayInterpEdge);
}

// Called after the run has been committed or cancelled; a refused OK returns earlier and stores
// nothing.
void CDlgArrayInterpolate::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kArrayInterpFamily, kArrayInterpTool);
    settings.WriteIndex(kArrayInterpArray, m_array->currentIndex());
    settings.WriteIndex(kArrayInterpType, m_type->currentIndex());
    settings.WriteIndex(kArrayInterpMethod, m_method->currentIndex());
    settings.WriteIndex(kArrayInterpEdge, m_edge->currentIndex());
    settings.Save();
}

// The base accept is not called: OnOK closes the dialog itself, so a failed check leaves it open.
void CDlgArrayInterpolate::accept()
{
    OnOK();
}

bool CDlgArrayInterpolate::OnOK()
{
    m_cancelled = false;
    ClearCheckSet();
    for (QComboBox* c : {m_array, m_type, m_method, m_edge})
        AddCheckComboBox(c, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;

    // The label stands for several element columns; both the protection check and the fill work on
    // this list of their indices.
    std::vector<int> members;
    m_db->GetArChannelIndex(m_array->currentText(), members);
    // Filling writes into every element: a protected one keeps the array as it is.
    if (zrtool::RefuseProtectedColumns(*m_db, members, this))
        return false;
    static constexpr ZrFillMethod kMethods[] = {ZrFillMethod::Linear, ZrFillMethod::CubicSpline, ZrFillMethod::Akima,
                                                ZrFillMethod::Nearest};
    // Index 2 gives Akima, for example; an index outside 0 to 3 falls back to Linear.
    const int methodIndex = m_method->currentIndex();
    const ZrFillMethod method = methodIndex >= 0 && methodIndex < 4 ? kMethods[methodIndex] : ZrFillMethod::Linear;

    hide();
    // Opened before the first write, so that Cancel below can take back everything the processor
    // did.
    zrtool::ZrToolRun run(*m_db, m_busyKey);
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Array Data Interpolation...", "阵列数据插值..."), 100);
    // A false here skips the processor, and the run is then cancelled with nothing filled.
    bool completed = stepper.Step(0, 100);
    if (completed) {
        DatabaseProcessor processor(m_db, &stepper);
        // Item 1 of the type box means down each element column, item 0 across each row. Any
        // result other than 1 counts as not completed.
        completed = processor.InterpolateArray(members, m_type->currentIndex() == 1, method,
                                               m_edge->currentIndex() == 1 ? 1 : 0) == 1;
    }
    if (completed)
        stepper.Step(100, 100);
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        // A half-filled array would be neither the old data nor the result.
        run.Cancel();
        m_cancelled = true;
    }
    saveSettings();
    // Accepted is also the result after a cancel; WasCancelled tells the two apart.
    done(QDialog::Accepted);
    return true;
}
