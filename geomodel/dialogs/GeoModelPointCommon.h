#pragma once
// Pieces the point dialogs share: how a typed number is checked against its
// range (the message names the field), the stratum choice refused when it is
// not in the column, the elevation a plan point takes off the topography, the
// stratum last added to, the points an open dialog shows on the view, and the
// table of points the line and stratum dialogs edit.
#include "libs/strata/CCallBackFunc.h"
#include "libs/strata/GeoModelTypes.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

class CZoralDialogEx;
class QComboBox;
class QLineEdit;
class QTableView;
class QWidget;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

inline constexpr double kGmNoLimit = std::numeric_limits<double>::infinity();

// What a typed number may be: from `low` to `high` (`highOpen`: below
// `high`); infinite limits do not limit. `degrees` words the message in
// degrees.
struct GmRange {
    double low = -kGmNoLimit;
    double high = kGmNoLimit;
    bool highOpen = false;
    bool degrees = false;
};
inline constexpr GmRange kGmDipDirectionRange{0, 360, true, true};
inline constexpr GmRange kGmDipRange{0, 90, false, true};
// The model box along an axis (0 x, 1 y, 2 z); no limit where the box is
// not set along it.
GmRange GmBoxRange(const strata::ZrGeoModelBase& model, int axis);
// The message for `value` outside `range` (naming the field), or nothing.
std::optional<QString> GmRangeProblem(const QString& name, double value, const GmRange& range);

// A typed number of a dialog. A value left as it was shown (`shown`) is not
// held to the range: data measured before the box changed stays editable.
struct GmNumberField {
    QLineEdit* edit = nullptr;
    QString name;
    GmRange range;
    std::optional<double> shown;
};
// Reads every field: each must be a number (the dialog's checks name the
// field) inside its range. Nothing when one fails: the user was told which,
// and that field has the focus.
std::optional<std::vector<double>> GmReadNumbers(CZoralDialogEx& dialog, const std::vector<GmNumberField>& fields);

// The chosen stratum when it is one of the model's column; otherwise the
// user is told and the combo gets the focus.
std::optional<QString> GmReadStratum(CZoralDialogEx& dialog, QComboBox* combo, const strata::ZrGeoModelBase& model,
                                     const QString& fieldName);

// The height a point clicked on `layer` starts at: on a plan off the
// topography (kGeoNullZ) the plan's elevation, else the clicked one.
double GmStartZ(const strata::C2DGMLayer& layer, double z);
// A value that came from a click, to the centimetre (or hundredth of a
// degree): a pixel spans far more, and the dialog shows what is stored.
double GmClicked(double value);

// The stratum the last point, dip or boundary was added to, so the next
// add dialog starts on it.
QString& GmLastAddedStratum();

// The points an open dialog edits, shown by the registered 2-D view. The
// dialog publishes them whenever they change; they are emptied (and the
// view repainted) when the holder goes, whichever way the dialog ended.
class GmEditPointsShown {
public:
    GmEditPointsShown() = default;
    ~GmEditPointsShown();
    GmEditPointsShown(const GmEditPointsShown&) = delete;
    GmEditPointsShown& operator=(const GmEditPointsShown&) = delete;
    void Publish(const strata::GMDialogEditPoints& points);
};

// One row of a point table: where the point came from (line and index in
// the line, -1 when not shown) and its values (feature tables use x, y, z).
struct GmPointRow {
    int line = -1;
    int point = -1;
    strata::GMPoint5d p;
};

enum class GmPointColumn { Line, Point, X, Y, Z, DipDirection, Dip, Overturned };

// The points of a line or of a stratum as an editable table. A typed cell
// is taken only when it is a number in its range; otherwise the user is
// told (naming the row and column) and the cell keeps its value, so the rows
// always hold numbers. Line and point numbers are shown from 1.
class GmPointTable : public QAbstractTableModel {
    Q_OBJECT
public:
    GmPointTable(std::vector<GmPointColumn> columns, const strata::ZrGeoModelBase& model, QWidget* messageParent);

    void SetRows(std::vector<GmPointRow> rows);
    const std::vector<GmPointRow>& Rows() const { return m_rows; }
    // Takes the rows (sorted, unique, in range) out of the table and gives
    // them back in table order.
    std::vector<GmPointRow> TakeRows(const std::vector<int>& rows);
    const std::vector<GmPointColumn>& Columns() const { return m_columns; }
    QString ColumnTitle(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<GmPointColumn> m_columns;
    std::vector<GmPointRow> m_rows;
    GmRange m_box[3];
    QWidget* m_messageParent;
};

// Shows `table` in `view`: rows as selectable units, one text line high
// (no measuring of the rows, so a stratum of 10^5 points opens at once),
// value columns sharing the width, the number and flag columns as wide as
// their titles.
void GmSetUpPointView(QTableView* view, GmPointTable* table);

} // namespace zr::geomodel
