/*
 * Builds a check grid from the model's fault offset matrix and writes the ticks back on OK. The
 * constructor takes rows from the fault entries of Strata() and columns from Series(); TryAccept
 * reads the cells into a new matrix and compares it with the stored one. Cells are tied to matrix
 * entries by position alone, so the model's faults and series must keep their order while the
 * dialog is open.
 */
#include "geomodel/dialogs/CDlgGeoModelFaultRelation.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vector>

namespace zr::geomodel {

CDlgGeoModelFaultRelation::CDlgGeoModelFaultRelation(strata::ZrGeoModelBase& model, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model)
{
    setWindowTitle(GmText("Fault Cutting Relation", "断层切割关系"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(GmText("Tick the series each fault offsets.", "勾选每条断层所切割的地层序列。"), this));
    // Rows count faults only, not strata: with strata A, F1, B, F2 the rows are F1 = 0 and F2 = 1.
    QStringList faults;
    for (const strata::StrataParam& p : model.Strata())
        if (p.kind == strata::kStrataKindFault)
            faults << p.name;
    QStringList series;
    for (const strata::GMSeries& s : model.Series())
        series << s.name;
    m_grid = new QTableWidget(int(faults.size()), int(series.size()), this);
    m_grid->setObjectName(QStringLiteral("relations"));
    m_grid->setVerticalHeaderLabels(faults);
    m_grid->setHorizontalHeaderLabels(series);
    const auto& offsets = model.FaultOffsets();
    for (int f = 0; f < faults.size(); ++f) {
        for (int s = 0; s < series.size(); ++s) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // The stored matrix may be smaller than the grid, so both bounds are tested before the
            // entry is read; a lacking entry shows as unticked.
            const bool on = size_t(f) < offsets.size() && size_t(s) < offsets[size_t(f)].size() &&
                            offsets[size_t(f)][size_t(s)];
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(f, s, item);
        }
    }
    outer->addWidget(m_grid);
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the relations", "保存切割关系"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelFaultRelation::~CDlgGeoModelFaultRelation() = default;

void CDlgGeoModelFaultRelation::SetOffsets(int fault, int series, bool offsets)
{
    // item() gives null outside the grid, so a fault or series out of range is ignored.
    if (QTableWidgetItem* item = m_grid->item(fault, series))
        item->setCheckState(offsets ? Qt::Checked : Qt::Unchecked);
}

bool CDlgGeoModelFaultRelation::TryAccept()
{
    std::vector<std::vector<bool>> offsets(size_t(m_grid->rowCount()),
                                           std::vector<bool>(size_t(m_grid->columnCount()), false));
    // The constructor put an item in every cell, so item() is not null here.
    for (int f = 0; f < m_grid->rowCount(); ++f)
        for (int s = 0; s < m_grid->columnCount(); ++s)
            offsets[size_t(f)][size_t(s)] = m_grid->item(f, s)->checkState() == Qt::Checked;
    // A stored matrix of other dimensions counts as "nothing offset" where it lacks entries.
    std::vector<std::vector<bool>> old = offsets;
    // Brings the stored matrix to the grid's shape so the comparison sees ticks, not dimensions.
    for (size_t f = 0; f < old.size(); ++f)
        for (size_t s = 0; s < old[f].size(); ++s)
            old[f][s] = f < m_model.FaultOffsets().size() && s < m_model.FaultOffsets()[f].size() &&
                        m_model.FaultOffsets()[f][s];
    m_changed = old != offsets;
    // A matrix of another shape is replaced even when no tick differs: an empty stored matrix and
    // an unticked 2 by 3 grid store 2 by 3 false values, with m_changed false and no
    // InputsChanged().
    if (m_changed || m_model.FaultOffsets() != offsets)
        m_model.FaultOffsets() = std::move(offsets);
    if (m_changed)
        m_model.InputsChanged();
    accept();
    return true;
}

} // namespace zr::geomodel
