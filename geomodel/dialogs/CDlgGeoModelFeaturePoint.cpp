/*
 * Adds and edits feature lines in a layer's strataData, where a point is found by stratum name,
 * line index and point index. The three dialogs work on their own copy of the coordinates and
 * publish it through m_shown as the fields change. The layer is written only in TryAccept, after
 * the stratum and the typed numbers have been read, and DataChanged() follows a change. The
 * editing dialogs keep indices rather than pointers, so they look their target up again before
 * writing.
 */
#include "geomodel/dialogs/CDlgGeoModelFeaturePoint.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace zr::geomodel {

namespace {

QString GmStratumName() { return GmText("Stratum", "地层"); }

// Adds the labelled stratum combo shared by the three dialogs, with `select` as the stratum to
// choose at the start.
QComboBox* GmAddStratumRow(QWidget* dialog, QFormLayout* form, const strata::ZrGeoModelBase& model,
                           const QString& select)
{
    auto* combo = new QComboBox(dialog);
    combo->setObjectName(QStringLiteral("stratum"));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FillStrataCombo(combo, model, select);
    auto* label = new QLabel(GmStratumName() + GmText(":", "："), dialog);
    label->setBuddy(combo);
    form->addRow(label, combo);
    return combo;
}

// Adds a labelled number field; the object name lets the field be found among the dialog's
// children.
QLineEdit* GmAddNumberRow(QWidget* dialog, QFormLayout* form, const QString& name, const QString& objectName,
                          double value)
{
    auto* edit = new QLineEdit(GmNumber(value), dialog);
    edit->setObjectName(objectName);
    auto* label = new QLabel(name + GmText(":", "："), dialog);
    label->setBuddy(edit);
    form->addRow(label, edit);
    return edit;
}

// Counts letters up from X, so 0, 1 and 2 give X, Y and Z; the axis must stay in that range.
QString GmAxisName(int axis) { return QString(QLatin1Char(char('X' + axis))); }

} // namespace

namespace {

// Finds a line without adding a stratum entry to the map. The result is null for an unknown
// stratum or a line index out of range, and points into the layer, so it must not be kept across
// changes to the stratum's lines. A line without points is still returned, which leaves the
// emptiness test to the callers.
const std::vector<strata::Point3d>* GmFeatureLine(const strata::C2DGMLayer& layer, const QString& stratum, int line)
{
    const auto it = layer.strataData.find(stratum);
    // The end() test has to come first, as it->second may not be read for a stratum that was not
    // found.
    if (it == layer.strataData.end() || line < 0 || std::size_t(line) >= it->second.featureLines.size())
        return nullptr;
    return &it->second.featureLines[std::size_t(line)];
}

} // namespace

bool GmHasFeaturePoint(const strata::C2DGMLayer& layer, const QString& stratum, int line, int index)
{
    const std::vector<strata::Point3d>* points = GmFeatureLine(layer, stratum, line);
    return points && index >= 0 && std::size_t(index) < points->size();
}

// A line that exists but holds no points counts as absent, so the line dialog does not open or
// write on it.
bool GmHasFeatureLine(const strata::C2DGMLayer& layer, const QString& stratum, int line)
{
    const std::vector<strata::Point3d>* points = GmFeatureLine(layer, stratum, line);
    return points && !points->empty();
}

// ---- add ------------------------------------------------------------------------

CDlgGeoModelAddFeaturePoint::CDlgGeoModelAddFeaturePoint(strata::C2DGMLayer& layer,
                                                         const std::vector<strata::Point3d>& points, bool single,
                                                         bool goOn, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_points(points), m_single(single && !points.empty())
{
    // The points are adjusted once, up front, so the preview, the fields and the stored line all
    // start from the same values.
    for (strata::Point3d& p : m_points)
        p = {GmClicked(p.x), GmClicked(p.y), GmClicked(GmStartZ(layer, p.z))};
    // m_single is true only when a point was given, so front() is valid wherever m_single is
    // tested. With three clicked points and `single` set, the first is kept and two are dropped.
    if (m_single)
        m_points.resize(1);
    setWindowTitle(m_single ? GmText("Add Feature Point", "添加特征点") : GmText("Add Formation Boundary", "添加地层界线"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_stratum = GmAddStratumRow(this, form, layer.Model(), GmLastAddedStratum());
    // When the stratum added to last is not selected, the first entry is taken, so the combo is
    // without a choice only if it is empty.
    if (m_stratum->currentIndex() < 0 && m_stratum->count() > 0)
        m_stratum->setCurrentIndex(0);
    if (m_single) {
        const strata::Point3d& p = m_points.front();
        form->addRow(new QLabel(QStringLiteral("X:"), this), new QLabel(GmNumber(p.x), this));
        form->addRow(new QLabel(QStringLiteral("Y:"), this), new QLabel(GmNumber(p.y), this));
        m_z = GmAddNumberRow(this, form, QStringLiteral("Z"), QStringLiteral("z"), p.z);
        m_goOn = new QCheckBox(GmText("Go on adding", "继续添加"), this);
        m_goOn->setObjectName(QStringLiteral("goOn"));
        m_goOn->setChecked(goOn);
        form->addRow(m_goOn);
        // Z is the one coordinate that can be typed here; a boundary has no editable coordinates,
        // so the publish() at the end of the constructor is enough for it.
        connect(m_z, &QLineEdit::textChanged, this, [this] { publish(); });
    } else {
        form->addRow(new QLabel(GmText("Points:", "点数："), this),
                     new QLabel(QString::number(m_points.size()), this));
    }
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(
        this, m_single ? GmText("Add the point", "添加该点") : GmText("Add the boundary", "添加该界线"),
        [this] { TryAccept(); }));
    setMinimumWidth(300);
    publish();
}

// A boundary has no check box, so m_goOn is null and the answer is false.
bool CDlgGeoModelAddFeaturePoint::GoOn() const { return m_goOn && m_goOn->isChecked(); }

// Shows a single point as the current feature and a boundary as a list of points. Z text that does
// not parse leaves the starting z in place, so the point stays shown while the user types.
void CDlgGeoModelAddFeaturePoint::publish()
{
    strata::GMDialogEditPoints shown;
    if (m_single) {
        shown.showCurFeature = true;
        shown.curFeature = m_points.front();
        if (const std::optional<double> z = GmParseNumber(m_z->text()))
            shown.curFeature.z = *z;
    } else {
        shown.features = m_points;
    }
    m_shown.Publish(shown);
}

bool CDlgGeoModelAddFeaturePoint::TryAccept()
{
    // Without points there is no line to store: the dialog stays open and the layer is left alone.
    if (m_points.empty())
        return false;
    strata::ZrGeoModelBase& model = m_layer.Model();
    const std::optional<QString> stratum = GmReadStratum(*this, m_stratum, model, GmStratumName());
    if (!stratum)
        return false;
    std::vector<strata::Point3d> line = m_points;
    if (m_single) {
        // Only z is checked against the model's box (axis 2); x and y are taken as clicked.
        const auto z = GmReadNumbers(*this, {{m_z, QStringLiteral("Z"), GmBoxRange(model, 2), std::nullopt}});
        if (!z)
            return false;
        line.front().z = z->front();
    }
    // operator[] makes the stratum's entry when it has none yet. The points become a new line at
    // the end, so a single point is stored as a line of one point and is not joined to an existing
    // line.
    m_layer.strataData[*stratum].featureLines.push_back(std::move(line));
    m_layer.DataChanged();
    // Set only after the line is stored, so a cancelled or refused dialog leaves the next one's
    // starting stratum as it was.
    GmLastAddedStratum() = *stratum;
    accept();
    return true;
}

// ---- edit one point ------------------------------------------------------------------

CDlgGeoModelEditFeaturePoint::CDlgGeoModelEditFeaturePoint(strata::C2DGMLayer& layer, const QString& stratum,
                                                           int line, int index, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_stratumName(stratum), m_line(line), m_index(index)
{
    // The check keeps at() and both indices within bounds; if the point is not there, m_point
    // keeps its initial value.
    if (GmHasFeaturePoint(layer, stratum, line, index))
        m_point = layer.strataData.at(stratum).featureLines[std::size_t(line)][std::size_t(index)];
    setWindowTitle(GmText("Edit Feature Point", "编辑特征点"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_stratum = GmAddStratumRow(this, form, layer.Model(), stratum);
    const double values[3] = {m_point.x, m_point.y, m_point.z};
    for (int axis = 0; axis < 3; ++axis) {
        m_edits[axis] = GmAddNumberRow(this, form, GmAxisName(axis), GmAxisName(axis).toLower(), values[axis]);
        connect(m_edits[axis], &QLineEdit::textChanged, this, [this] { publish(); });
    }
    outer->addWidget(
        zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the point", "保存该点"), [this] { TryAccept(); }));
    setMinimumWidth(300);
    publish();
}

// Takes each axis on its own: for a point (10, 20, 5) with 15 typed for X and unreadable text for
// Y, (15, 20, 5) is shown.
void CDlgGeoModelEditFeaturePoint::publish()
{
    strata::GMDialogEditPoints shown;
    shown.showCurFeature = true;
    shown.curFeature = m_point;
    double* coords[3] = {&shown.curFeature.x, &shown.curFeature.y, &shown.curFeature.z};
    for (int axis = 0; axis < 3; ++axis)
        if (const std::optional<double> v = GmParseNumber(m_edits[axis]->text()))
            *coords[axis] = *v;
    m_shown.Publish(shown);
}

bool CDlgGeoModelEditFeaturePoint::TryAccept()
{
    // The layer may have changed since the dialog opened. If the point is gone the dialog closes
    // as cancelled, before operator[] and the indices below are used.
    if (!GmHasFeaturePoint(m_layer, m_stratumName, m_line, m_index)) {
        reject();
        return false;
    }
    strata::ZrGeoModelBase& model = m_layer.Model();
    const std::optional<QString> stratum = GmReadStratum(*this, m_stratum, model, GmStratumName());
    if (!stratum)
        return false;
    const double shown[3] = {m_point.x, m_point.y, m_point.z};
    std::vector<GmNumberField> fields;
    // Fields are pushed in axis order, which is why v[0], v[1] and v[2] are x, y and z below.
    for (int axis = 0; axis < 3; ++axis)
        fields.push_back({m_edits[axis], GmAxisName(axis), GmBoxRange(model, axis), shown[axis]});
    const auto v = GmReadNumbers(*this, fields);
    if (!v)
        return false;
    const strata::Point3d p{(*v)[0], (*v)[1], (*v)[2]};
    auto& lines = m_layer.strataData[m_stratumName].featureLines;
    if (*stratum == m_stratumName) {
        strata::Point3d& stored = lines[std::size_t(m_line)][std::size_t(m_index)];
        // Compared with the value now in the layer and before it is overwritten; OK on an unedited
        // point then leaves DataChanged() uncalled.
        m_changed = !(stored == p);
        stored = p;
    } else {
        // Moves the point to another stratum. Taking index 1 from a line of three leaves a line of
        // two; taking the only point removes the line, and later lines of that stratum move down
        // by one index.
        auto& line = lines[std::size_t(m_line)];
        line.erase(line.begin() + m_index);
        if (line.empty())
            lines.erase(lines.begin() + m_line);
        // The old stratum is finished with before this lookup, which may insert an entry for the
        // new one. The old stratum's own entry stays, even with no lines left.
        m_layer.strataData[*stratum].featureLines.push_back({p});
        m_changed = true;
    }
    if (m_changed)
        m_layer.DataChanged();
    accept();
    return true;
}

// ---- edit a line ------------------------------------------------------------------

CDlgGeoModelEditFeatureLine::CDlgGeoModelEditFeatureLine(strata::C2DGMLayer& layer, const QString& stratum, int line,
                                                         int index, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_stratumName(stratum), m_line(line)
{
    setWindowTitle(GmText("Edit Feature Line", "编辑特征线"));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_stratum = GmAddStratumRow(this, form, layer.Model(), stratum);
    m_table = new GmPointTable({GmPointColumn::X, GmPointColumn::Y, GmPointColumn::Z}, layer.Model(), this);
    std::vector<GmPointRow> rows;
    // If the line is missing or empty the table starts without rows, and TryAccept rejects unless
    // the line has appeared by then.
    if (GmHasFeatureLine(layer, stratum, line)) {
        const auto& points = layer.strataData.at(stratum).featureLines[std::size_t(line)];
        rows.reserve(points.size());
        // Rows carry six numbers; the table shows only X, Y and Z, so the other three are zero.
        for (std::size_t i = 0; i < points.size(); ++i)
            rows.push_back({line, int(i), {points[i].x, points[i].y, points[i].z, 0, 0, 0}});
    }
    m_table->SetRows(std::move(rows));
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("points"));
    GmSetUpPointView(m_view, m_table);
    outer->addWidget(m_view);
    outer->addWidget(
        zrtool::MakeToolButtonsRunningOk(this, GmText("Keep the line", "保存该线"), [this] { TryAccept(); }));
    // An index outside the table leaves the view without a chosen start row rather than failing.
    if (index >= 0 && index < m_table->rowCount()) {
        const QModelIndex start = m_table->index(index, 0);
        m_view->setCurrentIndex(start);
        m_view->scrollTo(start, QAbstractItemView::PositionAtTop);
    }
    // Connected after the start row is set, so that selection does not publish; the call at the
    // end of the constructor publishes once with everything in place. The view must have its model
    // by now, since setting a model replaces the selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { publish(); });
    connect(m_table, &QAbstractItemModel::dataChanged, this, [this] { publish(); });
    resize(420, 340);
    publish();
}

// Publishes all rows as the line, and the current row again as the highlighted point. Without a
// current row the index is -1 and nothing is highlighted.
void CDlgGeoModelEditFeatureLine::publish()
{
    strata::GMDialogEditPoints shown;
    shown.features.reserve(m_table->Rows().size());
    for (const GmPointRow& r : m_table->Rows())
        shown.features.push_back({r.p.x, r.p.y, r.p.z});
    const int current = m_view->currentIndex().row();
    if (current >= 0 && std::size_t(current) < shown.features.size()) {
        shown.showCurFeature = true;
        shown.curFeature = shown.features[std::size_t(current)];
    }
    m_shown.Publish(shown);
}

bool CDlgGeoModelEditFeatureLine::TryAccept()
{
    // Looked up again because the stored index may no longer name a line with points; the erase
    // and the indexing below depend on it.
    if (!GmHasFeatureLine(m_layer, m_stratumName, m_line)) {
        reject();
        return false;
    }
    const std::optional<QString> stratum = GmReadStratum(*this, m_stratum, m_layer.Model(), GmStratumName());
    if (!stratum)
        return false;
    std::vector<strata::Point3d> points;
    points.reserve(m_table->Rows().size());
    for (const GmPointRow& r : m_table->Rows())
        points.push_back({r.p.x, r.p.y, r.p.z});
    auto& lines = m_layer.strataData[m_stratumName].featureLines;
    if (*stratum == m_stratumName) {
        auto& line = lines[std::size_t(m_line)];
        // Must come before the move, which leaves `points` without its values.
        m_changed = line != points;
        line = std::move(points);
    } else {
        // The line moves as a whole: it is erased here, shifting later lines down by one index,
        // and its edited points go to the end of the other stratum's lines.
        lines.erase(lines.begin() + m_line);
        m_layer.strataData[*stratum].featureLines.push_back(std::move(points));
        m_changed = true;
    }
    if (m_changed)
        m_layer.DataChanged();
    accept();
    return true;
}

} // namespace zr::geomodel
