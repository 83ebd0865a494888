/*
 * Lets the user edit, delete or move the points of one stratum in a table and writes the outcome
 * to the layer on acceptance. The constructor copies the layer's data into table rows; from then
 * on editing, deleting and moving work on that copy, with moved rows parked in m_moved under their
 * target stratum. Edits and changes of the current row call publish, which sends the remaining
 * points to the view. TryAccept is the one place here that writes to the layer: it checks every
 * target first, then stores the source stratum, appends the moved rows and reports the change.
 */
#include "geomodel/dialogs/CDlgGeoModelModifyStrataPoints.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace zr::geomodel {

namespace {

// Rows in table order into lines: consecutive rows of one source line stay
// together.
std::vector<std::vector<strata::Point3d>> GmRowsToLines(const std::vector<GmPointRow>& rows)
{
    std::vector<std::vector<strata::Point3d>> lines;
    // Feature rows count their lines from 0, so -2 matches none of them. The lines.empty() test
    // opens the first line in any case, so back() below has something to refer to.
    int line = -2;
    for (const GmPointRow& r : rows) {
        if (lines.empty() || r.line != line) {
            lines.emplace_back();
            line = r.line;
        }
        lines.back().push_back({r.p.x, r.p.y, r.p.z});
    }
    return lines;
}

} // namespace

CDlgGeoModelModifyStrataPoints::CDlgGeoModelModifyStrataPoints(strata::C2DGMLayer& layer, const QString& stratum,
                                                               Kind kind, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_stratumName(stratum), m_kind(kind)
{
    const bool features = kind == Kind::Features;
    setWindowTitle((features ? GmText("Modify Feature Points: %1", "修改特征点：%1")
                             : GmText("Modify Occurrences: %1", "修改产状：%1"))
                       .arg(stratum));
    std::vector<GmPointColumn> columns =
        features ? std::vector<GmPointColumn>{GmPointColumn::Line, GmPointColumn::Point, GmPointColumn::X,
                                              GmPointColumn::Y, GmPointColumn::Z}
                 : std::vector<GmPointColumn>{GmPointColumn::X,   GmPointColumn::Y,
                                              GmPointColumn::Z,   GmPointColumn::DipDirection,
                                              GmPointColumn::Dip, GmPointColumn::Overturned};
    m_table = new GmPointTable(std::move(columns), layer.Model(), this);
    std::vector<GmPointRow> rows;
    // Uses find so that opening the dialog adds no entry to the layer.
    if (const auto it = layer.strataData.find(stratum); it != layer.strataData.end()) {
        if (features) {
            const auto& lines = it->second.featureLines;
            for (std::size_t l = 0; l < lines.size(); ++l)
                for (std::size_t i = 0; i < lines[l].size(); ++i) {
                    const strata::Point3d& p = lines[l][i];
                    // The source line kept in each row later decides how rows are grouped back
                    // into lines. The last three values are filled with 0 because a feature point
                    // has a position only.
                    rows.push_back({int(l), int(i), {p.x, p.y, p.z, 0, 0, 0}});
                }
        } else {
            const auto& occ = it->second.occurrences;
            rows.reserve(occ.size());
            for (std::size_t i = 0; i < occ.size(); ++i)
                rows.push_back({-1, int(i), occ[i]});
        }
    }
    m_table->SetRows(std::move(rows));

    auto* outer = new QVBoxLayout(this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("points"));
    GmSetUpPointView(m_view, m_table);
    outer->addWidget(m_view);

    auto* row = new QHBoxLayout;
    m_delete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), GmText("Delete", "删除"), this);
    m_delete->setObjectName(QStringLiteral("delete"));
    m_delete->setToolTip(GmText("Delete the selected rows", "删除选中的行"));
    row->addWidget(m_delete);
    row->addStretch(1);
    auto* moveLabel = new QLabel(GmText("Move to:", "移至："), this);
    row->addWidget(moveLabel);
    m_target = new QComboBox(this);
    m_target->setObjectName(QStringLiteral("target"));
    m_target->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // No stratum is named for selection here. The loop below picks one while nothing is current,
    // and picks none if the edited stratum is the only item.
    FillStrataCombo(m_target, layer.Model(), QString());
    // The first other stratum is the likeliest target.
    for (int i = 0; i < m_target->count() && m_target->currentIndex() < 0; ++i)
        if (m_target->itemData(i).toString() != stratum)
            m_target->setCurrentIndex(i);
    moveLabel->setBuddy(m_target);
    row->addWidget(m_target);
    m_move = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), GmText("Move", "移动"), this);
    m_move->setObjectName(QStringLiteral("move"));
    m_move->setToolTip(GmText("Move the selected rows to the chosen stratum or fault", "将选中的行移至所选地层或断层"));
    row->addWidget(m_move);
    outer->addLayout(row);
    outer->addWidget(
        zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the changes", "保存修改"), [this] { TryAccept(); }));

    connect(m_delete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(m_move, &QPushButton::clicked, this, [this] { MoveSelected(); });
    // A view gets a new selection model when its model is set, so this connection has to follow
    // the view's set-up.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { publish(); });
    // Connected after SetRows, so filling the table does not count as an edit. Cell edits arrive
    // here; deleting and moving set m_edited themselves.
    connect(m_table, &QAbstractItemModel::dataChanged, this, [this] {
        m_edited = true;
        publish();
    });
    resize(features ? 460 : 560, 380);
    publish();
}

std::vector<int> CDlgGeoModelModifyStrataPoints::selectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection may list rows in the order they were picked: 5, 2, 3 becomes 2, 3, 5.
    // MoveSelected relies on table order to keep the rows of one source line next to each other.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void CDlgGeoModelModifyStrataPoints::DeleteSelected()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        ZrMessageBox::Info(GmText("Select the rows to delete first.", "请先选择要删除的行。"), windowTitle(), this);
        return;
    }
    m_table->TakeRows(rows);
    m_edited = true;
    publish();
}

bool CDlgGeoModelModifyStrataPoints::MoveSelected()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty()) {
        ZrMessageBox::Info(GmText("Select the rows to move first.", "请先选择要移动的行。"), windowTitle(), this);
        return false;
    }
    const std::optional<QString> target = GmReadStratum(*this, m_target, m_layer.Model(), GmText("Move to", "移至"));
    if (!target)
        return false;
    // The own stratum is refused because TryAccept rewrites the source list first and would then
    // append the moved rows to that same list.
    if (*target == m_stratumName) {
        ZrMessageBox::Info(GmText("The points already belong to \"%1\".", "这些点已属于“%1”。").arg(*target),
                           windowTitle(), this);
        m_target->setFocus();
        return false;
    }
    // Rows are taken after all checks have passed, so a refused move leaves the table as it was.
    // The m_moved entry is created just as late, which lets TryAccept read a non-empty m_moved as
    // a real move.
    std::vector<GmPointRow> moved = m_table->TakeRows(rows);
    auto& groups = m_moved[*target];
    if (m_kind == Kind::Features) {
        int line = -2;
        for (GmPointRow& r : moved) {
            if (line != r.line || groups.empty()) {
                groups.emplace_back();
                line = r.line;
            }
            groups.back().push_back(r);
        }
    } else {
        // Occurrences form no lines, so one move is one group; TryAccept appends its rows one by
        // one.
        groups.push_back(std::move(moved));
    }
    m_edited = true;
    publish();
    return true;
}

void CDlgGeoModelModifyStrataPoints::publish()
{
    strata::GMDialogEditPoints shown;
    const std::vector<GmPointRow>& rows = m_table->Rows();
    const int current = m_view->currentIndex().row();
    // The row is -1 when no cell is current. The checked index serves both the rows and the shown
    // points, which are filled one for one in the same order.
    const bool hasCurrent = current >= 0 && std::size_t(current) < rows.size();
    if (m_kind == Kind::Features) {
        shown.features.reserve(rows.size());
        for (const GmPointRow& r : rows)
            shown.features.push_back({r.p.x, r.p.y, r.p.z});
        if (hasCurrent) {
            shown.showCurFeature = true;
            shown.curFeature = shown.features[std::size_t(current)];
        }
    } else {
        shown.occurrences.reserve(rows.size());
        for (const GmPointRow& r : rows)
            shown.occurrences.push_back(r.p);
        if (hasCurrent) {
            shown.showCurOccurrence = true;
            shown.curOccurrence = rows[std::size_t(current)].p;
        }
    }
    m_shown.Publish(shown);
}

bool CDlgGeoModelModifyStrataPoints::TryAccept()
{
    // Without an edit the layer is not touched, not even to create an entry for the stratum.
    if (!m_edited) {
        m_changed = false;
        accept();
        return true;
    }
    // Every target was a stratum of the column when the rows moved; the
    // column cannot change while the dialog is up, checked again all the same.
    for (const auto& [target, groups] : m_moved) {
        if (!m_layer.Model().GetStrata(target)) {
            ZrMessageBox::Warning(
                GmText("\"%1\" is not a stratum or fault of the model's column.", "“%1”不是模型地层柱中的地层或断层。")
                    .arg(target),
                windowTitle(), this);
            return false;
        }
    }
    // All targets have been checked by now, so a refusal cannot leave the layer half changed.
    strata::GMStrataData& source = m_layer.strataData[m_stratumName];
    if (m_kind == Kind::Features) {
        auto lines = GmRowsToLines(m_table->Rows());
        // Cells changed and then set back to their old values compare equal, so such an edit does
        // not mark the layer as changed.
        m_changed = !m_moved.empty() || lines != source.featureLines;
        if (m_changed)
            source.featureLines = std::move(lines);
        for (const auto& [target, groups] : m_moved) {
            // Creates the target's entry if it has none. New lines go to the end, so the target's
            // existing lines keep their indices.
            auto& targetLines = m_layer.strataData[target].featureLines;
            for (const std::vector<GmPointRow>& g : groups)
                for (auto& l : GmRowsToLines(g))
                    targetLines.push_back(std::move(l));
        }
    } else {
        std::vector<strata::GMPoint5d> kept;
        kept.reserve(m_table->Rows().size());
        for (const GmPointRow& r : m_table->Rows())
            kept.push_back(r.p);
        m_changed = !m_moved.empty() || kept != source.occurrences;
        if (m_changed)
            source.occurrences = std::move(kept);
        for (const auto& [target, groups] : m_moved) {
            auto& list = m_layer.strataData[target].occurrences;
            for (const std::vector<GmPointRow>& g : groups)
                for (const GmPointRow& r : g)
                    list.push_back(r.p);
        }
    }
    // Called once, after source and targets are both stored, so that whoever reacts finds the
    // finished state.
    if (m_changed)
        m_layer.DataChanged();
    accept();
    return true;
}

} // namespace zr::geomodel
