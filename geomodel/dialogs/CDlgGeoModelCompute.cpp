/*
 * Edits the compute settings and runs the computation inside the OK step. TryAccept first builds a
 * separate settings value from the five edits and tests its limits, then puts it into the model,
 * where Compute finds it. If Compute fails, the saved settings go back and the dialog stays open.
 * Index 0 to 4 means the same setting in m_names, m_edits and the checks, so the order must be
 * changed in all of them together.
 */
#include "geomodel/dialogs/CDlgGeoModelCompute.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr::geomodel {

// The compute grid's cells are bytes in memory and in the model file: more
// than this many is a typing slip, not a model.
inline constexpr double kGmMaxComputeCells = 2.0e8;

CDlgGeoModelCompute::CDlgGeoModelCompute(strata::ZrGeoModelBase& model, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model)
{
    setWindowTitle(GmText("Implicit Interpolation Calculation", "隐式插值计算"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    const strata::GeoComputeSettings& s = model.ComputeSettings();
    m_names[0] = GmText("Cells in X", "X方向单元数");
    m_names[1] = GmText("Cells in Y", "Y方向单元数");
    m_names[2] = GmText("Cells in Z", "Z方向单元数");
    m_names[3] = GmText("Range", "变程");
    m_names[4] = GmText("Nugget", "块金");
    const QString values[5] = {QString::number(s.nx), QString::number(s.ny), QString::number(s.nz),
                               GmNumber(s.range), GmNumber(s.nuggetRatio)};
    for (int i = 0; i < 5; ++i) {
        m_edits[i] = new QLineEdit(values[i], this);
        m_edits[i]->setObjectName(QStringLiteral("compute%1").arg(i));
        auto* l = new QLabel(m_names[i] + QLatin1Char(':'), this);
        l->setBuddy(m_edits[i]);
        form->addRow(l, m_edits[i]);
    }
    form->addRow(new QLabel(GmText("Range 0: the diagonal of the model box. Nugget: a fraction of the sill.",
                                   "变程为0：取模型范围的对角线。块金：基台值的比例。"),
                            this));
    // One fault stratum with its flag set is enough to show the note. This is worked out once,
    // when the dialog is built.
    const bool finite = std::any_of(model.Strata().begin(), model.Strata().end(), [](const strata::StrataParam& p) {
        return p.kind == strata::kStrataKindFault && p.flag;
    });
    m_finiteNote = new QLabel(GmText("Finite faults are computed as infinite faults inside the model box.",
                                     "有限断层在模型范围内按无限断层计算。"),
                              this);
    m_finiteNote->setWordWrap(true);
    m_finiteNote->setVisible(finite);
    outer->addWidget(m_finiteNote);
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Compute the model", "计算模型"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelCompute::~CDlgGeoModelCompute() = default;

bool CDlgGeoModelCompute::TryAccept()
{
    ClearCheckSet();
    for (int i = 0; i < 3; ++i)
        AddCheckEditBox(m_edits[i], kPositiveInteger, true, m_names[i]);
    AddCheckEditBox(m_edits[3], kReal, true, m_names[3]);
    AddCheckEditBox(m_edits[4], kReal, true, m_names[4]);
    if (!CheckControlSet())
        return false;
    strata::GeoComputeSettings s;
    bool ok[3] = {};
    s.nx = m_edits[0]->text().trimmed().toInt(&ok[0]);
    s.ny = m_edits[1]->text().trimmed().toInt(&ok[1]);
    s.nz = m_edits[2]->text().trimmed().toInt(&ok[2]);
    // The fallback of -1 lies outside the allowed range of both values, so text that gives no
    // number is refused by the tests below instead of being computed with.
    s.range = GmParseNumber(m_edits[3]->text()).value_or(-1);
    s.nuggetRatio = GmParseNumber(m_edits[4]->text()).value_or(-1);
    // The product is formed in double, because 2000 x 2000 x 1000 = 4e9 would overflow a 32-bit
    // int. 1000 x 1000 x 200 = 2e8 just passes. A count too large for toInt clears its ok flag and
    // gets the same message.
    if (!ok[0] || !ok[1] || !ok[2] || double(s.nx) * s.ny * s.nz > kGmMaxComputeCells) {
        ZrMessageBox::Warning(GmText("The compute grid may hold at most %1 cells.", "计算网格最多%1个单元。")
                                  .arg(QString::number(kGmMaxComputeCells, 'g', 3)),
                              windowTitle(), this);
        m_edits[0]->setFocus();
        return false;
    }
    if (s.range < 0) {
        ZrMessageBox::Warning(GmText("\"%1\" must not be negative.", "“%1”不能为负。").arg(m_names[3]), windowTitle(),
                              this);
        m_edits[3]->setFocus();
        return false;
    }
    // A nugget of zero leaves the system singular at repeated points; one as
    // large as the sill leaves no field.
    if (!(s.nuggetRatio > 0) || !(s.nuggetRatio < 1)) {
        ZrMessageBox::Warning(GmText("\"%1\" must lie between 0 and 1 (both excluded).", "“%1”必须介于0与1之间（不含）。")
                                  .arg(m_names[4]),
                              windowTitle(), this);
        m_edits[4]->setFocus();
        return false;
    }

    // A copy, not a reference: the next line overwrites the model's settings and the old ones are
    // needed if the run fails.
    const strata::GeoComputeSettings before = m_model.ComputeSettings();
    m_model.ComputeSettings() = s;
    QString error;
    bool computed = false;
    {
        // The inner block ends the life of the progress object before a message box can open.
        model::ScopedGlobalProgress progress(500);
        model::SetGlobalProgressTitle(windowTitle());
        // Passes each step on to the global progress and hands its answer back to Compute, which
        // is how a cancel reaches the running computation.
        computed = m_model.Compute(&error, [](std::int64_t step, std::int64_t total) {
            return model::StepGlobalProgress(step, total);
        });
    }
    if (!computed) {
        // Refused or cancelled: the model keeps its settings and its result.
        m_model.ComputeSettings() = before;
        // An empty error means there is nothing to report, as after a cancel, so the dialog just
        // stays open.
        if (!error.isEmpty())
            ZrMessageBox::Warning(error, windowTitle(), this);
        return false;
    }
    accept();
    return true;
}

} // namespace zr::geomodel
