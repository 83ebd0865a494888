/*
 * Edits how groups of curves are drawn in a profile pane and reads colour templates for them. The
 * members hold a working copy of one group plus the pane's X channel and grid options: LoadGroup
 * fills them, ShowMembers puts them into the controls, ReadControls takes them back and StoreGroup
 * writes them to the pane. The style, axis and logarithm handlers read, store and redraw at once,
 * so Cancel takes nothing back. Handlers do nothing until m_ready is set, which needs a current
 * line and at least one group. Template parsing is kept apart from the messages about it.
 */
#include "CDlgChartProfile.h"

#include "CDlgChartView.h"
#include "database/columns/ZrDialogText.h"
#include "database/charts/CChartCtrl.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFocusEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QIcon>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <limits>

// Named, not anonymous: the library is built as unity sources.
namespace zr_profiledlg {

// LoadGroup compares a stored base with this exact value to show it as "e", and StoreGroup writes
// the same constant back, so the equality test holds after a round trip.
constexpr double kE = 2.718281828459045;

// One whole decimal integer that fits an int: optional sign, digits only.
bool ParseInt(const QByteArray& token, long long& value)
{
    // `value` is written only on success; a failed parse leaves the caller's variable untouched.
    if (token.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
    }
    // A lone sign has no digits and is refused.
    if (i >= token.size())
        return false;
    long long v = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
        // Checked after every digit, so `v` can't overflow however long the token is. The extra 1
        // lets the magnitude 2147483648 through, which is valid only with a minus sign; the range
        // check after the loop refuses it without one.
        if (v > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    value = v;
    return true;
}

// Packs the three primaries into one integer with red in the lowest byte, then green, then blue:
// (255, 128, 0) gives 255 + 128 * 256 = 33023. Only the low eight bits of each value count, so 256
// becomes 0 and -1 becomes 255.
std::int32_t RgbRef(long long r, long long g, long long b)
{
    const auto low = [](long long v) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) & 0xFFu); };
    return static_cast<std::int32_t>(low(r) | (low(g) << 8) | (low(b) << 16));
}

} // namespace zr_profiledlg

using zr::Lang;

namespace zr::profile {

// Takes the number of columns from the header line, then turns each further row into one colour.
// Reading stops at the first bad row, but the colours before it stay in the result. A file with
// nothing after its header gives an empty list without an error status, so callers must check the
// list too.
ColourTemplate ReadColourTemplateFile(const QString& path)
{
    ColourTemplate out;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        out.status = ColourTemplate::kCannotOpen;
        return out;
    }
    // Refuses an oversized file before any of it is read into memory.
    if (file.size() > kMaxTemplateBytes) {
        out.status = ColourTemplate::kTooLarge;
        return out;
    }
    // A device that reports no size (a pipe) is still read no further than
    // the limit.
    const QByteArray data = file.read(kMaxTemplateBytes + 1);
    // The read asked for one byte more than the limit, so reaching that byte proves the data is
    // too long without loading the rest.
    if (data.size() > kMaxTemplateBytes) {
        out.status = ColourTemplate::kTooLarge;
        return out;
    }
    const QList<QByteArray> lines = data.split('\n');
    // The form is named within the first 255 characters of the first line.
    const QByteArray header = lines.isEmpty() ? QByteArray() : lines.front().left(255).toLower();
    int fields = 0;
    // "red" is tested first, so a header that holds both words is read as the three-column form.
    // The header was lowercased, which makes the test ignore case.
    if (header.contains("red"))
        fields = 3;
    else if (header.contains("blk") || header.contains("black"))
        fields = 4;
    if (fields == 0) {
        out.status = ColourTemplate::kUnsupported;
        return out;
    }
    // Starts after the header line.
    for (qsizetype n = 1; n < lines.size(); ++n) {
        QByteArray row = lines[n];
        // Commas and runs of white space separate alike: "10, 20,30" becomes "10 20 30".
        // simplified() also drops the carriage return that splitting at '\n' leaves at the end of
        // a line.
        row.replace(',', ' ');
        row = row.simplified();
        if (row.isEmpty())
            continue;
        const QList<QByteArray> tokens = row.split(' ');
        long long v[4] = {0, 0, 0, 0};
        // Too few columns make the row bad, while extra ones are ignored. The loop stops at the
        // first token that is not a whole number.
        bool whole = tokens.size() >= fields;
        for (int i = 0; whole && i < fields; ++i)
            whole = zr_profiledlg::ParseInt(tokens[i], v[i]);
        if (!whole) {
            out.status = ColourTemplate::kDamaged;
            // Counts lines from 1 with the header included, so index n is line n + 1. The clamp
            // keeps the cast to int in range.
            out.badLine = static_cast<int>(std::min<qsizetype>(n + 1, std::numeric_limits<int>::max()));
            return out;
        }
        if (fields == 3) {
            out.colours.push_back(zr_profiledlg::RgbRef(v[0], v[1], v[2]));
        } else {
            // Black plus one ink takes that much from the white of each primary.
            const long long k = v[0];
            // The first column is black and the other three lower red, green and blue in turn.
            // Black 55 with 0, 100 and 200 gives 255 - 55 = 200, 255 - 155 = 100 and 255 - 255 =
            // 0. The sums are made in long long, so two values at the int limits can't overflow.
            out.colours.push_back(zr_profiledlg::RgbRef(std::llabs(255 - (k + v[1])), std::llabs(255 - (k + v[2])),
                                         std::llabs(255 - (k + v[3]))));
        }
    }
    return out;
}

} // namespace zr::profile

// Loads the members before the controls exist, which works because LoadGroup touches no widget.
// The controls and their fixed entries must be there before ShowMembers runs, since it selects
// entries by position and checks them against the number of entries.
CDlgChartProfile::CDlgChartProfile(CDlgChartView* pane)
    : CZoralDialogEx(pane), m_pane(pane), m_random(std::random_device{}())
{
    setWindowTitle(Lang("Profile Curve Settings", "剖面曲线设置"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\DataProfileCurveFolder\\ProfileCurveSettings.htm"));
    LoadGroup(0);
    BuildControls();
    FillFixedLists();

    ZrDataBase* db = m_pane ? m_pane->Database() : nullptr;
    if (!db || !db->GetCurLine()) {
        // Nothing to show the groups against: the dialog stays inert.
        ShowMembers();
        UpdateEnableStates();
        adjustSize();
        return;
    }
    // Both lists get one entry per group in the same order, so a position in either is a group
    // index. The Y axis list has to be filled before FillXAxisList, whose ShowMembers call selects
    // the linked group in it.
    const int groups = static_cast<int>(m_pane->Groups().size());
    for (int i = 0; i < groups; ++i) {
        const QString label = GroupLabel(*m_pane, i);
        m_curveList->addItem(label);
        m_yAxisList->addItem(label);
    }
    m_curveList->setCurrentIndex(groups > 0 ? 0 : -1);
    m_currentGroup = 0;
    // From here on the handlers act. They use m_pane without a null check, which holds because
    // this point is reached only with a pane that has a database.
    m_ready = groups > 0;
    FillXAxisList();
    setMinimumWidth(380);
    adjustSize();
}

// Names a group after its first channel on the current line. A group of two or more channels
// prefers the array label and falls back to the channel name when that label is blank.
QString CDlgChartProfile::GroupLabel(const CDlgChartView& pane, int index)
{
    const auto& groups = pane.Groups();
    ZrDataBase* db = pane.Database();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (line && index >= 0 && static_cast<std::size_t>(index) < groups.size()) {
        const ProfileCurveGroup& g = groups[static_cast<std::size_t>(index)];
        // -1 stands for a group without channels; the range check below then leaves `ch` null and
        // the numbered label is used.
        const int first = g.channels.empty() ? -1 : g.channels.front();
        ZrChannel* ch = first >= 0 && first < line->GetChannelCount() ? line->GetChannel(first) : nullptr;
        if (ch) {
            if (g.channels.size() >= 2) {
                const QString label = ch->GetChannelArrayLabel();
                if (!label.trimmed().isEmpty())
                    return label;
            }
            return ch->GetChannelName();
        }
    }
    // The lists' positions are group indices, so a group the line cannot
    // name still gets an entry.
    return Lang("Curve group %1", "曲线组%1").arg(index + 1);
}

// Creates all controls first, then lays them out, and connects the signals last. The entries of
// the lists come later, from FillFixedLists, the constructor and FillXAxisList.
void CDlgChartProfile::BuildControls()
{
    auto makeCombo = [this](const QString& tip) {
        auto* box = new QComboBox(this);
        box->setToolTip(tip);
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return box;
    };
    auto makeCheck = [this](const QString& text, const QString& tip) {
        auto* box = new QCheckBox(text, this);
        box->setToolTip(tip);
        return box;
    };

    m_curveList = makeCombo(Lang("The curve group whose settings are shown", "显示其设置的曲线组"));
    m_yAxisList = makeCombo(Lang("The group whose Y axis this group's curves are drawn against",
                                 "本组曲线所用Y轴所属的曲线组"));
    m_symbolCombo = makeCombo(Lang("Symbol drawn at every point", "每个点上绘制的符号"));
    m_sizeCombo = makeCombo(Lang("Size of the symbols", "符号的大小"));
    m_curveTypeCombo = makeCombo(QString());
    m_widthCombo = makeCombo(Lang("Width of the curves", "曲线的宽度"));
    m_lineTypeCombo = makeCombo(Lang("Dash pattern of the curves", "曲线的线型"));
    m_xAxisList = makeCombo(Lang("Plot against the point number or against a column no curve draws",
                                 "按点号或按未绘制曲线的数据列显示"));
    m_logCheck = makeCheck(Lang("Log", "对数"), Lang("Logarithmic Y values for this group", "本组Y值取对数"));
    m_logBaseEdit = new QLineEdit(this);
    m_logBaseEdit->setToolTip(Lang("Base of the logarithm: a number, or e", "对数的底：数值或 e"));
    // The edit has no signal connected; eventFilter sees it lose the focus and has the text
    // checked then.
    m_logBaseEdit->installEventFilter(this);
    m_dataIdCheck = makeCheck(Lang("Data Identifier", "数据标识"), Lang("Draw a symbol at every point", "在每个点上绘制符号"));
    m_breakCheck = makeCheck(Lang("Disconnect at Null", "空值处断开"),
                             Lang("Leave a gap where a value is missing", "在缺失值处断开曲线"));
    m_decimateCheck = makeCheck(Lang("Douglas Decimating Point", "道格拉斯抽稀"),
                                Lang("Thin out the points of long curves", "对长曲线的点进行抽稀"));
    m_xGridCheck = makeCheck(Lang("X Axis Gridline", "X轴网格线"), Lang("Vertical grid lines", "竖直网格线"));
    m_xBandsCheck = makeCheck(Lang("X Axis Spacer Bar", "X轴间隔条"), Lang("Shaded bands along the X axis", "沿X轴的间隔色带"));
    m_yGridCheck = makeCheck(Lang("Y Axis Gridline", "Y轴网格线"), Lang("Horizontal grid lines", "水平网格线"));
    m_yBandsCheck = makeCheck(Lang("Y Axis Spacer Bar", "Y轴间隔条"), Lang("Shaded bands along the Y axis", "沿Y轴的间隔色带"));
    m_colourButton = new QPushButton(Lang("Curve Color", "曲线颜色"), this);
    m_colourButton->setToolTip(Lang("One curve: pick its colour. Several curves: colour them from a colour template (*.tbl)",
                                    "单条曲线：选择颜色；多条曲线：用颜色模板（*.tbl）着色"));

    SetControlId(m_curveList, 2030);
    SetControlId(m_logCheck, 1494);
    SetControlId(m_logBaseEdit, 2073);
    SetControlId(m_xAxisList, 1447);
    SetControlId(m_symbolCombo, 1410);
    SetControlId(m_sizeCombo, 1424);
    SetControlId(m_curveTypeCombo, 1443);
    SetControlId(m_widthCombo, 1434);
    SetControlId(m_lineTypeCombo, 1438);
    SetControlId(m_dataIdCheck, 1517);
    SetControlId(m_breakCheck, 1701);
    SetControlId(m_decimateCheck, 1702);
    SetControlId(m_xGridCheck, 1499);
    SetControlId(m_xBandsCheck, 1512);
    SetControlId(m_yGridCheck, 1510);
    SetControlId(m_yAxisList, 1449);
    SetControlId(m_yBandsCheck, 1515);
    SetControlId(m_colourButton, 1705);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };

    auto* curveBox = new QGroupBox(Lang("Curve", "曲线"), this);
    auto* cg = new QGridLayout(curveBox);
    int row = 0;
    cg->addWidget(label(Lang("Reference Column", "参考列"), m_curveList), row, 0);
    cg->addWidget(m_curveList, row, 1, 1, 3);
    ++row;
    cg->addWidget(label(Lang("Symbol", "符号"), m_symbolCombo), row, 0);
    cg->addWidget(m_symbolCombo, row, 1);
    cg->addWidget(label(Lang("Symbol Size", "符号大小"), m_sizeCombo), row, 2);
    cg->addWidget(m_sizeCombo, row, 3);
    ++row;
    cg->addWidget(label(Lang("Line Width", "线宽"), m_widthCombo), row, 0);
    cg->addWidget(m_widthCombo, row, 1);
    cg->addWidget(label(Lang("Line Type", "线型"), m_lineTypeCombo), row, 2);
    cg->addWidget(m_lineTypeCombo, row, 3);
    ++row;
    // The curve type is kept in the groups but not offered: every curve is
    // drawn with straight segments.
    m_curveTypeLabel = label(Lang("Profile Curve", "剖面曲线"), m_curveTypeCombo);
    cg->addWidget(m_curveTypeLabel, row, 0);
    cg->addWidget(m_curveTypeCombo, row, 1);
    // Hidden but still filled, shown and read like the other lists, so the curve type of a group
    // passes through the dialog unchanged.
    m_curveTypeLabel->hide();
    m_curveTypeCombo->hide();
    ++row;
    cg->addWidget(m_dataIdCheck, row, 0, 1, 2);
    cg->addWidget(m_breakCheck, row, 2, 1, 2);
    ++row;
    cg->addWidget(m_decimateCheck, row, 0, 1, 2);
    cg->addWidget(m_colourButton, row, 2, 1, 2);
    ++row;
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(m_logCheck);
    logRow->addWidget(label(Lang("Base", "底数"), m_logBaseEdit));
    logRow->addWidget(m_logBaseEdit, 1);
    cg->addLayout(logRow, row, 0, 1, 4);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);

    auto* axesBox = new QGroupBox(Lang("Axes", "坐标轴"), this);
    auto* ag = new QGridLayout(axesBox);
    ag->addWidget(label(Lang("X Axis Display", "X轴显示"), m_xAxisList), 0, 0);
    ag->addWidget(m_xAxisList, 0, 1);
    ag->addWidget(label(Lang("Y Axis Display", "Y轴显示"), m_yAxisList), 1, 0);
    ag->addWidget(m_yAxisList, 1, 1);
    auto* checks = new QGridLayout;
    checks->addWidget(m_xGridCheck, 0, 0);
    checks->addWidget(m_xBandsCheck, 0, 1);
    checks->addWidget(m_yGridCheck, 1, 0);
    checks->addWidget(m_yBandsCheck, 1, 1);
    ag->addLayout(checks, 2, 0, 1, 2);
    ag->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    QPushButton* help = buttons->button(QDialogButtonBox::Help);
    ok->setText(Lang("OK", "确定"));
    cancel->setText(Lang("Cancel", "取消"));
    help->setText(Lang("Help", "帮助"));
    ok->setToolTip(Lang("Keep the settings and close", "保留设置并关闭"));
    cancel->setToolTip(Lang("Close; changes already shown in the pane stay", "关闭；已在剖面中显示的修改保留"));
    help->setToolTip(Lang("Show the help of this dialog (F1)", "显示本对话框的帮助（F1）"));
    // OnOK stores the current group before it accepts. Cancel goes straight to reject() and leaves
    // alone what the handlers have already stored.
    connect(ok, &QPushButton::clicked, this, &CDlgChartProfile::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, &CZoralDialogEx::ShowHelp);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(curveBox);
    layout->addWidget(axesBox);
    layout->addWidget(buttons);

    // `activated` and `clicked` come from the user only, so filling the
    // controls from the members never sets off a reaction.
    for (QCheckBox* box : {m_dataIdCheck, m_xGridCheck, m_xBandsCheck, m_yGridCheck, m_yBandsCheck})
        connect(box, &QCheckBox::clicked, this, &CDlgChartProfile::OnStyleChanged);
    for (QComboBox* box : {m_symbolCombo, m_sizeCombo, m_curveTypeCombo, m_widthCombo, m_lineTypeCombo})
        connect(box, &QComboBox::activated, this, &CDlgChartProfile::OnStyleChanged);
    // These four share a handler that also takes the X channel from its list and redraws with
    // Refresh(), where the style controls use ApplySettings().
    connect(m_xAxisList, &QComboBox::activated, this, &CDlgChartProfile::OnXAxisChanged);
    connect(m_yAxisList, &QComboBox::activated, this, &CDlgChartProfile::OnXAxisChanged);
    connect(m_breakCheck, &QCheckBox::clicked, this, &CDlgChartProfile::OnXAxisChanged);
    connect(m_decimateCheck, &QCheckBox::clicked, this, &CDlgChartProfile::OnXAxisChanged);
    connect(m_logCheck, &QCheckBox::clicked, this, &CDlgChartProfile::OnLogClicked);
    connect(m_curveList, &QComboBox::activated, this, &CDlgChartProfile::OnCurveSelected);
    connect(m_colourButton, &QPushButton::clicked, this, &CDlgChartProfile::OnCurveColour);
}

// The position of an entry is the value kept in the group, so the order here is part of the stored
// settings: symbol 2 is the rectangle and width 0 is one pixel. Reordering or inserting entries
// would change the meaning of existing values. Curve type 0, "None", also switches off the width
// and line type lists.
void CDlgChartProfile::FillFixedLists()
{
    m_symbolCombo->addItems({Lang("Circle ", "圆形 "), Lang("Triangle ", "三角形 "), Lang("Rectangle ", "矩形 "),
                             Lang("Diamond ", "菱形 ")});
    m_sizeCombo->addItems({Lang("Small", "小"), Lang("Medium", "中"), Lang("Large", "大")});
    m_curveTypeCombo->addItems({Lang("None", "无"), Lang("Linear ", "线性 "), Lang("Spline ", "样条 "),
                                Lang("Hermite ", "埃尔米特 "), Lang("Staircase", "阶梯"),
                                Lang("Reverse Staircase", "反向阶梯")});
    m_widthCombo->addItems({Lang("1 pixel ", "1 像素 "), Lang("2 pixels ", "2 像素 "), Lang("3 pixels ", "3 像素 "),
                            Lang("4 pixels ", "4 像素 ")});
    m_lineTypeCombo->addItems({Lang("Solid Line ", "实线 "), Lang("Dashed Line ", "虚线 "), Lang("Dotted Line ", "点线 "),
                               Lang("Dot-Dash Line ", "点划线 "), Lang("Double-Dot-Dash Line ", "双点划线 ")});
}

// Copies one group and the pane-wide options into the members; no control changes until
// ShowMembers runs. An index outside the groups leaves the group's members as they are, but the
// pane-wide options are still read.
void CDlgChartProfile::LoadGroup(int index)
{
    if (!m_pane)
        return;
    const auto& groups = m_pane->Groups();
    if (index >= 0 && static_cast<std::size_t>(index) < groups.size()) {
        const ProfileCurveGroup& g = groups[static_cast<std::size_t>(index)];
        m_yAxisLink = g.yAxisLink;
        m_dataId = g.dataId;
        m_lineType = g.lineType;
        m_symbol = g.symbol;
        m_symbolSize = g.symbolSize;
        m_lineWidth = g.lineWidth;
        m_curveType = g.curveType;
        m_breakAtNull = g.breakAtNull;
        m_decimate = g.decimate;
        // Only a group with exactly one colour uses m_singleColour; otherwise the value from
        // before stays and is not written back.
        if (g.colours.size() == 1)
            m_singleColour = g.colours.front();
        m_log = g.log;
        // Any base other than the exact constant is shown with six decimals, so 10 appears as
        // "10.000000".
        m_logBaseText = g.logBase == zr_profiledlg::kE ? QStringLiteral("e") : QString::asprintf("%f", g.logBase);
        // The text OnLogBaseEdited returns to when the user types something it refuses.
        m_acceptedBaseText = m_logBaseText;
    }
    m_xChannel = m_pane->XChannel();
    m_xGrid = m_pane->XGrid();
    m_xBands = m_pane->XBands();
    m_yBands = m_pane->YBands();
    m_yGrid = m_pane->YGrid();
    // Colours taken from a template belong to the group they were picked for. If they stayed, the
    // next StoreGroup would write them into the group loaded here.
    m_templateColours.clear();
}

// Writes the members to the group and the pane without redrawing; the callers do that where it is
// needed. Apart from the Y axis list it reads no control, so ReadControls must run first when a
// control may have changed.
void CDlgChartProfile::StoreGroup(int index)
{
    if (!m_pane)
        return;
    auto& groups = m_pane->MutableGroups();
    if (index < 0 || static_cast<std::size_t>(index) >= groups.size())
        return;
    ProfileCurveGroup& g = groups[static_cast<std::size_t>(index)];
    // With nothing selected in the list, the link loaded from the group is kept.
    if (m_yAxisList->currentIndex() >= 0)
        m_yAxisLink = m_yAxisList->currentIndex();
    g.yAxisLink = m_yAxisLink;
    g.dataId = m_dataId;
    g.lineType = m_lineType;
    g.symbol = m_symbol;
    g.symbolSize = m_symbolSize;
    g.lineWidth = m_lineWidth;
    g.curveType = m_curveType;
    g.breakAtNull = m_breakAtNull;
    g.decimate = m_decimate;
    if (g.colours.size() == 1) {
        g.colours.front() = m_singleColour;
    } else {
        // Without a template n is 0 and the group's colours stay as they are. Taking the smaller
        // size keeps the copy inside both lists.
        const std::size_t n = std::min(g.colours.size(), m_templateColours.size());
        std::copy_n(m_templateColours.begin(), n, g.colours.begin());
    }
    // The marker stands at a y of the old scale.
    if (g.log != m_log && m_pane->Chart())
        m_pane->Chart()->SetMarker(-1, -1, QColor(0, 0, 0));
    // Has to follow the comparison above, which needs the old value to notice that the scale has
    // changed.
    g.log = m_log;
    const QString base = m_logBaseText.trimmed();
    if (base.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0)
        g.logBase = zr_profiledlg::kE;
    else if (ProcessTools::IsNumber(base))
        g.logBase = QLocale::c().toDouble(base);
    // Any other text (typed, then OK pressed before the edit was checked)
    // leaves the stored base as it was.
    m_pane->SetXChannel(m_xChannel);
    // The X channel and these options belong to the whole pane, so storing any group sets them for
    // all groups.
    m_pane->SetAxisOptions(m_xBands, m_yBands, m_xGrid, m_yGrid);
}

// Works from the members, not from the controls, so it must come after LoadGroup or ReadControls.
void CDlgChartProfile::UpdateEnableStates()
{
    m_symbolCombo->setEnabled(m_dataId != 0);
    m_sizeCombo->setEnabled(m_dataId != 0);
    m_widthCombo->setEnabled(m_curveType != 0);
    m_lineTypeCombo->setEnabled(m_curveType != 0);
    m_logBaseEdit->setEnabled(m_log != 0);
}

// Rebuilds the X axis list from the columns no group holds, then shows all members again.
// Switching groups relies on that last step to refresh the whole dialog.
void CDlgChartProfile::FillXAxisList()
{
    UpdateEnableStates();
    // Clearing loses the selection but not the choice, which is kept in m_xChannel and found again
    // by ShowMembers.
    m_xAxisList->clear();
    // Each entry carries its channel number as data, with -1 for the point number. Positions can't
    // serve for this because drawn columns are left out: with channels 1 and 2 of four drawn, the
    // rows hold -1, 0 and 3, so row 2 is channel 3.
    m_xAxisList->addItem(Lang("Reference Point", "参考点"), -1);
    ZrDataBase* db = m_pane ? m_pane->Database() : nullptr;
    const int count = db ? db->GetChannelCount() : 0;
    for (int i = 0; i < count; ++i) {
        const auto& groups = m_pane->Groups();
        const bool drawn = std::any_of(groups.begin(), groups.end(), [i](const ProfileCurveGroup& g) { return g.Holds(i); });
        if (!drawn)
            m_xAxisList->addItem(db->GetChannelName(i), i);
    }
    ShowMembers();
}

void CDlgChartProfile::ShowMembers()
{
    // A value with no matching entry shows as no selection. ReadControls skips such a list, so a
    // stored value outside the list survives instead of being replaced: symbol 7 among four
    // entries shows nothing and stays 7.
    auto setIndex = [](QComboBox* box, int value) { box->setCurrentIndex(value >= 0 && value < box->count() ? value : -1); };
    setIndex(m_symbolCombo, m_symbol);
    setIndex(m_sizeCombo, m_symbolSize);
    setIndex(m_curveTypeCombo, m_curveType);
    setIndex(m_widthCombo, m_lineWidth);
    setIndex(m_lineTypeCombo, m_lineType);
    setIndex(m_yAxisList, m_yAxisLink);
    // None selected when the X channel is now drawn as a curve.
    m_xAxisList->setCurrentIndex(m_xAxisList->findData(m_xChannel));
    m_logCheck->setChecked(m_log != 0);
    m_logBaseEdit->setText(m_logBaseText);
    m_dataIdCheck->setChecked(m_dataId != 0);
    m_breakCheck->setChecked(m_breakAtNull != 0);
    m_decimateCheck->setChecked(m_decimate != 0);
    m_xGridCheck->setChecked(m_xGrid != 0);
    m_xBandsCheck->setChecked(m_xBands != 0);
    m_yGridCheck->setChecked(m_yGrid != 0);
    m_yBandsCheck->setChecked(m_yBands != 0);
    ShowColourOnButton();
}

// Takes everything but the X axis list, which only OnXAxisChanged reads. A list with no selection
// leaves its member alone, and a ticked box is always kept as 1. The logarithm base is taken as
// typed, without a check.
void CDlgChartProfile::ReadControls()
{
    auto read = [](QComboBox* box, int& value) {
        if (box->currentIndex() >= 0)
            value = box->currentIndex();
    };
    read(m_symbolCombo, m_symbol);
    read(m_sizeCombo, m_symbolSize);
    read(m_curveTypeCombo, m_curveType);
    read(m_widthCombo, m_lineWidth);
    read(m_lineTypeCombo, m_lineType);
    read(m_yAxisList, m_yAxisLink);
    m_log = m_logCheck->isChecked() ? 1 : 0;
    m_logBaseText = m_logBaseEdit->text();
    m_dataId = m_dataIdCheck->isChecked() ? 1 : 0;
    m_breakAtNull = m_breakCheck->isChecked() ? 1 : 0;
    m_decimate = m_decimateCheck->isChecked() ? 1 : 0;
    m_xGrid = m_xGridCheck->isChecked() ? 1 : 0;
    m_xBands = m_xBandsCheck->isChecked() ? 1 : 0;
    m_yGrid = m_yGridCheck->isChecked() ? 1 : 0;
    m_yBands = m_yBandsCheck->isChecked() ? 1 : 0;
}

void CDlgChartProfile::ShowColourOnButton()
{
    // Both branches of the conditional give a temporary, which the const reference keeps alive
    // until the end of the method. Without a pane it is an empty list, so `single` is false.
    const auto& groups = m_pane ? m_pane->Groups() : std::vector<ProfileCurveGroup>{};
    const bool single = m_currentGroup >= 0 && static_cast<std::size_t>(m_currentGroup) < groups.size()
        && groups[static_cast<std::size_t>(m_currentGroup)].colours.size() == 1;
    // A one-curve group shows its colour as a swatch on the button.
    if (single) {
        QPixmap swatch(14, 14);
        swatch.fill(ColourFromRef(m_singleColour));
        m_colourButton->setIcon(QIcon(swatch));
    } else {
        // Clears the swatch left by a one-curve group shown before.
        m_colourButton->setIcon(QIcon());
    }
}

void CDlgChartProfile::OnStyleChanged()
{
    if (!m_ready)
        return;
    // The order matters: the enabled states and the stored group both come from the members that
    // ReadControls has just filled, and the pane must hold the new values before it applies them.
    ReadControls();
    UpdateEnableStates();
    StoreGroup(m_currentGroup);
    m_pane->ApplySettings();
}

void CDlgChartProfile::OnXAxisChanged()
{
    if (!m_ready)
        return;
    ReadControls();
    const int selected = m_xAxisList->currentIndex();
    // Uses the entry's data rather than its position, because the two differ as soon as a column
    // is left out. With no selection the former channel stays.
    if (selected >= 0)
        m_xChannel = m_xAxisList->itemData(selected).toInt();
    StoreGroup(m_currentGroup);
    // StoreGroup sets the same channel, but returns before that when the group index is out of
    // range.
    m_pane->SetXChannel(m_xChannel);
    m_pane->Refresh();
}

void CDlgChartProfile::OnLogClicked()
{
    if (!m_ready)
        return;
    ReadControls();
    // The base can be edited only while the logarithm is on; eventFilter skips the text check
    // while the edit is disabled.
    m_logBaseEdit->setEnabled(m_log != 0);
    StoreGroup(m_currentGroup);
    m_pane->Refresh();
}

// Accepts "e" in either case or a number, then stores and redraws. Other text is replaced by the
// last accepted one and nothing is stored. The result tells whether the text was accepted.
bool CDlgChartProfile::OnLogBaseEdited()
{
    if (!m_ready)
        return false;
    ReadControls();
    const QString text = m_logBaseText.trimmed();
    const bool isE = text.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0;
    if (!isE && !ProcessTools::IsNumber(text) && text != QLatin1String("0")) {
        // Restores the member as well as the edit, so that a later StoreGroup doesn't meet the
        // refused text.
        m_logBaseText = m_acceptedBaseText;
        m_logBaseEdit->setText(m_logBaseText);
        // Shown in English whatever the language.
        zr::ZrMessageBox::Info(QStringLiteral("Please input a valid number!"), QStringLiteral("Tip!"), this);
        return false;
    }
    // Must follow the check, or refused text would become the one to fall back to.
    m_acceptedBaseText = m_logBaseText;
    StoreGroup(m_currentGroup);
    m_pane->Refresh();
    return true;
}

void CDlgChartProfile::OnCurveSelected()
{
    if (!m_ready)
        return;
    const int selected = m_curveList->currentIndex();
    if (selected < 0)
        return;
    // The old group has to be stored first: LoadGroup overwrites the members and drops the
    // template colours, so edits still held there would be lost.
    StoreGroup(m_currentGroup);
    m_currentGroup = selected;
    LoadGroup(m_currentGroup);
    FillXAxisList();
}

// Each component lies between 0 and 254. Used for curves that a template has too few colours for.
QColor CDlgChartProfile::RandomColour()
{
    const int green = static_cast<int>(m_random() % 255);
    const int blue = static_cast<int>(m_random() % 255);
    const int red = static_cast<int>(m_random() % 255);
    return QColor(red, green, blue);
}

// Reports a failed read to the user and returns the colours that were read. The list is empty
// unless at least one row was good, which may also be the case for a damaged file.
std::vector<std::int32_t> CDlgChartProfile::ReadColourTemplate(const QString& path)
{
    using zr::profile::ColourTemplate;
    ColourTemplate read = zr::profile::ReadColourTemplateFile(path);
    switch (read.status) {
    case ColourTemplate::kOk:
        break;
    case ColourTemplate::kCannotOpen:
        zr::ZrMessageBox::Warning(Lang("The colour template %1 cannot be opened.", "无法打开颜色模板 %1。")
                                      .arg(QDir::toNativeSeparators(path)),
                                  QStringLiteral("Tip!"), this);
        break;
    case ColourTemplate::kTooLarge:
        // %2 is the limit in whole megabytes.
        zr::ZrMessageBox::Warning(Lang("The colour template %1 is larger than %2 MB and is not read.",
                                       "颜色模板 %1 大于 %2 MB，未读取。")
                                      .arg(QDir::toNativeSeparators(path))
                                      .arg(zr::profile::kMaxTemplateBytes / (1024 * 1024)),
                                  QStringLiteral("Tip!"), this);
        break;
    case ColourTemplate::kUnsupported:
        // Shown in English whatever the language.
        zr::ZrMessageBox::Show(QStringLiteral("The color format is not currently supported. If you need support, "
                                              "please contact the developer!"));
        break;
    case ColourTemplate::kDamaged:
        if (read.colours.empty())
            zr::ZrMessageBox::Warning(Lang("Line %1 of the colour template is not a row of whole numbers; no colour "
                                           "was read.",
                                           "颜色模板第 %1 行不是整数行；未读取到颜色。")
                                          .arg(read.badLine),
                                      QStringLiteral("Tip!"), this);
        else
            zr::ZrMessageBox::Warning(Lang("Line %1 of the colour template is not a row of whole numbers; the %2 "
                                           "colours before it are used.",
                                           "颜色模板第 %1 行不是整数行；使用其前面的 %2 种颜色。")
                                          .arg(read.badLine)
                                          .arg(read.colours.size()),
                                      QStringLiteral("Tip!"), this);
        break;
    }
    // `read.colours` is a member of a local, which a plain return would copy; the move avoids
    // that.
    return std::move(read.colours);
}

// Recolours the chart at once, but leaves the group's own colours to the next StoreGroup, which
// takes them from m_singleColour or m_templateColours. One curve gets the colour picker, several
// get a template file.
void CDlgChartProfile::OnCurveColour()
{
    if (!m_ready)
        return;
    const int selected = m_curveList->currentIndex();
    auto& groups = m_pane->MutableGroups();
    if (selected < 0 || static_cast<std::size_t>(selected) >= groups.size())
        return;
    ProfileCurveGroup& g = groups[static_cast<std::size_t>(selected)];
    CChartCtrl* chart = m_pane->Chart();
    if (g.colours.size() == 1) {
        QColor chosen;
        if (!zr::ZrColorPicker::GetColor(ColourFromRef(m_singleColour), chosen, this) || !chosen.isValid())
            return;
        const std::int32_t ref = RefFromColour(chosen);
        // Choosing the same colour again changes nothing, so the redraw is skipped.
        if (ref == m_singleColour)
            return;
        m_singleColour = ref;
        const QColor colour = ColourFromRef(ref);
        // Series are matched by the text of the group's entry, ignoring case, so every series with
        // that name gets the colour.
        const QString name = m_curveList->currentText();
        for (int i = 0; i < chart->GetSeriesCount(); ++i) {
            CChartSeries* s = chart->GetSeries(i);
            if (s && s->GetName().compare(name, Qt::CaseInsensitive) == 0)
                s->SetColour(colour);
        }
        if (g.yAxis)
            g.yAxis->SetColour(colour);
        chart->Render();
        chart->update();
        // The swatch is drawn from m_singleColour, which already holds the new colour.
        ShowColourOnButton();
        return;
    }
    QString path = zr::ZrFilePicker::GetOpenFileName(Lang("Select Color Template", "选择颜色模板"),
                                                     QFileInfo(ZoralTools::GetDefaultTblColor()).absolutePath(),
                                                     Lang("Color Template (*.tbl)", "颜色模板 (*.tbl)"), this);
    if (path.isEmpty())
        return;
    // Completes a typed name such as "inks" to "inks.tbl". An existing file without a suffix is
    // used under its own name.
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".tbl");
    const std::vector<std::int32_t> colours = ReadColourTemplate(path);
    const std::size_t c = g.colours.size();
    const std::size_t n = colours.size();
    // An unusable template changes nothing.
    if (c == 0 || n == 0)
        return;
    // Spreads the curves over the template: 12 colours for 4 curves give step 3 and entries 0, 3,
    // 6 and 9. With 4 colours for 6 curves the step is 1, so the first four curves take the
    // template's colours and the last two get random ones.
    const std::size_t step = std::max<std::size_t>(1, n / c);
    m_templateColours.clear();
    CChartSeries* first = nullptr;
    for (std::size_t k = 0; k < c; ++k) {
        // k < c and step <= n / c (or 1 when n < c), so k * step stays below
        // n + c: no overflow.
        const std::size_t at = k * step;
        const std::int32_t ref = at < n ? colours[at] : RefFromColour(RandomColour());
        // A curve may have no series in the chart. Its colour is still recorded below, so the list
        // keeps one colour per curve, in the order of g.colours.
        CChartSeries* s = k < g.seriesIds.size() ? chart->GetSeries(g.seriesIds[k]) : nullptr;
        if (s) {
            s->SetColour(ColourFromRef(ref));
            if (!first)
                first = s;
        }
        // Random colours are recorded too, so that StoreGroup keeps the ones the chart shows.
        m_templateColours.push_back(ref);
    }
    // The axis can have just one colour and takes that of the first curve found in the chart.
    if (first && g.yAxis)
        g.yAxis->SetColour(first->GetColour());
    chart->Render();
    chart->update();
}

void CDlgChartProfile::OnOK()
{
    // Without a line or groups there is nothing to store, and OK simply closes the dialog.
    if (m_ready) {
        ReadControls();
        StoreGroup(m_currentGroup);
    }
    accept();
}

bool CDlgChartProfile::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the edit for another control checks the text; switching to
    // another window or opening a menu does not.
    if (watched == m_logBaseEdit && event->type() == QEvent::FocusOut && m_logBaseEdit->isEnabled()) {
        // The cast is valid because the event type was checked to be FocusOut.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            OnLogBaseEdited();
    }
    // The event is passed on in every case, so the text check doesn't keep the edit from handling
    // its loss of focus.
    return CZoralDialogEx::eventFilter(watched, event);
}
