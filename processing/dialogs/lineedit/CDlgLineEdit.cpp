/*
 * Builds one settings form for a whole family of line-edit tools. The constructor adds only the
 * rows the chosen tool needs, each control named by a key; Params() later looks the controls up by
 * the same keys, so a key must be spelled alike in both places. Values without a row pass through
 * from the parameters given at the start, which m_params holds. The azimuth list is edited in
 * m_params directly, through its own dialog. Nothing is validated here: text that is no number
 * comes out as NaN or, for the decimating factor, as 0.
 */
#include "processing/dialogs/lineedit/CDlgLineEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/split/CDlgSplitAzimuth_SelectAngle.h"
#include "database/tools/lines/split/ZrLineSplit.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::proc {

namespace {

bool LeUsesXY(LineEditTool t)
{
    switch (t) {
    case LineEditTool::SplitPolygon:
    case LineEditTool::SplitAzimuth:
    case LineEditTool::SplitPointSpacing:
    case LineEditTool::SplitPreset:
    case LineEditTool::DecimateDistance:
    case LineEditTool::SamplingSet:
        return true;
    default:
        return false;
    }
}

// Tools that get the date, time and survey-date rows; SamplingSet is here as well as in LeUsesXY,
// since it resamples by distance or by time.
bool LeUsesTime(LineEditTool t)
{
    return t == LineEditTool::SplitDateTime || t == LineEditTool::DecimateTime || t == LineEditTool::SamplingSet;
}

bool LeIsSplit(LineEditTool t)
{
    return t == LineEditTool::SplitPolygon || t == LineEditTool::SplitAzimuth || t == LineEditTool::SplitPointSpacing ||
           t == LineEditTool::SplitDateTime || t == LineEditTool::SplitPreset;
}

QString LeNumber(double v)
{
    // Twelve significant digits keep an eight-digit date whole: 12345678 stays as it is, where the
    // default six would show 1.23457e+07.
    return QString::number(v, 'g', 12);
}

QString LeNoneText()
{
    return Lang("(none)", "（无）");
}

} // namespace

// Rows appear in the order of the blocks below, since each add call takes the next m_rows. A key
// must be unique within one tool's form; "method" is used by two blocks, but their tools differ,
// so at most one control carries it.
CDlgLineEdit::CDlgLineEdit(ZrDataBase* db, LineEditTool tool, const LineEditParams& params, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_tool(tool), m_params(params)
{
    auto* box = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setColumnStretch(1, 1);
    box->addLayout(m_grid);

    if (LeUsesXY(tool)) {
        addColumnRow("x", Lang("X Column", "X 列"), Lang("Easting or longitude of the samples", "测点的东坐标或经度"),
                     params.x, tool == LineEditTool::SamplingSet);
        addColumnRow("y", Lang("Y Column", "Y 列"), Lang("Northing or latitude of the samples", "测点的北坐标或纬度"),
                     params.y, tool == LineEditTool::SamplingSet);
    }
    if (LeUsesTime(tool)) {
        addColumnRow("date", Lang("Date Column", "日期列"),
                     Lang("The samples' date; (none) takes the survey date below", "测点日期；选（无）时使用下面的测量日期"),
                     params.date, true);
        addColumnRow("time", Lang("Time Column", "时间列"), Lang("Time of day in decimal hours", "以小时为单位的时刻"),
                     params.time, tool == LineEditTool::SamplingSet);
        // A date that is not above 0, NaN included, shows as an empty field, and an empty field
        // reads back as NaN.
        addEditRow("surveyDate", Lang("Survey Date (yyyymmdd)", "测量日期（年月日）"),
                   Lang("The date of every sample when there is no date column", "没有日期列时所有测点的日期"),
                   params.surveyDate > 0 ? LeNumber(params.surveyDate) : QString());
    }
    if (tool == LineEditTool::SamplingSet)
        addChoiceRow("byTime", Lang("Resample By", "重采样方式"),
                     Lang("Along the track's distance or by time", "按航迹距离或按时间"),
                     {Lang("Distance", "距离"), Lang("Time", "时间")}, params.byTime ? 1 : 0);
    if (tool == LineEditTool::SplitPolygon) {
        addFileRow("polygonFile", Lang("Polygon File", "多边形文件"),
                   Lang("The polygons whose inside (or outside) is kept", "保留其内部（或外部）测点的多边形"),
                   params.polygonFile, Lang("Polygon File (*.ply)", "多边形文件 (*.ply)"));
        // pieces, location, deviate and method are stored as the position in their list, so
        // reordering the texts changes what a stored value means: location 0 is Inside, 1 is
        // Outside.
        addChoiceRow("pieces", Lang("Whether to Split?", "是否分割？"),
                     Lang("Each run of kept points as a line of its own, or all kept points of a line in one",
                          "每段保留的测点成为单独的测线，或一条测线的全部保留点合为一条"),
                     {Lang("Split", "分割"), Lang("Not Split", "不分割")}, params.pieces);
        addChoiceRow("location", Lang("Retain Location", "保留位置"),
                     Lang("Keep the points inside the polygons, or those outside all of them",
                          "保留多边形内的测点，或所有多边形外的测点"),
                     {Lang("Inside", "内部"), Lang("Outside", "外部")}, params.location);
    }
    if (tool == LineEditTool::SplitAzimuth) {
        QLineEdit* text = addEditRow("azimuths", Lang("Azimuth List", "方位角列表"),
                                     Lang("The directions of the lines (set with Set Azimuth)", "测线的方向（用“设置方位角”设置）"),
                                     zrazimuth::AzimuthListText(params.azimuths));
        // The text is only a view of m_params.azimuths; typing in it would have no effect, as
        // Params() does not read it back.
        text->setReadOnly(true);
        auto* set = new QPushButton(Lang("Set Azimuth...", "设置方位角..."), this);
        set->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
        set->setToolTip(Lang("Edit the list of line directions", "编辑测线方向列表"));
        connect(set, &QPushButton::clicked, this, &CDlgLineEdit::OnSetAzimuth);
        // addEditRow has already moved m_rows on, so m_rows - 1 is the row just added; column 2
        // lies beside the field.
        m_grid->addWidget(set, m_rows - 1, 2);
        addEditRow("decimate", Lang("Decimating Factor", "抽稀因子"),
                   Lang("Points per step whose direction is classed", "每个判别方向的步长所含的点数"),
                   QString::number(params.decimate));
        addChoiceRow("deviate", Lang("Deviating Segments", "偏离段"),
                     Lang("Keep or drop the segments that match no direction", "保留或舍弃不符合任何方向的段"),
                     {Lang("Retain", "保留"), Lang("Delete", "删除")}, params.deviate);
    }
    if (tool == LineEditTool::SplitPreset) {
        addFileRow("layoutFile", Lang("Layout Database", "布设数据库"),
                   Lang("The database of the planned lines", "设计测线所在的数据库"), params.layoutFile,
                   Lang("Databases (*.zdb)", "数据库 (*.zdb)"));
    }
    // The label also decides whether the row exists: a tool outside the cases gets an empty text
    // and no row, and its distance passes through unchanged. The unit differs by tool: metres,
    // seconds, or either for SamplingSet.
    const QString distanceLabel = [tool] {
        switch (tool) {
        case LineEditTool::SplitPointSpacing:
            return Lang("Point Spacing (m)", "点距（米）");
        case LineEditTool::SplitPreset:
            return Lang("Corridor Half-Width (m)", "走廊半宽（米）");
        case LineEditTool::DecimateDistance:
            return Lang("Distance Step (m)", "距离步长（米）");
        case LineEditTool::DecimateTime:
            return Lang("Time Step (s)", "时间步长（秒）");
        case LineEditTool::SamplingSet:
            return Lang("Interval (m or s)", "间隔（米或秒）");
        default:
            return QString();
        }
    }();
    if (!distanceLabel.isEmpty())
        addEditRow("distance", distanceLabel, Lang("A positive number", "一个正数"), LeNumber(params.distance));
    if (tool == LineEditTool::SplitDateTime)
        addEditRow("gap", Lang("Time Gap (min)", "时间间隔（分钟）"),
                   Lang("A longer pause between samples starts a new line; so does a new day",
                        "测点之间更长的间断开始一条新测线；日期改变时也是"),
                   LeNumber(params.gapMinutes));
    if (tool == LineEditTool::ArrayNeaten || tool == LineEditTool::ArrayRows || tool == LineEditTool::ArrayResample) {
        QStringList labels;
        if (db)
            db->GetChannelArrayLabel(labels);
        // Entries carry the array name as data, apart from (none), which carries an empty string
        // so that Params() yields an empty name. Without a database the list has no arrays.
        auto addArray = [&](const char* key, const QString& label, const QString& tip, const QString& value,
                            bool none) {
            QComboBox* c = addChoiceRow(key, label, tip, {}, 0);
            if (none)
                c->addItem(LeNoneText(), QString());
            for (const QString& l : labels)
                c->addItem(l, l);
            const int at = c->findData(value);
            // Qt selects the first entry added to an empty combo, so -1 must be set explicitly;
            // otherwise a missing array would silently become the first one in the list.
            c->setCurrentIndex(at >= 0 ? at : (none ? 0 : -1));
        };
        addArray("valueArray", Lang("Value Array", "数值数组"), Lang("The array whose elements are worked", "处理其元素的数组"),
                 params.valueArray, tool == LineEditTool::ArrayNeaten);
        if (tool != LineEditTool::ArrayResample)
            addArray("abscissaArray", Lang("Abscissa Array", "横坐标数组"),
                     Lang("The position of each element (frequency, time or spacing)", "每个元素的位置（频率、时间或极距）"),
                     params.abscissaArray, tool == LineEditTool::ArrayRows);
        if (tool == LineEditTool::ArrayRows)
            addColumnRow("station", Lang("Station Column", "测点列"),
                         Lang("The station of each record; (none) numbers the records", "每条记录的测点号；选（无）时按记录编号"),
                         params.station, true);
        if (tool == LineEditTool::ArrayResample)
            addChoiceRow("method", Lang("Method", "方法"), Lang("How missing elements are interpolated", "缺失元素的插值方法"),
                         {Lang("Linear", "线性"), Lang("Cubic Spline", "三次样条"), QStringLiteral("Akima"),
                          Lang("Nearest Neighbor", "最近邻")},
                         params.method);
    }
    if (tool == LineEditTool::SamplingSet)
        addChoiceRow("method", Lang("Method", "方法"), Lang("How the values are interpolated", "数值的插值方法"),
                     {Lang("Linear", "线性"), Lang("Cubic Spline", "三次样条"), QStringLiteral("Akima"),
                      Lang("Nearest Neighbor", "最近邻")},
                     params.method);
    if (LeIsSplit(tool) || tool == LineEditTool::DecimateDistance || tool == LineEditTool::DecimateTime ||
        tool == LineEditTool::ArrayNeaten || tool == LineEditTool::LineExtract || tool == LineEditTool::ArrayRows) {
        QComboBox* scope = addChoiceRow("scope", Lang("Line Scope", "测线范围"), Lang("The lines worked", "处理的测线"), {}, 0);
        zrtool::FillScopeCombo(scope, false, params.scope);
    }
    if (LeIsSplit(tool))
        addChoiceRow("retain", Lang("Retain Raw Line", "保留原始测线"),
                     Lang("Keep the raw lines beside their pieces, or delete them", "在分段旁保留原始测线，或删除它们"),
                     zrsplit::RetainTexts(), params.retain);
    // These tools write a new database. The key "output" also makes the Browse button ask for a
    // file to save rather than one to open.
    if (tool == LineEditTool::SamplingSet || tool == LineEditTool::LineExtract || tool == LineEditTool::ArrayRows ||
        tool == LineEditTool::ArrayResample)
        addFileRow("output", Lang("Result Database", "结果数据库"),
                   Lang("The new database (a name alone goes beside this database)", "新数据库（只写名称时放在本数据库旁）"),
                   params.output, Lang("Databases (*.zdb)", "数据库 (*.zdb)"));

    box->addWidget(zrtool::MakeToolButtons(this, Lang("Run with these settings", "按这些设置运行")));
    setMinimumWidth(460);
}

QComboBox* CDlgLineEdit::Combo(const char* key) const
{
    // Gives null when the tool has no such row, which Params() relies on to leave that parameter
    // alone. The type matters too: a line edit with this name is not found.
    return findChild<QComboBox*>(QString::fromLatin1(key));
}

QLineEdit* CDlgLineEdit::Edit(const char* key) const
{
    return findChild<QLineEdit*>(QString::fromLatin1(key));
}

QComboBox* CDlgLineEdit::addChoiceRow(const char* key, const QString& label, const QString& tip,
                                      const QStringList& items, int index)
{
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(key));
    c->setMinimumContentsLength(20);
    c->addItems(items);
    // An index outside the list falls back to the first entry: with four items, 4 gives 0, and so
    // does -1. With no items nothing is selected here; the callers that fill the combo later do
    // that.
    if (!items.isEmpty())
        c->setCurrentIndex(index >= 0 && index < items.size() ? index : 0);
    zrtool::AddFormRow(m_grid, m_rows++, label, c, 0, tip, this);
    return c;
}

QComboBox* CDlgLineEdit::addColumnRow(const char* key, const QString& label, const QString& tip, const QString& value,
                                      bool allowNone)
{
    QComboBox* c = addChoiceRow(key, label, tip, {}, 0);
    if (allowNone)
        c->addItem(LeNoneText(), QString());
    if (m_db)
        for (int k = 0; k < m_db->GetChannelCount(); ++k)
            c->addItem(m_db->GetChannelName(k), m_db->GetChannelName(k));
    // No name selects (none) if offered, else nothing. A name the database no longer has gives -1
    // from findData and a blank combo, which Params() reads as an empty name, as it does (none).
    const int at = value.isEmpty() ? (allowNone ? 0 : -1) : c->findData(value);
    c->setCurrentIndex(at);
    return c;
}

QLineEdit* CDlgLineEdit::addEditRow(const char* key, const QString& label, const QString& tip, const QString& value)
{
    auto* e = new QLineEdit(value, this);
    e->setObjectName(QString::fromLatin1(key));
    zrtool::AddFormRow(m_grid, m_rows++, label, e, 0, tip, this);
    return e;
}

void CDlgLineEdit::addFileRow(const char* key, const QString& label, const QString& tip, const QString& value,
                              const QString& filter)
{
    QLineEdit* e = addEditRow(key, label, tip, value);
    auto* browse = new QPushButton(Lang("Browse...", "浏览..."), this);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip(Lang("Pick the file", "选择文件"));
    // The result database is yet to be written, so its key alone gets the save picker; the polygon
    // and layout files are inputs and get the open one.
    const bool save = QLatin1String(key) == QLatin1String("output");
    connect(browse, &QPushButton::clicked, this, [this, e, filter, save, label] {
        const QString chosen = save ? ZrFilePicker::GetSaveFileName(label, e->text(), filter, this)
                                    : ZrFilePicker::GetOpenFileName(label, e->text(), filter, this);
        if (!chosen.isEmpty())
            e->setText(chosen);
    });
    m_grid->addWidget(browse, m_rows - 1, 2);
}

void CDlgLineEdit::OnSetAzimuth()
{
    CDlgSplitAzimuth_SelectAngle dialog(this);
    dialog.SetList(m_params.azimuths);
    ZrModalDialog::Run(dialog);
    // Stored in m_params at once rather than on accept, because Params() copies the list from
    // there. The read-only field is then refreshed to match.
    m_params.azimuths = dialog.GetList();
    if (QLineEdit* e = Edit("azimuths"))
        e->setText(zrazimuth::AzimuthListText(m_params.azimuths));
}

LineEditParams CDlgLineEdit::Params() const
{
    // Starting from m_params keeps the azimuth list and each value this tool has no row for; the
    // lookups below then overwrite what has a control.
    LineEditParams p = m_params;
    // Reads the entry's data, not its text, so (none) and no selection both give an empty name and
    // the translated caption is never taken for a column.
    auto column = [this](const char* key, QString& out) {
        if (QComboBox* c = Combo(key))
            out = c->currentIndex() >= 0 ? c->currentData().toString() : QString();
    };
    auto number = [this](const char* key, double& out) {
        if (QLineEdit* e = Edit(key)) {
            bool ok = false;
            const double v = e->text().trimmed().toDouble(&ok);
            out = ok && std::isfinite(v) ? v : std::nan("");
        }
    };
    auto index = [this](const char* key, int& out) {
        if (QComboBox* c = Combo(key))
            out = c->currentIndex();
    };
    column("x", p.x);
    column("y", p.y);
    column("date", p.date);
    column("time", p.time);
    column("station", p.station);
    column("valueArray", p.valueArray);
    column("abscissaArray", p.abscissaArray);
    number("surveyDate", p.surveyDate);
    number("distance", p.distance);
    number("gap", p.gapMinutes);
    index("scope", p.scope);
    index("retain", p.retain);
    index("pieces", p.pieces);
    index("location", p.location);
    index("deviate", p.deviate);
    index("method", p.method);
    if (QComboBox* c = Combo("byTime"))
        p.byTime = c->currentIndex() == 1;
    if (QLineEdit* e = Edit("decimate")) {
        bool ok = false;
        const int v = e->text().trimmed().toInt(&ok);
        // A whole number is needed: "2.5" or an empty field fails toInt and gives 0, while a typed
        // negative is passed on as it is.
        p.decimate = ok ? v : 0;
    }
    if (QLineEdit* e = Edit("polygonFile"))
        p.polygonFile = e->text().trimmed();
    if (QLineEdit* e = Edit("layoutFile"))
        p.layoutFile = e->text().trimmed();
    if (QLineEdit* e = Edit("output"))
        p.output = e->text().trimmed();
    return p;
}

void CDlgLineEdit::accept()
{
    // Takes the controls' values into m_params before the dialog closes. No entry is checked, so
    // NaN, 0 and empty names can come through with OK.
    m_params = Params();
    QDialog::accept();
}

} // namespace zr::proc
