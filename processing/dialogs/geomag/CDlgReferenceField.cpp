/*
 * Builds a form whose rows depend on the operation, checks what was typed and turns it back into
 * parameters. The constructor calls build(), which creates only the widgets the operation needs,
 * so a null member pointer means the operation has no such row; Params() and OnOK() rely on that.
 * OK runs accept(), then OnOK(), and closes only when the checks pass. The caller reads Params()
 * afterwards, since its number parsing reports no errors of its own.
 */
#include "processing/dialogs/geomag/CDlgReferenceField.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// The ids handed to the form rows, counting up from 1101 to 1112 for the scope; an entry inserted
// in the middle shifts the ids after it.
enum : int {
    kRfIdX = 1101,
    kRfIdY,
    kRfIdHeight,
    kRfIdReference,
    kRfIdDate,
    kRfIdTime,
    kRfIdLon,
    kRfIdLat,
    kRfIdField,
    kRfIdNormal,
    kRfIdOutput,
    kRfIdScope,
};

constexpr int kRfComboChars = 16;

// A combo of the numeric columns, with `none` first when given.
QComboBox* RfColumnCombo(QWidget* parent, ZrDataBase* db, const QString& none, const QString& current)
{
    auto* combo = new QComboBox(parent);
    combo->setMinimumContentsLength(kRfComboChars);
    // The `none` entry has to come first: RfColumnOf() and the enabling of the typed edits take
    // index 0 for it.
    if (!none.isEmpty())
        combo->addItem(none);
    // Without a database the combo holds at most its `none` entry, which the point calculation
    // uses for its hidden combos.
    if (db) {
        for (int c = 0; c < db->GetChannelCount(); ++c) {
            ChannelHead head;
            if (db->GetChannelHead(c, head) && head.dataStyle == ZR_STYLE_NUMERIC)
                combo->addItem(db->GetChannelName(c));
        }
    }
    // No proposed name selects `none`, or nothing (-1) where a column is required. A proposed name
    // that is not in the list gives -1 in both cases: a required column must then be chosen before
    // OK, while an optional one reads as none.
    const int at = current.isEmpty() ? (none.isEmpty() ? -1 : 0) : combo->findText(current);
    combo->setCurrentIndex(at);
    return combo;
}

// The column a combo names; empty for its `none` entry (index 0 when it has one).
QString RfColumnOf(const QComboBox* combo, bool hasNone)
{
    // `hasNone` must match how the combo was filled: true on a combo without the entry would read
    // its first real column as no column.
    if (!combo || combo->currentIndex() < 0 || (hasNone && combo->currentIndex() == 0))
        return {};
    return combo->currentText();
}

} // namespace

CDlgReferenceField::CDlgReferenceField(ZrDataBase* db, const ReferenceFieldParams& proposed, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_proposed(proposed)
{
    build(proposed);
}

void CDlgReferenceField::build(const ReferenceFieldParams& p)
{
    const FieldOperation op = p.operation;
    // Three layouts follow from the two flags: positions with height and date, a typed point with
    // height and date, or neither. DeltaT is the last kind, since it works on two field columns
    // already in the database.
    const bool positions = op == FieldOperation::Channel || op == FieldOperation::Correction
                           || op == FieldOperation::Height;
    const bool point = op == FieldOperation::Point;
    setWindowTitle(ReferenceFieldTitle(op, zr::IsEnglish()));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Takes the next free grid row, so rows an operation leaves out leave no gap.
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
    };

    const QString none = Lang("(none)", "（无）");
    if (positions) {
        m_x = RfColumnCombo(this, m_db, QString(), p.xColumn);
        m_y = RfColumnCombo(this, m_db, QString(), p.yColumn);
        addRow(Lang("X column", "X列"), m_x, kRfIdX,
               Lang("Easting (or longitude) in the coordinate system set for the columns",
                    "列所设坐标系中的横坐标（或经度）"));
        addRow(Lang("Y column", "Y列"), m_y, kRfIdY,
               Lang("Northing (or latitude) in the coordinate system set for the columns",
                    "列所设坐标系中的纵坐标（或纬度）"));
    }
    if (point) {
        m_lon = new QLineEdit(zr::FormatTrimmed(p.pointLon), this);
        m_lat = new QLineEdit(zr::FormatTrimmed(p.pointLat), this);
        addRow(Lang("Longitude (°)", "经度（°）"), m_lon, kRfIdLon,
               Lang("WGS84 longitude of the point, east positive", "点的WGS84经度，东经为正"));
        addRow(Lang("Latitude (°)", "纬度（°）"), m_lat, kRfIdLat,
               Lang("WGS84 latitude of the point, north positive", "点的WGS84纬度，北纬为正"));
    }
    if (positions || point) {
        auto* heightRow = new QWidget(this);
        auto* hb = new QHBoxLayout(heightRow);
        hb->setContentsMargins(0, 0, 0, 0);
        // For a point the combo gets no database and no proposed column, so it stays at index 0
        // and Params() returns an empty height column. It is hidden further down, leaving only the
        // typed height.
        m_heightColumn = RfColumnCombo(heightRow, point ? nullptr : m_db, Lang("(constant)", "（常数）"),
                                       point ? QString() : p.heightColumn);
        m_height = new QLineEdit(zr::FormatTrimmed(p.height), heightRow);
        m_height->setToolTip(Lang("Height above the ellipsoid in metres, for every sample",
                                  "所有点的椭球高（米）"));
        hb->addWidget(m_heightColumn, 1);
        hb->addWidget(m_height, 1);
        m_heightColumn->setVisible(!point);
        addRow(Lang("Height (m)", "高度（米）"), heightRow, kRfIdHeight,
               Lang("Height of the sensor above the ellipsoid: a column, or one value", "传感器椭球高：取自列或常数"));
        // Index 0 is the constant and -1 an empty selection; both leave the typed height in force.
        // With a column chosen, say index 3, the edit is disabled and OnOK() no longer checks it.
        connect(m_heightColumn, &QComboBox::currentIndexChanged, this,
                [this](int i) { m_height->setEnabled(i <= 0); });
        // The combo got its selection before the signal was connected, so the first state has to
        // be set by hand.
        m_height->setEnabled(point || m_heightColumn->currentIndex() <= 0);
    }
    if (op == FieldOperation::Height) {
        m_referenceHeight = new QLineEdit(zr::FormatTrimmed(p.referenceHeight), this);
        addRow(Lang("Reference height (m)", "基准高度（米）"), m_referenceHeight, kRfIdReference,
               Lang("The height the field is carried to along the normal field's vertical gradient",
                    "沿正常场垂直梯度改正到的高度"));
    }
    if (positions || point) {
        auto* dateRow = new QWidget(this);
        auto* db = new QHBoxLayout(dateRow);
        db->setContentsMargins(0, 0, 0, 0);
        // Same scheme as the height: index 0 means the typed date, and a point has only that
        // entry, hidden.
        m_date = RfColumnCombo(dateRow, point ? nullptr : m_db, Lang("(typed date)", "（输入日期）"),
                               point ? QString() : p.dateColumn);
        m_typedDate = new QDateEdit(QDate(p.year, p.month, p.day), dateRow);
        m_typedDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_typedDate->setCalendarPopup(true);
        m_typedDate->setToolTip(Lang("The survey date used for every sample", "所有点使用的测量日期"));
        db->addWidget(m_date, 1);
        db->addWidget(m_typedDate, 1);
        m_date->setVisible(!point);
        addRow(Lang("Date", "日期"), dateRow, kRfIdDate,
               Lang("The date of each sample from a column, or one typed survey date",
                    "每点日期取自日期列，或输入一个测量日期"));
        connect(m_date, &QComboBox::currentIndexChanged, this, [this](int i) { m_typedDate->setEnabled(i <= 0); });
        // Set by hand for the same reason as the height edit.
        m_typedDate->setEnabled(point || m_date->currentIndex() <= 0);
    }
    // A single combo is enough here, as no typed time stands in for the column; `none` is a valid
    // choice and OnOK() does not ask for one.
    if (positions) {
        m_time = RfColumnCombo(this, m_db, none, p.timeColumn);
        addRow(Lang("Time column", "时间列"), m_time, kRfIdTime,
               Lang("Time of day in hours; without one, midnight", "当日时间（小时）；无时间列时取零时"));
    }
    if (op == FieldOperation::Correction || op == FieldOperation::DeltaT || op == FieldOperation::Height) {
        m_field = RfColumnCombo(this, m_db, QString(), p.fieldColumn);
        addRow(Lang("Total field T", "总场T列"), m_field, kRfIdField,
               Lang("The measured total field, nT", "实测总场（nT）"));
    }
    if (op == FieldOperation::DeltaT) {
        m_normal = RfColumnCombo(this, m_db, QString(), p.normalColumn);
        addRow(Lang("Normal field F", "正常场F列"), m_normal, kRfIdNormal,
               Lang("The reference field computed by IGRF, nT", "IGRF计算的正常场（nT）"));
    }
    if (point) {
        auto* calc = new QPushButton(Lang("Calculate", "计算"), this);
        calc->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        calc->setToolTip(Lang("Show the field at the point and date", "显示该点该日期的磁场"));
        connect(calc, &QPushButton::clicked, this, [this] { OnCalculate(); });
        m_values = new QLabel(this);
        m_values->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Keeps room for six lines of text, so the form has space for the values before the first
        // calculation.
        m_values->setMinimumHeight(fontMetrics().lineSpacing() * 6);
        grid->addWidget(calc, row, 0, Qt::AlignTop);
        // The button and the values share one grid row, so the row advances only after the second
        // of them.
        grid->addWidget(m_values, row++, 1);
    }
    m_output = new QLineEdit(p.output, this);
    const QString outputTip = op == FieldOperation::Channel || point
                                  ? Lang("Column receiving the total field F of the reference field; empty: none",
                                         "存放参考场总强度F的列；为空则不写")
                              : op == FieldOperation::Height
                                  ? Lang("Column receiving the field carried to the reference height",
                                         "存放改正到基准高度的磁场的列")
                                  : Lang("Column receiving T - F", "存放T-F的列");
    addRow(Lang("Output column", "输出列"), m_output, kRfIdOutput, outputTip);
    m_scope = new QComboBox(this);
    // Params() stores the index of this combo as the scope, so the order of its entries carries
    // meaning.
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, kRfIdScope, Lang("The lines computed", "要计算的测线"));

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Compute and write the output column", "计算并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);
    setMinimumWidth(460);
}

// Both bounds are allowed: with -90 to 90, 90 passes and 90.5 is refused. `value` is written only
// on success; on failure the message names the entry and its range, and the edit gets the focus.
bool CDlgReferenceField::readNumber(QLineEdit* edit, const QString& what, double lo, double hi, double& value)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < lo || v > hi) {
        zr::ZrMessageBox::Show(Lang("%1 must be a number from %2 to %3.", "%1必须是%2到%3之间的数。")
                               .arg(what, zr::FormatTrimmed(lo), zr::FormatTrimmed(hi)),
                           windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        edit->setFocus();
        return false;
    }
    value = v;
    return true;
}

// Starts from the proposed parameters, so whatever has no row here, such as the operation, comes
// back as it was given. Text that is no number turns into 0 without notice, so call this after
// OnOK() or the checks of OnCalculate() have passed.
ReferenceFieldParams CDlgReferenceField::Params() const
{
    ReferenceFieldParams p = m_proposed;
    if (m_x)
        p.xColumn = RfColumnOf(m_x, false);
    if (m_y)
        p.yColumn = RfColumnOf(m_y, false);
    if (m_heightColumn)
        p.heightColumn = RfColumnOf(m_heightColumn, true);
    if (m_height)
        p.height = m_height->text().trimmed().toDouble();
    if (m_referenceHeight)
        p.referenceHeight = m_referenceHeight->text().trimmed().toDouble();
    if (m_date)
        p.dateColumn = RfColumnOf(m_date, true);
    // The typed date is stored even when a date column is chosen; the column name tells the two
    // cases apart.
    if (m_typedDate) {
        const QDate d = m_typedDate->date();
        p.year = d.year();
        p.month = d.month();
        p.day = d.day();
    }
    if (m_time)
        p.timeColumn = RfColumnOf(m_time, true);
    if (m_lon)
        p.pointLon = m_lon->text().trimmed().toDouble();
    if (m_lat)
        p.pointLat = m_lat->text().trimmed().toDouble();
    if (m_field)
        p.fieldColumn = RfColumnOf(m_field, false);
    if (m_normal)
        p.normalColumn = RfColumnOf(m_normal, false);
    // The output and the scope have a row for every operation, so they need no null test.
    p.output = m_output->text().trimmed();
    p.scope = m_scope->currentIndex();
    return p;
}

bool CDlgReferenceField::OnOK()
{
    // A null combo passes, as the operation has no such row. Only required columns go through
    // here; height, date and time may stay at none.
    const auto need = [this](QComboBox* combo, const QString& what) {
        if (!combo || combo->currentIndex() >= 0)
            return true;
        zr::ZrMessageBox::Show(Lang("Choose the %1.", "请选择%1。").arg(what), windowTitle(), QMessageBox::Ok,
                           QMessageBox::Warning, this);
        combo->setFocus();
        return false;
    };
    if (!need(m_x, Lang("X column", "X列")) || !need(m_y, Lang("Y column", "Y列"))
        || !need(m_field, Lang("total field column", "总场列"))
        || !need(m_normal, Lang("normal field column", "正常场列")))
        return false;
    // Receives the checked numbers and is then dropped: Params() parses the same texts again. The
    // checks stop at the first wrong entry, so one message appears at a time.
    double v = 0.0;
    if (m_height && m_height->isEnabled()
        && !readNumber(m_height, Lang("The height", "高度"), -12000.0, 1.0e6, v))
        return false;
    if (m_referenceHeight && !readNumber(m_referenceHeight, Lang("The reference height", "基准高度"), -12000.0, 1.0e6, v))
        return false;
    if (m_lon && !readNumber(m_lon, Lang("The longitude", "经度"), -360.0, 360.0, v))
        return false;
    if (m_lat && !readNumber(m_lat, Lang("The latitude", "纬度"), -90.0, 90.0, v))
        return false;
    if (m_output->text().trimmed().isEmpty()) {
        zr::ZrMessageBox::Show(Lang("Name the output column.", "请输入输出列名。"), windowTitle(), QMessageBox::Ok,
                           QMessageBox::Warning, this);
        m_output->setFocus();
        return false;
    }
    // The base class is named on purpose: a plain accept() would come back here through the
    // override and never end.
    QDialog::accept();
    return true;
}

// Needs the point layout, since the longitude and latitude edits and the label exist only there.
// It checks the same ranges as OnOK(), but not the output column, and leaves the dialog open.
bool CDlgReferenceField::OnCalculate()
{
    double v = 0.0;
    if (!readNumber(m_lon, Lang("The longitude", "经度"), -360.0, 360.0, v)
        || !readNumber(m_lat, Lang("The latitude", "纬度"), -90.0, 90.0, v)
        || !readNumber(m_height, Lang("The height", "高度"), -12000.0, 1.0e6, v))
        return false;
    zr::geomag::FieldVector field;
    QString error;
    if (!ReferenceFieldAtPoint(Params(), field, &error)) {
        m_values->setText(error);
        // An error may be a long sentence, so it is wrapped instead of widening the dialog.
        m_values->setWordWrap(true);
        return false;
    }
    m_values->setText(ReferenceFieldPointText(field, zr::IsEnglish()));
    return true;
}

// Sends the dialog's own acceptance through the checks; after a refused entry the base accept() is
// not reached and the dialog stays open.
void CDlgReferenceField::accept() { OnOK(); }
