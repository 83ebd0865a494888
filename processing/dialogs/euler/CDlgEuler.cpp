/*
 * Three dialogs collect the inputs of an Euler depth estimate: the derivative grids of a field,
 * the solutions computed from field and derivatives, and the limits that thin out the solutions.
 * Each constructor fills its widgets from a parameter struct, and Params() reads them back into a
 * new one. accept() leads to OnOK(), which checks one Params() snapshot and closes the dialog only
 * when every check passes. Output names derived from the input grid follow it until the user picks
 * or types another name. The dialogs compute nothing and write no files.
 */
#include "processing/dialogs/euler/CDlgEuler.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Row ids passed to AddFormRow. The dialogs share them, so one id can stand for different rows:
// kEdIdDx is an output in the derivative dialog and an input in the solution dialog. Within one
// dialog an id is used once. The values count up from 1301, so an entry inserted in the middle
// renumbers those after it.
enum : int {
    kEdIdInput = 1301,
    kEdIdDx,
    kEdIdDy,
    kEdIdDz,
    kEdIdTotal,
    kEdIdIndex,
    kEdIdWindow,
    kEdIdStep,
    kEdIdUncertainty,
    kEdIdDistance,
    kEdIdOutput,
    kEdIdMinDepth,
    kEdIdMaxDepth,
};

// Width of the grid combos in characters. With the size policy set in EdGridCombo it stands in for
// the length of the items, so a long path does not widen the dialog.
constexpr int kEdPathChars = 40;

QString EdGridFilter() { return Lang("Grid (*.grd);;All files (*)", "网格 (*.grd);;所有文件 (*)"); }

// A row holding `field` and a Browse button (an open or a save picker).
QWidget* EdWithBrowse(QWidget* parent, QWidget* field, bool save, const QString& tip,
                      const std::function<void()>& onBrowse)
{
    auto* row = new QWidget(parent);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    field->setParent(row);
    auto* browse = new QPushButton(Lang("Browse", "浏览"), row);
    // `save` only chooses the icon. Which picker opens is decided by `onBrowse`, so the two have
    // to agree at the call.
    browse->setIcon(parent->style()->standardIcon(save ? QStyle::SP_DialogSaveButton : QStyle::SP_DirOpenIcon));
    browse->setToolTip(tip);
    box->addWidget(field, 1);
    box->addWidget(browse);
    // `parent` is the context object: the connection ends with the dialog whose members the
    // callback uses.
    QObject::connect(browse, &QPushButton::clicked, parent, onBrowse);
    return row;
}

// An editable list of grid files: the open grids, `current` selected (added
// when it is none of them).
QComboBox* EdGridCombo(QWidget* parent, const QStringList& grids, const QString& current)
{
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    // A path typed and confirmed with Enter stays in the edit field and is not added to the list
    // of open grids.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(kEdPathChars);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    for (const QString& g : grids)
        c->addItem(g);
    // Set after the items, because the first item added to an empty combo becomes current and
    // would otherwise show when `current` is empty. Only the text is set and the current index may
    // point elsewhere, so callers read currentText().
    c->setEditText(current);
    return c;
}

// The picker starts from the path now in the combo. An empty result means it was cancelled, and
// the old text stays. Setting the text emits currentTextChanged, so whatever follows the combo is
// updated as if the path had been typed.
void EdPickGrid(QWidget* parent, QComboBox* combo, const QString& caption)
{
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(caption, combo->currentText(), EdGridFilter(), parent);
    if (!chosen.isEmpty())
        combo->setEditText(chosen);
}

// Range and decimals have to come before the value, since setValue clamps and rounds to those in
// force: with Qt's defaults of 0 to 99.99, a depth of 250 would become 99.99. A remembered value
// outside lo to hi is moved to the nearer end without a message.
QDoubleSpinBox* EdSpin(QWidget* parent, double lo, double hi, double step, int decimals, double value,
                       const QString& suffix = {})
{
    auto* s = new QDoubleSpinBox(parent);
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setDecimals(decimals);
    s->setValue(value);
    s->setSuffix(suffix);
    return s;
}

// Shows the reason, then puts the focus on the field to correct. The result is always false, so a
// check in OnOK can return it directly and leave the dialog open.
bool EdRefuse(QWidget* dialog, const QString& text, QWidget* field)
{
    zrtool::ToolMessage(text, dialog);
    if (field)
        field->setFocus();
    return false;
}

QString EdFileName(const QString& path) { return QFileInfo(path.trimmed()).fileName(); }

// Compares absolute paths without regard to case, so "Data/T.grd" and "data/t.grd" in the same
// working folder are one file. The comparison is by name only: neither file has to exist, and
// links are not resolved.
bool EdSamePath(const QString& a, const QString& b)
{
    return QFileInfo(a.trimmed()).absoluteFilePath().compare(QFileInfo(b.trimmed()).absoluteFilePath(),
                                                            Qt::CaseInsensitive) == 0;
}

// Has to be called after the last row is added: adjustSize() takes the natural width from the
// finished layout, and the minimum is then that width or 560 pixels, whichever is larger.
void EdFinish(CZoralDialogEx* dialog, QGridLayout* grid, const QString& okTip)
{
    auto* buttons = zrtool::MakeToolButtons(dialog, okTip, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(dialog);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);
    dialog->adjustSize();
    dialog->setMinimumWidth(qMax(dialog->width(), 560));
}

} // namespace

// ---- the derivative grids ------------------------------------------------------

CDlgEulerDerivative::CDlgEulerDerivative(const QStringList& grids, const EulerDerivativeParams& p, QWidget* parent)
    : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Calculate Grid Derivative", "计算网格导数"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    m_input = EdGridCombo(this, grids, p.input);
    zrtool::AddFormRow(grid, row++, Lang("Field grid", "场网格"),
                       EdWithBrowse(this, m_input, false, Lang("Choose a grid file", "选择网格文件"),
                                    [this] {
                                        EdPickGrid(this, m_input, Lang("Field Grid", "场网格"));
                                        onInputChanged();
                                    }),
                       kEdIdInput,
                       Lang("The magnetic or gravity grid whose derivatives are computed; the open grids are listed",
                            "要计算导数的磁力或重力网格；列出已打开的网格"),
                       this);
    const EulerGridPaths proposedOutputs = EulerDerivativePaths(p.input);
    // The names count as automatic while each given output is empty or equal to the one derived
    // from the input. A single name of the user's own turns this off for all outputs together, so
    // a set is not half renamed later.
    m_autoOutputs = true;
    for (int k = 0; k < kEulerDerivativeCount; ++k)
        if (!p.outputs[std::size_t(k)].isEmpty() && !EdSamePath(p.outputs[std::size_t(k)], proposedOutputs[std::size_t(k)]))
            m_autoOutputs = false;
    const QString labels[kEulerDerivativeCount] = {Lang("X derivative", "X方向导数"), Lang("Y derivative", "Y方向导数"),
                                                   Lang("Vertical derivative", "垂向导数"),
                                                   Lang("Total gradient", "总梯度")};
    const QString tips[kEulerDerivativeCount] = {
        Lang("The grid of ∂T/∂x (the field's unit per metre), written as a native grid",
             "∂T/∂x 网格（场单位/米），以本系统网格格式写出"),
        Lang("The grid of ∂T/∂y (the field's unit per metre), written as a native grid",
             "∂T/∂y 网格（场单位/米），以本系统网格格式写出"),
        Lang("The grid of ∂T/∂z, z down towards the sources (the field's unit per metre), written as a native grid",
             "∂T/∂z 网格（z 向下指向场源，场单位/米），以本系统网格格式写出"),
        Lang("The grid of the total gradient √(Tx² + Ty² + Tz²), written as a native grid",
             "总梯度 √(Tx² + Ty² + Tz²) 网格，以本系统网格格式写出")};
    const int ids[kEulerDerivativeCount] = {kEdIdDx, kEdIdDy, kEdIdDz, kEdIdTotal};
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        const QString& given = p.outputs[std::size_t(k)];
        // An empty output gets the derived name even when others are custom. It then stays as it
        // is when the input changes, because the flag covers the whole set.
        m_outputs[k] = new QLineEdit(m_autoOutputs || given.isEmpty() ? proposedOutputs[std::size_t(k)] : given, this);
        QLineEdit* edit = m_outputs[k];
        // textEdited fires for typing but not for setText(), so the names written by
        // onInputChanged() do not clear the flag themselves.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_autoOutputs = false; });
        zrtool::AddFormRow(grid, row++, labels[k],
                           EdWithBrowse(this, edit, true, Lang("Choose where the grid goes", "选择网格保存位置"),
                                        [this, edit, label = labels[k]] {
                                            // This runs long after the constructor has returned,
                                            // so the lambda holds its own copies of the edit
                                            // pointer and the label; `labels` and `k` are gone by
                                            // then.
                                            const QString chosen = zr::ZrFilePicker::GetSaveFileName(
                                                label, edit->text(), EdGridFilter(), this);
                                            if (!chosen.isEmpty()) {
                                                edit->setText(chosen);
                                                // setText() above does not emit textEdited, so a
                                                // name chosen in the picker has to clear the flag
                                                // here.
                                                m_autoOutputs = false;
                                            }
                                        }),
                           ids[k], tips[k], this);
    }
    // Connected once all output edits exist, since onInputChanged() writes to each of them.
    connect(m_input, &QComboBox::currentTextChanged, this, [this] { onInputChanged(); });
    EdFinish(this, grid, Lang("Compute the derivative grids and open them", "计算导数网格并打开"));
}

// Runs at every keystroke in the input, so the derived names grow along with the typed path. Once
// the flag is cleared nothing in the dialog sets it again, and the outputs keep their text.
void CDlgEulerDerivative::onInputChanged()
{
    if (!m_autoOutputs)
        return;
    const EulerGridPaths out = EulerDerivativePaths(m_input->currentText());
    for (int k = 0; k < kEulerDerivativeCount; ++k)
        m_outputs[k]->setText(out[std::size_t(k)]);
}

// Paths are trimmed but otherwise returned as entered, and nothing is checked. The outputs keep
// the index order of EulerDerivativePaths().
EulerDerivativeParams CDlgEulerDerivative::Params() const
{
    EulerDerivativeParams p;
    p.input = m_input->currentText().trimmed();
    for (int k = 0; k < kEulerDerivativeCount; ++k)
        p.outputs[std::size_t(k)] = m_outputs[k]->text().trimmed();
    return p;
}

// The result of OnOK() can be dropped, because OnOK() closes the dialog itself. It does so with
// done(); calling accept() there would come back here without end.
void CDlgEulerDerivative::accept() { OnOK(); }

bool CDlgEulerDerivative::OnOK()
{
    const EulerDerivativeParams p = Params();
    if (p.input.isEmpty())
        return EdRefuse(this, Lang("Please choose the field grid.", "请选择场网格。"), m_input);
    // isFile() also turns down a folder. A relative path is looked up from the working folder.
    if (!QFileInfo(p.input).isFile())
        return EdRefuse(this, Lang("The grid \"%1\" does not exist.", "网格“%1”不存在。").arg(p.input), m_input);
    for (int k = 0; k < kEulerDerivativeCount; ++k) {
        const QString& out = p.outputs[std::size_t(k)];
        if (out.isEmpty())
            return EdRefuse(this, Lang("Please enter the file of every derivative grid.", "请输入每个导数网格的文件名。"),
                            m_outputs[k]);
        // Writing this output would destroy the field grid that the derivatives are computed from.
        if (EdSamePath(out, p.input))
            return EdRefuse(this,
                            Lang("The derivative grid \"%1\" would replace the field grid.", "导数网格“%1”将覆盖场网格。")
                                .arg(EdFileName(out)),
                            m_outputs[k]);
        // absolutePath() is the folder part of the output, which has to exist already; the file
        // itself need not.
        if (!QFileInfo(QFileInfo(out).absolutePath()).isDir())
            return EdRefuse(this, Lang("The folder of \"%1\" does not exist.", "“%1”所在的文件夹不存在。").arg(out),
                            m_outputs[k]);
        // Comparing with earlier outputs only still covers each pair once: output 3 is checked
        // against 0, 1 and 2. The focus goes to the later of the two.
        for (int j = 0; j < k; ++j)
            if (EdSamePath(out, p.outputs[std::size_t(j)]))
                return EdRefuse(this,
                                Lang("Two derivative grids have the same file \"%1\".", "两个导数网格的文件名相同：“%1”。")
                                    .arg(EdFileName(out)),
                                m_outputs[k]);
    }
    done(QDialog::Accepted);
    return true;
}

// ---- the Euler solutions ---------------------------------------------------------

CDlgEulerSolution::CDlgEulerSolution(const QStringList& grids, const EulerSolutionParams& p, QWidget* parent)
    : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Euler Inversion Calculation", "欧拉反演计算"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The outer lambda may capture by reference because it is called only inside this constructor,
    // where `row` and `grid` are alive. The inner one is kept by the Browse button, so it copies
    // what it needs. An empty `after` has to be tested, since calling an empty std::function
    // throws.
    const auto gridRow = [&](QComboBox* combo, const QString& label, int id, const QString& tip,
                             const std::function<void()>& after) {
        zrtool::AddFormRow(grid, row++, label,
                           EdWithBrowse(this, combo, false, Lang("Choose a grid file", "选择网格文件"),
                                        [this, combo, label, after] {
                                            EdPickGrid(this, combo, label);
                                            if (after)
                                                after();
                                        }),
                           id, tip, this);
    };
    m_field = EdGridCombo(this, grids, p.field);
    gridRow(m_field, Lang("Field grid", "场网格"), kEdIdInput,
            Lang("The magnetic or gravity grid the sources are sought in", "用于求解场源的磁力或重力网格"), {});
    const QString given[3] = {p.dx, p.dy, p.dz};
    const QString labels[3] = {Lang("X derivative", "X方向导数"), Lang("Y derivative", "Y方向导数"),
                               Lang("Vertical derivative", "垂向导数")};
    const int ids[3] = {kEdIdDx, kEdIdDy, kEdIdDz};
    // The order X, Y, vertical is relied on elsewhere: Params() reads indices 0, 1 and 2 as dx, dy
    // and dz, and OnOK() pairs the same combos with those paths.
    for (int k = 0; k < 3; ++k) {
        m_derivatives[k] = EdGridCombo(this, grids, given[k]);
        gridRow(m_derivatives[k], labels[k], ids[k],
                Lang("A derivative grid of the field grid, on the same nodes (as \"Calculate Grid Derivative\" "
                     "writes it)",
                     "场网格的导数网格，节点须与场网格相同（由“计算网格导数”写出）"),
                {});
    }
    // Half steps allow values between the whole-number source types, such as 1.5. One decimal is
    // kept, and a value outside 0 to 3 is clamped.
    m_index = EdSpin(this, 0, 3, 0.5, 1, p.structuralIndex);
    zrtool::AddFormRow(grid, row++, Lang("Structural index", "构造指数"), m_index, kEdIdIndex,
                       Lang("How the field falls off with distance: 0 contact, 1 dyke or sill edge, 2 pipe, 3 sphere "
                            "or dipole",
                            "场随距离衰减的方式：0 接触带，1 岩脉或岩床边缘，2 管状体，3 球体或偶极子"),
                       this);
    m_window = new QSpinBox(this);
    m_window->setRange(3, 100);
    m_window->setValue(p.window);
    m_window->setSuffix(Lang(" nodes", " 个节点"));
    zrtool::AddFormRow(grid, row++, Lang("Window", "窗口大小"), m_window, kEdIdWindow,
                       Lang("Nodes on each side of the square window solved at once", "一次求解的正方形窗口每边的节点数"),
                       this);
    // Step and window are independent here. A window of 10 nodes with a step of 3 shares 7 node
    // columns with the next one, while a step above the window size leaves nodes between windows
    // unused.
    m_step = new QSpinBox(this);
    m_step->setRange(1, 100);
    // "1 node", "2 nodes".
    const auto stepSuffix = [this](int v) {
        m_step->setSuffix(v == 1 ? Lang(" node", " 个节点") : Lang(" nodes", " 个节点"));
    };
    // Changing the suffix leaves the value alone, so the slot does not trigger itself.
    connect(m_step, &QSpinBox::valueChanged, this, stepSuffix);
    m_step->setValue(p.step);
    // Needed for a step of 1: setRange(1, 100) has already moved the box to 1, so setValue(1)
    // changes nothing, emits no signal and would leave the suffix empty.
    stepSuffix(m_step->value());
    zrtool::AddFormRow(grid, row++, Lang("Window step", "窗口步长"), m_step, kEdIdStep,
                       Lang("Nodes the window moves between two solutions, in x and in y", "窗口在 x 和 y 方向每次移动的节点数"),
                       this);
    // Held in percent, not as a fraction: at 15, a solution 200 m deep may have a standard error
    // of up to 30 m.
    m_uncertainty = EdSpin(this, 0.1, 100, 1, 1, p.maxUncertainty, QStringLiteral(" %"));
    zrtool::AddFormRow(grid, row++, Lang("Maximum depth uncertainty", "最大深度误差"), m_uncertainty, kEdIdUncertainty,
                       Lang("Solutions whose depth's standard error exceeds this share of the depth are dropped",
                            "深度标准误差超过深度此百分比的解将被舍弃"),
                       this);
    // A multiple of the window width rather than metres, so the same setting reaches farther when
    // the window is enlarged.
    m_distance = EdSpin(this, 0.1, 10, 0.1, 1, p.maxDistance, Lang(" windows", " 个窗口"));
    zrtool::AddFormRow(grid, row++, Lang("Maximum distance", "最大距离"), m_distance, kEdIdDistance,
                       Lang("Solutions farther than this from their window's centre (in window widths) are dropped",
                            "距窗口中心超过此距离（以窗口宽度计）的解将被舍弃"),
                       this);
    // A remembered output equal to the derived path counts as automatic, so reopening the dialog
    // with an untouched name still lets it follow the field.
    m_autoOutput = p.output.isEmpty() || EdSamePath(p.output, EulerSolutionPath(p.field));
    m_output = new QLineEdit(m_autoOutput ? EulerSolutionPath(p.field) : p.output, this);
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    zrtool::AddFormRow(grid, row++, Lang("Solutions database", "解数据库"),
                       EdWithBrowse(this, m_output, true, Lang("Choose where the database goes", "选择数据库保存位置"),
                                    [this] {
                                        const QString chosen = zr::ZrFilePicker::GetSaveFileName(
                                            Lang("Solutions Database", "解数据库"), m_output->text(),
                                            QStringLiteral("Database (*.zdb)"), this);
                                        if (!chosen.isEmpty()) {
                                            m_output->setText(chosen);
                                            // As setText() emits no textEdited, the flag is
                                            // cleared by hand so that a later change of field
                                            // keeps the chosen file.
                                            m_autoOutput = false;
                                        }
                                    }),
                       kEdIdOutput,
                       Lang("The database of the accepted solutions (X, Y, Depth, Background, Index, Uncertainty), "
                            "opened when written",
                            "接受的解（X、Y、深度、背景场、指数、误差）写入的数据库，写完后打开"),
                       this);
    // This also serves the Browse button of the field row, whose `after` is empty: the picker sets
    // the combo's text, and that emits the signal.
    connect(m_field, &QComboBox::currentTextChanged, this, [this] { onFieldChanged(); });
    EdFinish(this, grid, Lang("Compute the Euler solutions and open their database", "计算欧拉解并打开解数据库"));
}

// Only the database name follows the field. The three derivative combos keep their text, so
// another field needs its own derivative grids chosen.
void CDlgEulerSolution::onFieldChanged()
{
    if (m_autoOutput)
        m_output->setText(EulerSolutionPath(m_field->currentText()));
}

EulerSolutionParams CDlgEulerSolution::Params() const
{
    EulerSolutionParams p;
    p.field = m_field->currentText().trimmed();
    p.dx = m_derivatives[0]->currentText().trimmed();
    p.dy = m_derivatives[1]->currentText().trimmed();
    p.dz = m_derivatives[2]->currentText().trimmed();
    p.structuralIndex = m_index->value();
    p.window = m_window->value();
    p.step = m_step->value();
    p.maxUncertainty = m_uncertainty->value();
    p.maxDistance = m_distance->value();
    const QString output = m_output->text().trimmed();
    // An empty name is passed on as it is. With an extension added it would no longer be empty,
    // and the check in OnOK() would not catch it.
    p.output = output.isEmpty() ? output : zrtool::WithDatabaseExtension(output);
    return p;
}

void CDlgEulerSolution::accept() { OnOK(); }

// Checks names and files only; the grids are not opened, so their nodes are not compared here. The
// output tested and shown in messages is the one from Params(), with the database extension in
// place.
bool CDlgEulerSolution::OnOK()
{
    const EulerSolutionParams p = Params();
    // Same order as `paths`, so that a refused path puts the focus on its own combo. Index 0 is
    // the field, which has its own message when empty.
    QComboBox* combos[4] = {m_field, m_derivatives[0], m_derivatives[1], m_derivatives[2]};
    const QString paths[4] = {p.field, p.dx, p.dy, p.dz};
    for (int k = 0; k < 4; ++k) {
        if (paths[k].isEmpty())
            return EdRefuse(this,
                            k == 0 ? Lang("Please choose the field grid.", "请选择场网格。")
                                   : Lang("Please choose the three derivative grids.", "请选择三个导数网格。"),
                            combos[k]);
        if (!QFileInfo(paths[k]).isFile())
            return EdRefuse(this, Lang("The grid \"%1\" does not exist.", "网格“%1”不存在。").arg(paths[k]), combos[k]);
    }
    if (p.output.isEmpty())
        return EdRefuse(this, Lang("Please enter the file of the solutions database.", "请输入解数据库的文件名。"),
                        m_output);
    // Only the folder has to exist; the database file may be new.
    if (!QFileInfo(QFileInfo(p.output).absolutePath()).isDir())
        return EdRefuse(this, Lang("The folder of \"%1\" does not exist.", "“%1”所在的文件夹不存在。").arg(p.output),
                        m_output);
    done(QDialog::Accepted);
    return true;
}

// ---- the result filter -------------------------------------------------------------

CDlgEulerFilter::CDlgEulerFilter(const EulerFilterParams& p, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Result Filter", "结果过滤"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    m_uncertainty = EdSpin(this, 0.1, 100, 1, 1, p.maxUncertainty, QStringLiteral(" %"));
    zrtool::AddFormRow(grid, row++, Lang("Maximum depth uncertainty", "最大深度误差"), m_uncertainty, kEdIdUncertainty,
                       Lang("Solutions with a larger uncertainty are deleted", "误差更大的解将被删除"), this);
    m_minDepth = EdSpin(this, 0, 1e6, 10, 1, p.minDepth, QStringLiteral(" m"));
    // Qt shows the special text when a spin box is at its minimum, here 0. The value is still 0,
    // so "No limit" reaches Params() as 0. An entry such as 0.04 rounds to 0 at one decimal and
    // also means no limit.
    m_minDepth->setSpecialValueText(Lang("No limit", "不限"));
    zrtool::AddFormRow(grid, row++, Lang("Minimum depth", "最小深度"), m_minDepth, kEdIdMinDepth,
                       Lang("Shallower solutions are deleted; 0: no limit", "更浅的解将被删除；0 表示不限"), this);
    m_maxDepth = EdSpin(this, 0, 1e6, 10, 1, p.maxDepth, QStringLiteral(" m"));
    m_maxDepth->setSpecialValueText(Lang("No limit", "不限"));
    zrtool::AddFormRow(grid, row++, Lang("Maximum depth", "最大深度"), m_maxDepth, kEdIdMaxDepth,
                       Lang("Deeper solutions are deleted; 0: no limit", "更深的解将被删除；0 表示不限"), this);
    EdFinish(this, grid, Lang("Delete the solutions outside the limits", "删除超出限制的解"));
    setMinimumWidth(qMax(width(), 420));
}

// Zero depths are passed on unchanged, so whoever applies the parameters has to read 0 as no limit
// and not as a depth.
EulerFilterParams CDlgEulerFilter::Params() const
{
    EulerFilterParams p;
    p.maxUncertainty = m_uncertainty->value();
    p.minDepth = m_minDepth->value();
    p.maxDepth = m_maxDepth->value();
    return p;
}

void CDlgEulerFilter::accept() { OnOK(); }

bool CDlgEulerFilter::OnOK()
{
    const EulerFilterParams p = Params();
    // The limits are compared only when both are set. A minimum of 50 with a maximum of 0 passes,
    // since there is no lower bound to conflict with; 50 with 50 is refused, as is 80 with 50.
    if (p.minDepth > 0 && p.maxDepth > 0 && p.minDepth >= p.maxDepth)
        return EdRefuse(this, Lang("The minimum depth must be less than the maximum depth.", "最小深度必须小于最大深度。"),
                        m_minDepth);
    done(QDialog::Accepted);
    return true;
}
