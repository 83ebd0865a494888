/*
 * Builds the options dialog from a gridding record, previews the variogram and writes the edited
 * values back. The constructor fills the fields from the record and draws the chart once. After
 * that the chart follows the model list and the redraw button, reading the fields without storing
 * them. Confirming runs the checks on a copy of the record, and only a copy that passes them all
 * replaces the caller's record. Empty variogram fields travel as the null value, which leaves that
 * parameter to the fit. A small installer at the end registers the dialog as the editor for the
 * gridding library.
 */
#include "database/gridding/CDlgGridingOptions.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/controls/CZrLineChart.h"
#include "database/columns/ZrDialogText.h"
#include "libs/gridding/Gridder.h"
#include "libs/gridding/GridingApi.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using zr::gridding::kSystemNull;

namespace {

// Range of the neighbour counts the gridder accepts.
constexpr int kMaxNeighbourCount = 1024;
constexpr int kMaxSectorCount = 64;

// Counterpart of ReadOptional: null and non-finite values become empty text, which reads back as
// null. 15 significant digits show 0.1 as 0.1 and not as 0.10000000000000001.
QString OptionalText(double v)
{
    return v == kSystemNull || !std::isfinite(v) ? QString() : QString::number(v, 'g', 15);
}

// Empty text: the null ("fit from the data"). False for text that is not a
// number, or one below `min` (or equal to it when `strict`).
bool ReadOptional(const QLineEdit* edit, double min, bool strict, double& out)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) {
        out = kSystemNull;
        return true;
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || (strict && v == min))
        return false;
    out = v;
    return true;
}

bool ReadNumber(const QLineEdit* edit, double min, double max, double& out)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < min || v > max)
        return false;
    out = v;
    return true;
}

QSpinBox* MakeSpin(QWidget* parent, int min, int max, int value, const QString& tip)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    // A record value outside the range opens at the nearest limit, so 5000 with a maximum of 1024
    // shows 1024, and OK then stores 1024.
    s->setValue(std::clamp(value, min, max));
    s->setToolTip(tip);
    return s;
}

} // namespace

// `param` is held by reference, not copied, so the caller's record must outlive the dialog.
CDlgGridingOptions::CDlgGridingOptions(GridingParam& param, QWidget* parent)
    : CZoralDialogEx(parent), m_param(param)
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\GridingOptions.htm"));
    setWindowTitle(Lang("Gridding Options", "网格化选项"));
    auto* top = new QVBoxLayout(this);

    auto* search = new QGroupBox(Lang("Search", "搜索"), this);
    auto* sform = new QFormLayout(search);
    m_sectors = MakeSpin(search, 0, kMaxSectorCount, param.nSectors,
                         Lang("Angular sectors around each node; 0 or 1 searches one circle",
                              "每个节点周围的角度扇区数；0 或 1 表示整圆搜索"));
    m_perSector = MakeSpin(search, 1, kMaxNeighbourCount, param.nMaxPerSector,
                           Lang("Nearest points taken from each sector", "每个扇区取的最近点数"));
    m_maxPoints = MakeSpin(search, 1, kMaxNeighbourCount, param.nMaxPoints,
                           Lang("Points used for one node at most", "每个节点最多使用的点数"));
    m_minPoints = MakeSpin(search, 0, kMaxNeighbourCount, param.nMinPoints,
                           Lang("A node with fewer points in reach stays empty", "搜索范围内点数少于此值的节点为空值"));
    sform->addRow(Lang("Sectors:", "扇区数:"), m_sectors);
    sform->addRow(Lang("Points per sector:", "每扇区点数:"), m_perSector);
    sform->addRow(Lang("Maximum points:", "最大点数:"), m_maxPoints);
    sform->addRow(Lang("Minimum points:", "最少点数:"), m_minPoints);
    top->addWidget(search);

    auto* idw = new QGroupBox(Lang("Inverse Distance", "距离反比"), this);
    auto* iform = new QFormLayout(idw);
    m_power = new QLineEdit(QString::number(param.dPower, 'g', 15), idw);
    m_power->setToolTip(Lang("Weights fall with distance to this power (0 to 50)", "权重随距离的幂次衰减（0 到 50）"));
    m_smoothing = new QLineEdit(QString::number(param.dSmoothing, 'g', 15), idw);
    m_smoothing->setToolTip(Lang("Added to the distance so that nodes on a point are smoothed",
                                 "加到距离上，使落在数据点上的节点得到平滑"));
    iform->addRow(Lang("Power:", "幂次:"), m_power);
    iform->addRow(Lang("Smoothing:", "平滑因子:"), m_smoothing);
    // Disabling only stops the user from editing: OnOK reads and checks these fields whichever
    // method is chosen.
    idw->setEnabled(param.nMethod == zr::gridding::GRIDING_METHOD_IDW);
    top->addWidget(idw);

    m_variogram = new QGroupBox(Lang("Variogram", "变差函数"), this);
    auto* vrow = new QHBoxLayout(m_variogram);
    auto* vform = new QFormLayout;
    m_model = new QComboBox(m_variogram);
    m_model->addItems({Lang("Spherical", "球状"), Lang("Exponential", "指数"), Lang("Gaussian", "高斯")});
    // The list position is itself the value stored in nVariogramModel (0 spherical, 1 exponential,
    // 2 gaussian), so the order of the items must not change.
    m_model->setCurrentIndex(std::clamp(param.nVariogramModel, 0, 2));
    m_model->setToolTip(Lang("Shape of the variogram model", "变差函数模型的形状"));
    const QString fitTip = Lang("Leave empty to fit it from the data", "留空则由数据拟合");
    m_nugget = new QLineEdit(OptionalText(param.dNugget), m_variogram);
    m_sill = new QLineEdit(OptionalText(param.dSill), m_variogram);
    m_range = new QLineEdit(OptionalText(param.dRange), m_variogram);
    for (QLineEdit* e : {m_nugget, m_sill, m_range}) {
        e->setPlaceholderText(Lang("fit", "拟合"));
        e->setToolTip(fitTip);
    }
    vform->addRow(Lang("Model:", "模型:"), m_model);
    vform->addRow(Lang("Nugget:", "块金值:"), m_nugget);
    vform->addRow(Lang("Sill:", "基台值:"), m_sill);
    vform->addRow(Lang("Range:", "变程:"), m_range);
    auto* redraw = new QPushButton(Lang("Redraw", "重绘"), m_variogram);
    redraw->setToolTip(Lang("Draw the model curve of the values above", "按上面的值绘制模型曲线"));
    vform->addRow(QString(), redraw);
    vrow->addLayout(vform);
    m_chart = new CZrLineChart(m_variogram);
    m_chart->setMinimumSize(320, 200);
    m_chart->setToolTip(Lang("Measured variogram (first curve) and the model (second curve)",
                             "实测变差函数（第一条曲线）与模型曲线（第二条曲线）"));
    vrow->addWidget(m_chart, 1);
    m_variogram->setEnabled(param.nMethod == zr::gridding::GRIDING_METHOD_KRIGING);
    top->addWidget(m_variogram);
    connect(redraw, &QPushButton::clicked, this, [this] { UpdateChart(); });
    // Connected after the initial index is set and the chart exists, so filling the list cannot
    // trigger a redraw on a null chart. Typing in the three fields does not redraw.
    connect(m_model, &QComboBox::currentIndexChanged, this, [this] { UpdateChart(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Lang("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(Lang("Keep these options", "保留这些选项"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Lang("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(Lang("Leave the options as they were", "不修改选项"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGridingOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    UpdateChart();
}

void CDlgGridingOptions::UpdateChart()
{
    auto& series = m_chart->Series();
    series.clear();
    // The shorter length bounds the loop, so the index is valid in both vectors.
    const size_t lags = std::min(m_param.vecLagDistance.size(), m_param.vecLagGamma.size());
    LineParam measured;
    double maxLag = 0.0;
    zr::gridding::ExperimentalVariogram ev;
    for (size_t i = 0; i < lags; ++i) {
        const double d = m_param.vecLagDistance[i];
        const double g = m_param.vecLagGamma[i];
        // A lag dropped here is missing from both the plotted points and the fit, which keeps the
        // two on the same data.
        if (!std::isfinite(d) || !std::isfinite(g))
            continue;
        measured.AddPoint(d, g);
        maxLag = std::max(maxLag, d);
        ev.distance.push_back(d);
        ev.gamma.push_back(g);
        // Pair counts are looked up by the original index `i`, so they stay with their lag even
        // after earlier lags were skipped. A lag without a count gets 1.
        ev.pairs.push_back(i < m_param.vecLagPairs.size() ? m_param.vecLagPairs[i] : 1.0);
    }
    // With no usable lag there is no distance span to draw over, so the chart is left empty even
    // when nugget, sill and range are all typed in.
    if (measured.points.empty()) {
        m_chart->SetDataExtentFromSeries();
        m_chart->InvalidatePicture();
        return;
    }
    // The measured points go in before the model because the chart's tooltip names them as the
    // first curve.
    series.push_back(std::move(measured));
    double nugget = kSystemNull, sill = kSystemNull, range = kSystemNull;
    // Fields that do not read simply count as "fit" for the preview.
    if (!ReadOptional(m_nugget, 0.0, false, nugget))
        nugget = kSystemNull;
    if (!ReadOptional(m_sill, 0.0, true, sill))
        sill = kSystemNull;
    if (!ReadOptional(m_range, 0.0, true, range))
        range = kSystemNull;
    // Parameters still null are left to the fit and typed ones are passed along. The result serves
    // the drawing only and is not put in m_param.
    const zr::gridding::Variogram model =
        zr::gridding::FitVariogram(ev, m_model->currentIndex(), maxLag, nugget, sill, range);
    LineParam curve;
    constexpr int kSteps = 100;
    for (int i = 0; i <= kSteps; ++i) {
        // Gives 101 points with both ends included: for maxLag 500, h runs 0, 5, 10 up to 500.
        // maxLag is a double, so the division does not truncate.
        const double h = maxLag * i / kSteps;
        curve.AddPoint(h, zr::gridding::VariogramValue(model, h));
    }
    series.push_back(std::move(curve));
    // The extent is taken once both series are in, so that it covers the model curve as well as
    // the measured points.
    m_chart->SetDataExtentFromSeries();
    m_chart->InvalidatePicture();
}

bool CDlgGridingOptions::OnOK()
{
    // All edits go to a copy, so a refusal at any check leaves the caller's record as it was.
    GridingParam p = m_param;
    p.nSectors = m_sectors->value();
    p.nMaxPerSector = m_perSector->value();
    p.nMaxPoints = m_maxPoints->value();
    p.nMinPoints = m_minPoints->value();
    // Returns false so that each failed check can warn, focus its field and leave OnOK in one
    // statement.
    auto refuse = [this](QWidget* field, const QString& text) {
        zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), this);
        field->setFocus();
        return false;
    };
    if (p.nMinPoints > p.nMaxPoints)
        return refuse(m_minPoints, Lang("The minimum number of points must not exceed the maximum.",
                                        "最少点数不能大于最大点数。"));
    if (!ReadNumber(m_power, 0.0, 50.0, p.dPower))
        return refuse(m_power, Lang("The power must be a number from 0 to 50.", "幂次必须是 0 到 50 之间的数。"));
    // 1e300 merely stands in for "no upper limit", as ReadNumber needs one.
    if (!ReadNumber(m_smoothing, 0.0, 1e300, p.dSmoothing))
        return refuse(m_smoothing, Lang("The smoothing must be a number not below 0.", "平滑因子必须是不小于 0 的数。"));
    p.nVariogramModel = m_model->currentIndex();
    if (!ReadOptional(m_nugget, 0.0, false, p.dNugget))
        return refuse(m_nugget, Lang("The nugget must be empty or a number not below 0.", "块金值必须为空或不小于 0 的数。"));
    if (!ReadOptional(m_sill, 0.0, true, p.dSill))
        return refuse(m_sill, Lang("The sill must be empty or a positive number.", "基台值必须为空或正数。"));
    if (!ReadOptional(m_range, 0.0, true, p.dRange))
        return refuse(m_range, Lang("The range must be empty or a positive number.", "变程必须为空或正数。"));
    // Compared only when both are typed, since a null means the value is still to be fitted.
    // Nugget 5 with sill 3 is refused; equal values pass.
    if (p.dNugget != kSystemNull && p.dSill != kSystemNull && p.dNugget > p.dSill)
        return refuse(m_nugget, Lang("The nugget must not exceed the sill (the sill includes it).",
                                     "块金值不能大于基台值（基台值包含块金值）。"));
    zr::gridding::GridError error;
    // The library's own check runs last, on the complete copy. The focus goes to the maximum
    // points field whatever the error is about.
    if (!zr::gridding::CheckParam(p, &error))
        return refuse(m_maxPoints, zr::IsEnglish() ? error.english : error.chinese);
    m_param = p;
    // Closes through done() because accept() is overridden to call OnOK, which would start the
    // checks again.
    done(QDialog::Accepted);
    return true;
}

// Routes the OK button through the checks; the base accept() would close the dialog without
// storing the fields.
void CDlgGridingOptions::accept()
{
    OnOK();
}

namespace zr::griddlg {

void InstallGridingOptionsEditor()
{
    // The outcome of Run is not passed on: after a cancel the caller simply finds `param`
    // unchanged.
    SetGridingAdvanceEditor([](GridingParam& param) {
        CDlgGridingOptions dlg(param);
        zr::ZrModalDialog::Run(dlg);
    });
}

} // namespace zr::griddlg
