/*
 * Builds and runs the parameter dialog shared by the wavenumber filters. The constructor turns the
 * function name into a filter kind, and build() then creates the widgets for all kinds and hides
 * the rows the kind does not use, so the other methods can read any widget without a null test.
 * Each edit goes through onParamsChanged(), which refreshes the enabled states and, until the user
 * types a name, the output column's name. Params() turns the widgets back into a parameter set at
 * any moment, valid or not. OnOK() is the gate: it checks the visible, enabled entries first, then
 * the set as a whole, and closes the dialog only when both pass.
 */
#include "processing/dialogs/wavenumber/CDlgWavenumberFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Control ids of the dialog's rows (CZoralDialogEx::GetDlgItem).
enum : int {
    // The rows up to kWndIdPass take 1101 to 1106 in sequence. The numeric edits take
    // kWndIdFirstEdit plus their Field value, so kHeight (4) is 1124 and kSpacing (12) is 1132. A
    // new id of the first group must stay below 1120.
    kWndIdInput = 1101,
    kWndIdOrder,
    kWndIdGap,
    kWndIdOutput,
    kWndIdScope,
    kWndIdPass,
    kWndIdFirstEdit = 1120,
};

constexpr int kWndComboChars = 20;

// The label serves twice: beside the entry in the form, and inside OnOK()'s message when the entry
// is not a number.
struct WndFieldText {
    QString label;
    QString tip;
};

// Only the cut-off's tip depends on the kind. The high-pass wording names no side, so it holds for
// either choice in the pass combo. A Field without a case here gets an empty label and tip.
WndFieldText WndText(CDlgWavenumberFilter::Field field, WavenumberFilterKind kind)
{
    using D = CDlgWavenumberFilter;
    switch (field) {
    case D::kCutoff:
        return {Lang("Cut-off wavelength (m)", "截止波长（米）"),
                kind == WavenumberFilterKind::HighPass
                    ? Lang("The wavelength dividing what is kept from what is removed",
                           "区分保留与去除成分的波长")
                    : Lang("Wavelengths longer than this are kept, shorter ones removed",
                           "保留长于此波长的成分，去除较短的")};
    case D::kLongWavelength:
        return {Lang("Longest wavelength (m)", "最长波长（米）"),
                Lang("Wavelengths longer than this are removed", "去除长于此波长的成分")};
    case D::kShortWavelength:
        return {Lang("Shortest wavelength (m)", "最短波长（米）"),
                Lang("Wavelengths shorter than this are removed", "去除短于此波长的成分")};
    case D::kRolloff:
        return {Lang("Roll-off (0-1)", "过渡带（0-1）"),
                Lang("Width of the cosine transition as a fraction of the cut-off wavenumber; 0 cuts sharply",
                     "余弦过渡带宽度占截止波数的比例；0为理想截止")};
    case D::kHeight:
        return {Lang("Height (m)", "延拓高度（米）"),
                Lang("Distance to continue the field: positive upward, negative downward",
                     "场的延拓距离：正值向上，负值向下")};
    case D::kDownwardCutoff:
        return {Lang("Low-pass cut-off (m)", "低通截止波长（米）"),
                Lang("Downward continuation is regularised by a Butterworth low-pass with this cut-off "
                     "wavelength; automatic: where the continuation's gain reaches 100, at least four samples",
                     "向下延拓用此截止波长的巴特沃斯低通滤波稳定；自动：延拓放大倍数达到100处，至少四个点距")};
    case D::kDerivativeOrder:
        return {Lang("Derivative order", "导数阶数"),
                Lang("Order n of the vertical derivative |k|^n (above 0, at most 4)", "垂向导数|k|^n的阶数n（大于0，不超过4）")};
    case D::kInclination:
        return {Lang("Inclination (°)", "磁倾角（°）"),
                Lang("Inclination of the geomagnetic field, down positive", "地磁场倾角，向下为正")};
    case D::kDeclination:
        return {Lang("Declination (°)", "磁偏角（°）"),
                Lang("Declination of the geomagnetic field, east of north", "地磁场偏角，自北向东为正")};
    case D::kStrike:
        return {Lang("Strike (°)", "走向（°）"),
                Lang("Azimuth of the 2-D sources' strike, clockwise from north", "二度体走向的方位角，自北顺时针")};
    case D::kRatio:
        return {Lang("Density/susceptibility (kg/m³ per SI)", "密度/磁化率（kg/m³ 每SI）"),
                Lang("Density contrast over susceptibility contrast of the sources", "场源的密度差与磁化率差之比")};
    case D::kFieldIntensity:
        return {Lang("Field intensity (nT)", "地磁场强度（nT）"),
                Lang("Total intensity of the geomagnetic field", "地磁场总强度")};
    case D::kSpacing:
        return {Lang("Sample spacing (m)", "点距（米）"),
                Lang("Distance between samples: the database has no X and Y columns", "相邻点的距离：数据库没有X、Y列")};
    default:
        return {};
    }
}

// The reading half of a pair: Params() writes the same members back through its targets table. A
// Field added to one needs its entry in the other, or the value shown and the value returned part
// ways.
double WndValue(const zr::proc::WavenumberFilterDialogParams& p, CDlgWavenumberFilter::Field field)
{
    using D = CDlgWavenumberFilter;
    const WavenumberFilterParams& f = p.filter;
    switch (field) {
    case D::kCutoff: return f.cutoffWavelength;
    case D::kLongWavelength: return f.longWavelength;
    case D::kShortWavelength: return f.shortWavelength;
    case D::kRolloff: return f.rolloff;
    case D::kHeight: return f.height;
    case D::kDownwardCutoff: return f.downwardCutoffWavelength;
    case D::kDerivativeOrder: return f.derivativeOrder;
    case D::kInclination: return f.inclination;
    case D::kDeclination: return f.declination;
    case D::kStrike: return f.strike;
    case D::kRatio: return f.densityPerSusceptibility;
    case D::kFieldIntensity: return f.fieldIntensity;
    case D::kSpacing: return p.spacing;
    default: return 0;
    }
}

} // namespace

CDlgWavenumberFilter::CDlgWavenumberFilter(ZrDataBase* db, const QString& function,
                                           const WavenumberFilterDialogParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_function(function)
{
    // Must come before build(), which picks the rows, some labels and the cut-off's tip from
    // m_kind.
    WavenumberFilterKindOf(function, m_kind);
    build(proposed);
}

// Works in three passes: create the rows for all kinds, filled from the proposal; hide those
// foreign to m_kind; then decide whether the output name is automatic and set the enabled states.
// The order matters, since updateEnabled() reads widgets from several rows.
void CDlgWavenumberFilter::build(const WavenumberFilterDialogParams& p)
{
    using K = WavenumberFilterKind;
    // While this is set onParamsChanged() returns at once, as it would otherwise reach widgets
    // such as m_gap and m_output that are still null.
    m_filling = true;
    setWindowTitle(WavenumberFilterTitle(m_function));
    // The kinds that need the field's direction and the sources' strike, and so show those three
    // rows.
    const bool twoD = m_kind == K::ReductionToPole || m_kind == K::PseudoGravity ||
                      m_kind == K::HorizontalComponent || m_kind == K::VerticalComponent;
    // Without a database the positions count as present, which keeps the spacing row hidden. With
    // one, both the X and the Y index must be found.
    const bool positions = !m_db || (m_db->GetXIndex() >= 0 && m_db->GetYIndex() >= 0);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // field is the widget holding the value, rowWidget what the grid lays out. They differ where a
    // button or check box shares the row; the tip is then set on the field as well. The rows are
    // later shown, hidden and queried by field, not by container.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* rowWidget, int id, const QString& tip) {
        QLabel* l = zrtool::AddFormRow(grid, row++, label, rowWidget, id, tip, this);
        zrtool::TagFormRow(field, rowWidget, l);
        if (field != rowWidget)
            field->setToolTip(tip);
        return l;
    };

    m_input = new QComboBox(this);
    m_input->setMinimumContentsLength(kWndComboChars);
    zrtool::ColumnComboOptions options;
    options.numericOnly = true;
    zrtool::FillColumnCombo(m_input, m_db, options);
    // A proposed column that is not in the list gives index -1, so nothing is selected and OnOK()
    // asks for a choice instead of filtering some other column.
    m_input->setCurrentIndex(m_input->findText(p.input));
    addRow(Lang("Input column", "输入列"), m_input, m_input, kWndIdInput,
           Lang("The numeric column filtered along each line", "沿测线滤波的数值列"));
    m_pass = new QComboBox(this);
    m_pass->addItem(Lang("High-pass: keep the short wavelengths", "高通：保留短波长"));
    m_pass->addItem(Lang("Low-pass: keep the long wavelengths", "低通：保留长波长"));
    m_pass->setCurrentIndex(p.filter.kind == K::LowPass ? 1 : 0);
    addRow(Lang("Pass", "通带"), m_pass, m_pass, kWndIdPass,
           Lang("Which side of the cut-off wavelength is kept", "保留截止波长的哪一侧"));
    connect(m_pass, &QComboBox::currentIndexChanged, this, [this] { onParamsChanged(); });

    // Follows the order of the Field enum, which therefore also sets the order of the rows on
    // screen.
    for (int f = 0; f < kFieldCount; ++f) {
        const auto field = static_cast<Field>(f);
        const WndFieldText text = WndText(field, m_kind);
        // From here on the text is the value: Params() parses it back, so the result carries the
        // precision of this formatting, not that of the proposed double.
        m_edits[f] = new QLineEdit(zr::FormatTrimmed(WndValue(p, field), 6), this);
        QWidget* rowWidget = m_edits[f];
        if (field == kInclination) {
            rowWidget = new QWidget(this);
            auto* box = new QHBoxLayout(rowWidget);
            box->setContentsMargins(0, 0, 0, 0);
            m_edits[f]->setParent(rowWidget);
            box->addWidget(m_edits[f], 1);
            m_fromReference = new QPushButton(Lang("From reference field", "取自参考场"), rowWidget);
            m_fromReference->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
            m_fromReference->setToolTip(Lang("Fill the inclination, declination and intensity with the reference "
                                             "field at the current line's mean position and date",
                                             "用当前测线平均位置和日期的参考场填写磁倾角、磁偏角和场强"));
            box->addWidget(m_fromReference);
            connect(m_fromReference, &QPushButton::clicked, this, [this] { FillFromReferenceField(); });
        }
        if (field == kStrike || field == kDownwardCutoff) {
            rowWidget = new QWidget(this);
            auto* box = new QHBoxLayout(rowWidget);
            box->setContentsMargins(0, 0, 0, 0);
            m_edits[f]->setParent(rowWidget);
            box->addWidget(m_edits[f], 1);
            // One branch serves both rows; the conditional assignment below stores the box in the
            // member belonging to this field.
            auto* check = new QCheckBox(field == kStrike ? Lang("Across each line", "垂直于各测线")
                                                         : Lang("Automatic", "自动"),
                                        rowWidget);
            check->setToolTip(field == kStrike
                                  ? Lang("Take the strike across each line's mean direction (lines laid across "
                                         "the strike)",
                                         "走向取为垂直于各测线的平均方向（测线垂直走向布设）")
                                  : Lang("Compute the cut-off for each line from its spacing and the depth",
                                         "按各测线的点距和延拓深度计算截止波长"));
            check->setChecked(field == kStrike ? p.strikeAcrossLine : p.automaticDownwardCutoff);
            box->addWidget(check);
            (field == kStrike ? m_strikeAcross : m_autoCutoff) = check;
            // Connected after setChecked() because updateEnabled() has no m_filling guard: a
            // toggle while the cut-off row is being built would use m_strikeAcross before it
            // exists.
            connect(check, &QCheckBox::toggled, this, [this] { updateEnabled(); });
        }
        // An automatic cut-off has no value of its own to show.
        if (field == kDownwardCutoff && !(WndValue(p, field) > 0)) {
            // Done before textChanged is connected, so emptying the entry does not count as a
            // change of the parameters.
            m_edits[f]->clear();
            m_edits[f]->setPlaceholderText(Lang("automatic", "自动"));
        }
        addRow(text.label, m_edits[f], rowWidget, kWndIdFirstEdit + f, text.tip);
        // textChanged, unlike textEdited, also fires for setText(), so values filled in by
        // FillFromReferenceField() update the output name just like typed ones.
        connect(m_edits[f], &QLineEdit::textChanged, this, [this] { onParamsChanged(); });
        // The spin box has no Field of its own; creating it here places its row directly below the
        // derivative order.
        if (field == kDerivativeOrder) {
            m_order = new QSpinBox(this);
            m_order->setRange(1, 16);
            // A proposed order of 0 or less shows as 4, and the range clamps high ones: 20 becomes
            // 16.
            m_order->setValue(p.filter.butterworthOrder > 0 ? p.filter.butterworthOrder : 4);
            addRow(m_kind == K::Continuation ? Lang("Low-pass order", "低通阶数") : Lang("Butterworth order", "巴特沃斯阶数"),
                   m_order, m_order, kWndIdOrder,
                   Lang("Order of the Butterworth low-pass: higher cuts more sharply",
                        "巴特沃斯低通滤波的阶数：越高截止越陡"));
        }
    }

    m_gap = new QSpinBox(this);
    m_gap->setRange(0, 1000000);
    m_gap->setValue(p.gapSamples);
    addRow(Lang("Bridge gaps up to (samples)", "填补空白不超过（点）"), m_gap, m_gap, kWndIdGap,
           Lang("Null gaps of at most this many samples are filled by linear interpolation and filtered across; "
                "0 splits the line at every null",
                "不超过此点数的空白用线性插值填补后一并滤波；0表示在每个空值处断开测线"));

    m_output = new QLineEdit(p.output, this);
    addRow(Lang("Output column", "输出列"), m_output, m_output, kWndIdOutput,
           Lang("Column receiving the filtered data; an existing column is overwritten",
                "存放滤波结果的列；已有的列将被覆盖"));
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, m_scope, kWndIdScope, Lang("The lines filtered", "要滤波的测线"));

    // The kinds described by a single cut-off wavelength; a band-pass has its own pair of entries
    // instead.
    const bool passes = m_kind == K::LowPass || m_kind == K::HighPass || m_kind == K::Blackman;
    // Hiding a row does not remove its widget: Params() still reads the hidden edits, while OnOK()
    // skips them.
    showRow(m_pass, WavenumberFilterChoosesPass(m_function));
    showRow(m_edits[kCutoff], passes);
    showRow(m_edits[kLongWavelength], m_kind == K::BandPass);
    showRow(m_edits[kShortWavelength], m_kind == K::BandPass);
    showRow(m_edits[kRolloff], m_kind == K::HighPass || m_kind == K::BandPass);
    showRow(m_edits[kHeight], m_kind == K::Continuation);
    showRow(m_edits[kDownwardCutoff], m_kind == K::Continuation);
    showRow(m_order, m_kind == K::Continuation || m_kind == K::LowPass);
    showRow(m_edits[kDerivativeOrder], m_kind == K::VerticalDerivative);
    showRow(m_edits[kInclination], twoD);
    showRow(m_edits[kDeclination], twoD);
    showRow(m_edits[kStrike], twoD);
    showRow(m_edits[kRatio], m_kind == K::PseudoGravity);
    showRow(m_edits[kFieldIntensity], m_kind == K::PseudoGravity);
    showRow(m_edits[kSpacing], !positions);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Filter the lines and write the output column",
                                                       "对测线滤波并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);

    // A proposed name equal to the one derived from the same parameters counts as automatic, so it
    // keeps following the entries. Any other non-empty name is taken as the user's and left alone.
    m_autoOutput = p.output.isEmpty() || p.output == WavenumberFilterOutputName(p);
    // textEdited fires only for the user's typing, not for the setText() in onParamsChanged(),
    // which would otherwise end the automatic naming on its first update. Nothing sets the flag
    // back to true.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_autoOutput = false; });
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onParamsChanged(); });
    m_filling = false;
    // Needed once by hand, since no change signal has reached updateEnabled() for the initial
    // values. All the widgets it reads exist by now.
    updateEnabled();
    adjustSize();
    // Comes after adjustSize() so that the fitted width becomes the lower limit: a fit of 520
    // keeps 520, a fit of 430 is raised to 460.
    setMinimumWidth(qMax(width(), 460));
}

void CDlgWavenumberFilter::showRow(QWidget* field, bool shown) { zrtool::ShowFormRow(field, shown); }

bool CDlgWavenumberFilter::HasRow(const QWidget* field) const { return zrtool::FormRowShown(field); }

// The states set here also steer validation, as OnOK() passes over disabled entries.
void CDlgWavenumberFilter::updateEnabled()
{
    // The regularising low-pass only acts on downward continuation; a typed
    // strike only when it is not taken across each line.
    double height = 0;
    // Height text that does not parse counts as not downward. A height of -50 enables the low-pass
    // entries, 0 or 50 disables them.
    const bool downward = m_kind == WavenumberFilterKind::Continuation &&
                          zr::ParseDouble(m_edits[kHeight]->text(), height) && height < 0;
    if (m_kind == WavenumberFilterKind::Continuation) {
        m_order->setEnabled(downward);
        m_autoCutoff->setEnabled(downward);
        m_edits[kDownwardCutoff]->setEnabled(downward && !m_autoCutoff->isChecked());
    }
    // Needs no test of the kind, because both widgets are built for all filters, hidden or not.
    m_edits[kStrike]->setEnabled(!m_strikeAcross->isChecked());
}

void CDlgWavenumberFilter::onParamsChanged()
{
    if (m_filling)
        return;
    updateEnabled();
    // The name is derived from a fresh Params(), so it reflects the change just made. Entries that
    // do not parse at that moment contribute their defaults.
    if (m_autoOutput)
        m_output->setText(WavenumberFilterOutputName(Params()));
}

// Never fails and tells nothing, so it can be called halfway through typing. Whether the result is
// fit to run is for OnOK() to decide.
WavenumberFilterDialogParams CDlgWavenumberFilter::Params() const
{
    // Supplies the filter kind and the value of any entry whose text does not parse, such as a
    // cleared cut-off.
    WavenumberFilterDialogParams p = DefaultWavenumberFilterParams(m_function);
    p.input = m_input->currentText();
    WavenumberFilterParams& f = p.filter;
    // Indexed by Field, so the order must match the enum exactly. A swapped pair would compile and
    // silently exchange two parameters; a forgotten entry would leave a null pointer at the end,
    // written through below.
    double* targets[kFieldCount] = {&f.cutoffWavelength, &f.longWavelength, &f.shortWavelength, &f.rolloff,
                                    &f.height, &f.downwardCutoffWavelength, &f.derivativeOrder, &f.inclination,
                                    &f.declination, &f.strike, &f.densityPerSusceptibility, &f.fieldIntensity,
                                    &p.spacing};
    for (int i = 0; i < kFieldCount; ++i) {
        double v = 0;
        if (zr::ParseDouble(m_edits[i]->text(), v))
            *targets[i] = v;
    }
    // The spin box always holds at least 1, so its value is taken only where the user can see it;
    // elsewhere the function's default order stays.
    if (HasRow(m_order))
        f.butterworthOrder = m_order->value();
    // Placed after the spin box is read so that the 0 wins over any order taken from it. The pass
    // choice changes only f.kind; m_kind, and with it the rows shown, stays that of the function.
    if (WavenumberFilterChoosesPass(m_function)) {
        f.kind = m_pass->currentIndex() == 1 ? WavenumberFilterKind::LowPass : WavenumberFilterKind::HighPass;
        f.butterworthOrder = 0;
    }
    p.strikeAcrossLine = m_strikeAcross->isChecked();
    p.automaticDownwardCutoff = m_autoCutoff->isChecked();
    p.gapSamples = m_gap->value();
    p.output = m_output->text().trimmed();
    p.scope = m_scope->currentIndex();
    return p;
}

bool CDlgWavenumberFilter::FillFromReferenceField()
{
    double inclination = 0, declination = 0, intensity = 0;
    QString error;
    // m_db is tested first, which keeps the dereferences behind it from running on null. In that
    // case error is still empty, and this selects the no-database message.
    if (!m_db || !ReferenceFieldOfLine(*m_db, nullptr, m_db->GetIndex(), inclination, declination, intensity, &error)) {
        zrtool::ToolMessage(error.isEmpty() ? Lang("There is no database.", "没有数据库。") : error, this);
        return false;
    }
    // Each setText() runs onParamsChanged(). The rounded texts are what Params() later returns: an
    // inclination of 63.4271 is used as 63.43. The intensity is set even when its row is hidden.
    m_edits[kInclination]->setText(zr::FormatTrimmed(inclination, 2));
    m_edits[kDeclination]->setText(zr::FormatTrimmed(declination, 2));
    m_edits[kFieldIntensity]->setText(zr::FormatTrimmed(intensity, 1));
    return true;
}

void CDlgWavenumberFilter::accept()
{
    // The base accept() is not called, so a refused entry leaves the dialog open. The result of
    // OnOK() is not needed here.
    OnOK();
}

bool CDlgWavenumberFilter::OnOK()
{
    // Returns false so that each failed check can tell the user, move the focus and leave OnOK()
    // in one statement. field may be null when no entry can be blamed.
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        if (field)
            field->setFocus();
        return false;
    };
    if (m_input->currentIndex() < 0)
        return refuse(Lang("Please choose the input column.", "请选择输入列。"), m_input);
    for (int i = 0; i < kFieldCount; ++i) {
        // An entry the filter does not use, or one greyed out such as the strike taken across each
        // line, must not block OK with leftover text.
        if (!HasRow(m_edits[i]) || !m_edits[i]->isEnabled())
            continue;
        double v = 0;
        // Infinity and NaN are refused too, even if the parser accepts them.
        if (!zr::ParseDouble(m_edits[i]->text(), v) || !std::isfinite(v))
            return refuse(Lang("“%1” must be a number.", "“%1”必须是数。")
                              .arg(WndText(static_cast<Field>(i), m_kind).label),
                          m_edits[i]);
    }
    // Read only after the loop, when the visible, enabled entries are known to parse; otherwise a
    // mistyped one would pass here as its default.
    WavenumberFilterDialogParams p = Params();
    // Written as a negated comparison so that 0 and negative spacings are refused alike.
    if (HasRow(m_edits[kSpacing]) && !(p.spacing > 0))
        return refuse(Lang("The sample spacing must be above 0.", "点距必须大于0。"), m_edits[kSpacing]);
    // What the run checks, with the per-line values stood in.
    WavenumberFilterParams f = p.filter;
    // Any positive length would do, as the real cut-off depends on each line. f is a copy, so this
    // value does not reach the caller, who reads Params() again.
    if (p.automaticDownwardCutoff)
        f.downwardCutoffWavelength = 1.0;
    if (p.strikeAcrossLine) {
        // Describes a line running due north with the strike at right angles to it, the geometry
        // the check box promises for each line.
        f.profileAzimuth = 0;
        f.strike = 90;
    }
    const WavenumberFilterProblem problem = CheckWavenumberFilterParams(f);
    // With the strike across each line, the field is compared here with the assumed strike of 90,
    // not with that of a real line. That finding alone is therefore passed over; other problems
    // still refuse.
    if (problem != WavenumberFilterProblem::None && !(p.strikeAcrossLine && problem == WavenumberFilterProblem::FieldAlongStrike)) {
        QWidget* focus = nullptr;
        switch (problem) {
        case WavenumberFilterProblem::BadWavelength:
            // One problem code covers several wavelength entries, so the kind decides where the
            // focus goes. A band-pass goes to its longest wavelength, whichever of its two is at
            // fault.
            focus = m_kind == WavenumberFilterKind::BandPass ? m_edits[kLongWavelength]
                    : m_kind == WavenumberFilterKind::Continuation ? m_edits[kDownwardCutoff]
                                                                   : m_edits[kCutoff];
            break;
        case WavenumberFilterProblem::BadRolloff: focus = m_edits[kRolloff]; break;
        case WavenumberFilterProblem::BadDerivativeOrder: focus = m_edits[kDerivativeOrder]; break;
        case WavenumberFilterProblem::BadAngle:
        case WavenumberFilterProblem::FieldAlongStrike: focus = m_edits[kInclination]; break;
        case WavenumberFilterProblem::BadPseudoGravity: focus = m_edits[kRatio]; break;
        default: break;
        }
        return refuse(WavenumberFilterProblemText(problem), focus);
    }
    // Params() trims the name as well, so a name of blanks would reach the caller empty.
    if (m_output->text().trimmed().isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    // done() closes the dialog directly. Calling accept() here would come back to OnOK() without
    // end, since the override forwards to it.
    done(QDialog::Accepted);
    return true;
}
