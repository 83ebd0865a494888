/*
 * Lets the user set up one profile filter: its input columns, its settings and the names of its
 * output columns. build creates the fields for whichever filter is chosen and then hides the rows
 * that filter does not use, so Params can read them all afterwards. Changes to the inputs, window,
 * order or factor reach onParamsChanged, which keeps the output names in step until the user types
 * one. accept hands over to OnOK, which checks the entries and closes the dialog; no filtering is
 * done here.
 */
#include "processing/dialogs/CDlgProfileFilter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "processing/dialogs/ProfileFilterJob.h"
#include "processing/launch/ProcessingRegistry.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Control ids of the dialog's fields (CZoralDialogEx::GetDlgItem).
enum : int {
    // The ids count up from here, so the window row is 1003 and the lines row 1009; an id inserted
    // in the middle shifts those after it.
    kPfIdInput = 1001,
    kPfIdInputY,
    kPfIdWindow,
    kPfIdOrder,
    kPfIdPasses,
    kPfIdFactor,
    kPfIdOutput,
    kPfIdOutput2,
    kPfIdScope,
};

constexpr int kPfComboChars = 20;

QString PfWindowLabel(bool metres)
{
    return metres ? Lang("Window (m)", "窗口（米）") : Lang("Window (samples)", "窗口（点数）");
}

} // namespace

CDlgProfileFilter::CDlgProfileFilter(ZrDataBase* db, int variant, const ProfileFilterParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_variant(variant), m_filter(ProfileFilterOf(variant))
{
    build(proposed);
}

void CDlgProfileFilter::build(const ProfileFilterParams& p)
{
    // While this is set onParamsChanged returns at once: Params reads every field, and they do not
    // exist yet.
    m_filling = true;
    setWindowTitle(ProfileFilterTitle(m_variant));
    // These flags decide which rows show: curve smoothing gets window, order and passes; a moving
    // average the window; the regional field an order and a second output; track fitting a Y
    // column, the factor and a second output.
    const bool array = IsArrayProfileFilter(m_filter);
    const bool track = m_filter == kTrackFitting;
    const bool regional = m_filter == kRegionalField;
    const bool sg = m_filter == kCurveSmoothing || m_filter == kArrayCurveSmoothing;
    const bool spline = m_filter == kSplineFilter || track;
    const bool windowed = sg || m_filter == kMovingAverage || m_filter == kArrayMovingAverage;
    const bool metres = ProfileFilterHasMetres(m_filter);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // The row widget goes into the grid and the field is tagged with it, so showRow, HasRow and
    // RowLabel can be asked by field. The two differ only for the window, whose row holds a spin
    // box, a text field and a unit list.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* rowWidget, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, rowWidget, id, tip, this);
        zrtool::TagFormRow(field, rowWidget, l);
        if (field != rowWidget)
            field->setToolTip(tip);
        return l;
    };

    // Inputs.
    m_input = new QComboBox(this);
    m_input->setMinimumContentsLength(kPfComboChars);
    m_inputY = new QComboBox(this);
    m_inputY->setMinimumContentsLength(kPfComboChars);
    if (array) {
        QStringList labels;
        if (m_db)
            m_db->GetChannelArrayLabel(labels);
        m_input->addItems(labels);
    } else {
        zrtool::ColumnComboOptions options;
        options.numericOnly = true;
        zrtool::FillColumnCombo(m_input, m_db, options);
        zrtool::FillColumnCombo(m_inputY, m_db, options);
    }
    // findText gives -1 for a name that is not in the list, which leaves nothing chosen; OnOK then
    // refuses until the user picks a column.
    m_input->setCurrentIndex(m_input->findText(p.input));
    m_inputY->setCurrentIndex(m_inputY->findText(p.inputY));
    if (array)
        addRow(Lang("Input array", "输入数组"), m_input, m_input, kPfIdInput,
               Lang("The array column filtered, element by element", "逐个元素滤波的数组列"));
    else if (track)
        addRow(Lang("X column", "X列"), m_input, m_input, kPfIdInput,
               Lang("The easting of the track, fitted along the fiducial", "沿记录号拟合的航迹横坐标"));
    else
        addRow(Lang("Input column", "输入列"), m_input, m_input, kPfIdInput,
               Lang("The numeric column filtered", "要滤波的数值列"));
    addRow(Lang("Y column", "Y列"), m_inputY, m_inputY, kPfIdInputY,
           Lang("The northing of the track, fitted along the fiducial", "沿记录号拟合的航迹纵坐标"));

    // Window: samples, or metres along the line.
    auto* windowRow = new QWidget(this);
    auto* windowBox = new QHBoxLayout(windowRow);
    windowBox->setContentsMargins(0, 0, 0, 0);
    m_window = new QSpinBox(windowRow);
    // The step of 2 keeps an odd value odd with the arrows, but an even number can still be typed,
    // so OnOK checks again. setValue clamps: a proposed 31 becomes 25 for curve smoothing.
    m_window->setRange(sg ? 5 : 1, sg ? 25 : 100001);
    m_window->setSingleStep(2);
    m_window->setValue(p.window);
    m_metres = new QLineEdit(zr::FormatTrimmed(p.windowMetres), windowRow);
    m_unit = new QComboBox(windowRow);
    m_unit->addItem(Lang("samples", "点"));
    m_unit->addItem(Lang("m", "米"));
    // Metres are counted from X and Y: without them (a remembered choice from
    // before they were unset) the window is in samples, which the user can
    // still change.
    const bool positions = !m_db || (m_db->GetXIndex() >= 0 && m_db->GetYIndex() >= 0);
    // Index 1 means metres throughout this dialog, so the order of the two items above must stay.
    // Without a database the positions count as present.
    m_unit->setCurrentIndex(metres && p.windowInMetres && positions ? 1 : 0);
    m_unit->setToolTip(Lang("Count the window in samples or in metres along the line (from X and Y)",
                            "窗口以点数计，或以沿测线的米数计（由X、Y计算）"));
    windowBox->addWidget(m_window, 1);
    windowBox->addWidget(m_metres, 1);
    windowBox->addWidget(m_unit);
    m_windowLabel = addRow(PfWindowLabel(false), m_window, windowRow, kPfIdWindow,
                           sg ? Lang("Samples fitted at a time: an odd number from 5 to 25",
                                     "每次拟合的点数：5到25之间的奇数")
                              : Lang("Samples averaged at a time (an odd number); at the ends of a line the window "
                                     "shrinks evenly",
                                     "每次平均的点数（奇数）；测线两端窗口对称缩小"));
    m_metres->setToolTip(Lang("Length of line taken at a time, in metres; on evenly spaced readings the nearest odd number of samples",
                            "每次参与计算的测线长度（米）；点距均匀时取最接近的奇数点数"));
    m_unit->setVisible(metres);
    m_unit->setEnabled(positions);

    // Orders, passes, factor.
    m_order = new QSpinBox(this);
    m_order->setRange(regional ? 0 : 2, regional ? 10 : 4);
    m_order->setValue(p.order);
    addRow(regional ? Lang("Regional order", "区域场阶数") : Lang("Polynomial order", "多项式阶数"), m_order, m_order,
           kPfIdOrder,
           regional ? Lang("Order of the polynomial trend along the line taken as the regional field (0 to 10)",
                           "作为区域场的沿测线多项式趋势的阶数（0到10）")
                    : Lang("Order of the polynomial fitted in each window (2 to 4)", "每个窗口内拟合的多项式阶数（2到4）"));
    m_passes = new QSpinBox(this);
    m_passes->setRange(1, 20);
    m_passes->setValue(p.passes);
    addRow(Lang("Passes", "平滑次数"), m_passes, m_passes, kPfIdPasses,
           Lang("How many times the smoothing is repeated", "平滑重复的次数"));
    // By the formula in the tip, a factor of 16 has the fourth root 2, so wavelengths below about
    // 12.6 samples are damped; doubling that length takes a factor 16 times as large.
    m_factor = new QLineEdit(zr::FormatTrimmed(p.factor), this);
    addRow(Lang("Smoothing factor", "平滑因子"), m_factor, m_factor, kPfIdFactor,
           Lang("0 passes through every reading; larger values smooth more (wavelengths shorter than about "
                "2\u03c0\u00b7factor^\u00bc samples are damped)",
                "0 通过每个数据点；值越大越平滑（短于约 2\u03c0\u00b7因子^\u00bc 个点的波长被压制）"));

    // Outputs and lines.
    m_output = new QLineEdit(p.output, this);
    m_output2 = new QLineEdit(p.output2, this);
    if (regional) {
        addRow(Lang("Regional output", "区域场输出列"), m_output, m_output, kPfIdOutput,
               Lang("Column receiving the regional field", "存放区域场的列"));
        addRow(Lang("Residual output", "剩余场输出列"), m_output2, m_output2, kPfIdOutput2,
               Lang("Column receiving the data minus the regional field", "存放数据减区域场的列"));
    } else if (track) {
        addRow(Lang("Fitted X output", "拟合X输出列"), m_output, m_output, kPfIdOutput,
               Lang("Column receiving the fitted easting", "存放拟合横坐标的列"));
        addRow(Lang("Fitted Y output", "拟合Y输出列"), m_output2, m_output2, kPfIdOutput2,
               Lang("Column receiving the fitted northing", "存放拟合纵坐标的列"));
    } else {
        addRow(array ? Lang("Output array", "输出数组") : Lang("Output column", "输出列"), m_output, m_output,
               kPfIdOutput,
               Lang("Column receiving the filtered data, with the input's unit; an existing column is overwritten",
                    "存放滤波结果的列，单位同输入列；已有的列将被覆盖"));
        // These filters have one output, but the second field still gets a row so that showRow can
        // hide it with the others below.
        addRow(QString(), m_output2, m_output2, kPfIdOutput2, QString());
    }
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, m_scope, kPfIdScope, Lang("The lines filtered", "要滤波的测线"));

    // OnOK asks for the same state through HasRow, so for the window, order, factor and second
    // output this also decides whether the value is checked.
    showRow(m_inputY, track);
    showRow(m_window, windowed);
    showRow(m_order, sg || regional);
    showRow(m_passes, sg);
    showRow(m_factor, spline);
    showRow(m_output2, regional || track);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Filter the lines and write the output columns",
                                                       "对测线滤波并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // An empty name, or the one the proposed parameters would give, counts as automatic and
    // follows later changes; a different name is kept as it is. The comparison uses p, not the
    // fields, because a spin box may have clamped its value.
    m_autoOutput = p.output.isEmpty() || p.output == ProfileFilterOutputName(p);
    m_autoOutput2 = p.output2.isEmpty() || p.output2 == ProfileFilterOutputName(p, true);
    // textEdited fires for typing but not for setText, so the names written by onParamsChanged do
    // not clear these flags.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    connect(m_output2, &QLineEdit::textEdited, this, [this] { m_autoOutput2 = false; });
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onParamsChanged(); });
    connect(m_inputY, &QComboBox::currentIndexChanged, this, [this] { onParamsChanged(); });
    connect(m_window, &QSpinBox::valueChanged, this, [this] { onParamsChanged(); });
    connect(m_order, &QSpinBox::valueChanged, this, [this] { onParamsChanged(); });
    connect(m_factor, &QLineEdit::textChanged, this, [this] { onParamsChanged(); });
    connect(m_metres, &QLineEdit::textChanged, this, [this] { onParamsChanged(); });
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { onUnitChanged(); });
    m_filling = false;
    // Must come after m_filling is off, since it fills in the automatic names through
    // onParamsChanged; it also settles which window field shows before adjustSize measures the
    // dialog.
    onUnitChanged();
    adjustSize();
    setMinimumWidth(qMax(width(), 420));
}

void CDlgProfileFilter::showRow(QWidget* field, bool shown) { zrtool::ShowFormRow(field, shown); }

// Asks about the row, not the field: in metres the window spin box is hidden while its row stays,
// and OnOK must still check the window.
bool CDlgProfileFilter::HasRow(const QWidget* field) const { return zrtool::FormRowShown(field); }

QLabel* CDlgProfileFilter::RowLabel(const QWidget* field) const { return zrtool::FormRowLabel(field); }

// Swaps the two window fields without converting: 11 samples stay in the hidden spin box and
// return when the user switches back. The names are refreshed because the unit is among the
// parameters they are made from.
void CDlgProfileFilter::onUnitChanged()
{
    const bool metres = m_unit->currentIndex() == 1 && ProfileFilterHasMetres(m_filter);
    m_window->setVisible(!metres);
    m_metres->setVisible(metres);
    if (m_windowLabel)
        m_windowLabel->setText(PfWindowLabel(metres));
    onParamsChanged();
}

// Rewrites only the names still marked automatic. Once the user has edited a name its flag stays
// off for the life of the dialog, even if the text is cleared again.
void CDlgProfileFilter::onParamsChanged()
{
    if (m_filling)
        return;
    const ProfileFilterParams p = Params();
    if (m_autoOutput)
        m_output->setText(ProfileFilterOutputName(p));
    if (m_autoOutput2)
        m_output2->setText(ProfileFilterOutputName(p, true));
}

// Starts from the variant's defaults, so text that does not parse as a number leaves the default
// in place rather than 0. It checks no ranges and reads hidden rows too, so values have passed the
// checks only once OnOK has accepted.
ProfileFilterParams CDlgProfileFilter::Params() const
{
    ProfileFilterParams p = DefaultProfileFilterParams(m_variant);
    p.input = m_input->currentText();
    p.inputY = m_filter == kTrackFitting ? m_inputY->currentText() : QString();
    p.window = m_window->value();
    p.windowInMetres = ProfileFilterHasMetres(m_filter) && m_unit->currentIndex() == 1;
    double metres = 0;
    if (zr::ParseDouble(m_metres->text(), metres))
        p.windowMetres = metres;
    p.order = m_order->value();
    p.passes = m_passes->value();
    double factor = 0;
    if (zr::ParseDouble(m_factor->text(), factor))
        p.factor = factor;
    p.output = m_output->text().trimmed();
    p.output2 = (m_filter == kRegionalField || m_filter == kTrackFitting) ? m_output2->text().trimmed() : QString();
    p.scope = m_scope->currentIndex();
    return p;
}

// OnOK closes with done rather than accept, which would come back here and recurse.
void CDlgProfileFilter::accept()
{
    OnOK();
}

// Checks the fields from top to bottom and stops at the first problem, with a message, the focus
// on that field and the dialog left open. Returns true only after closing the dialog as accepted.
bool CDlgProfileFilter::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    const bool array = IsArrayProfileFilter(m_filter);
    if (m_input->currentIndex() < 0)
        return refuse(array ? Lang("Please choose the input array.", "请选择输入数组。")
                            : m_filter == kTrackFitting ? Lang("Please choose the X column.", "请选择X列。")
                                                        : Lang("Please choose the input column.", "请选择输入列。"),
                      m_input);
    if (m_filter == kTrackFitting && m_inputY->currentIndex() < 0)
        return refuse(Lang("Please choose the Y column.", "请选择Y列。"), m_inputY);
    if (HasRow(m_window)) {
        // Only the unit in use is checked: in metres 12.5 passes and 0 is refused, whatever the
        // samples box holds; in samples 12 is refused as even.
        if (m_unit->currentIndex() == 1 && ProfileFilterHasMetres(m_filter)) {
            double metres = 0;
            // A NaN would slip past the comparison with 0, since comparisons with it are false;
            // isfinite catches it.
            if (!zr::ParseDouble(m_metres->text(), metres) || !std::isfinite(metres) || metres <= 0)
                return refuse(Lang("The window in metres must be a number above 0.", "以米为单位的窗口必须是大于0的数。"),
                              m_metres);
        } else if (m_window->value() % 2 == 0) {
            return refuse(Lang("The window must be an odd number of samples.", "窗口点数必须是奇数。"), m_window);
        } else if (HasRow(m_order) && m_window->value() <= m_order->value()) {
            return refuse(Lang("The window must hold more samples than the polynomial order.",
                               "窗口点数必须大于多项式阶数。"),
                          m_window);
        }
    }
    if (HasRow(m_factor)) {
        double factor = 0;
        if (!zr::ParseDouble(m_factor->text(), factor) || !std::isfinite(factor) || factor < 0)
            return refuse(Lang("The smoothing factor must be a number not below 0.", "平滑因子必须是不小于0的数。"),
                          m_factor);
    }
    if (m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    if (HasRow(m_output2)) {
        if (m_output2->text().trimmed().isEmpty())
            return refuse(Lang("Please enter the name of the second output column.", "请输入第二个输出列的名称。"),
                          m_output2);
        // Names are compared without case or outer spaces, so "Res" and "res " count as the same
        // column.
        if (m_output2->text().trimmed().compare(m_output->text().trimmed(), Qt::CaseInsensitive) == 0)
            return refuse(Lang("The two output columns must have different names.", "两个输出列的名称不能相同。"),
                          m_output2);
    }
    done(QDialog::Accepted);
    return true;
}
