/*
 * Lets the user edit how a colour symbol legend is placed and labelled, working on its own copy of
 * the values. SetValues copies the caller's values into m_values and shows them. From then on the
 * text in the controls is the working state, and both the estimate and the map pick change only
 * that text. accept() runs OnOK, which checks the controls and lets ReadValues copy them back into
 * m_values in one step. Values() therefore reflects the user's edits only once OK has succeeded.
 */
#include "map/dialogs/symbols/CDlgColorSymbolLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace {

// More rows than any legend needs; a typed count beyond it is refused rather
// than filling the page with symbols.
constexpr int kMaxColorLegendSymbols = 1000;

// Used for the numeric fields other than the position. ReadValues parses the shown text back, so
// any digits dropped by this formatting are also gone from the stored value after OK.
QString ColorLegendNumberText(double v)
{
    return zr::FormatTrimmed(v, 6);
}

} // namespace

// Creates the controls first and calls ShowValues last, because that call writes to nearly all of
// them through their member pointers.
CDlgColorSymbolLegend::CDlgColorSymbolLegend(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Color Symbols Legend", "彩色符号图例"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ColorSymbolsLegend.htm"));

    m_title = new QLineEdit(this);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    // Read-only stops typing but not setText, so the position can still change through SetValues
    // and a pick on the map.
    m_x->setReadOnly(true);
    m_y->setReadOnly(true);
    m_fontSize = new QLineEdit(this);
    m_count = new QLineEdit(this);
    m_start = new QLineEdit(this);
    m_increment = new QLineEdit(this);
    m_estimate = new QPushButton(Tr("Estimate", "估算"), this);
    m_spacing = new QLineEdit(this);
    m_decimals = new QLineEdit(this);
    m_rounding = new QComboBox(this);
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_title->setMinimumWidth(200);
    // The item order is part of the stored data: the index is saved as the rounding code, and
    // RoundLegendValue turns it into a unit of 10^(index - 1). Index 3, hundreds, gives 100; index
    // 0 leaves values alone. New items cannot be inserted in between without changing that
    // function.
    m_rounding->addItems({Tr("No Rounding", "不取整"), Tr("Round to Units Digit", "取整到个位"),
                          Tr("Round to Tens Digit", "取整到十位"), Tr("Round to Hundreds Digit", "取整到百位"),
                          Tr("Round to Thousands Digit", "取整到千位"),
                          Tr("Round to Ten Thousands Digit", "取整到万位")});
    m_location->setToolTip(Tr("Click the legend's upper left corner on the map", "在地图上点击图例的左上角"));
    m_estimate->setToolTip(Tr("Spread the symbols evenly up to the largest data value",
                              "按最大数据值均匀分布符号"));

    auto* incrementRow = new QWidget(this);
    auto* incrementLayout = new QHBoxLayout(incrementRow);
    incrementLayout->setContentsMargins(0, 0, 0, 0);
    incrementLayout->addWidget(m_increment, 1);
    incrementLayout->addWidget(m_estimate);

    auto* form = new QFormLayout;
    form->addRow(Tr("Title", "标题"), m_title);
    form->addRow(Tr("X Point", "X 坐标"), m_x);
    form->addRow(Tr("Y Point", "Y 坐标"), m_y);
    form->addRow(Tr("Font Size", "字体大小"), m_fontSize);
    form->addRow(Tr("Number of Symbols", "符号个数"), m_count);
    form->addRow(Tr("Starting Value", "起始值"), m_start);
    form->addRow(Tr("Draw Increment", "绘制增量"), incrementRow);
    form->addRow(Tr("Symbol Spacing(mm)", "符号间距(mm)"), m_spacing);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Data Rounding", "数据取整"), m_rounding);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Keep these legend values", "保存图例参数"));
    buttons->addButton(m_location, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_estimate, &QPushButton::clicked, this, [this] { OnEstimate(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
    ShowValues();
}

CDlgColorSymbolLegend::~CDlgColorSymbolLegend() = default;

void CDlgColorSymbolLegend::SetValues(const zr::colorsym::ColorLegendParam& values)
{
    m_values = values;
    ShowValues();
}

// Only stores the targets; OnLocation reads them when the pick starts. The view is held in a
// QPointer and becomes null if the view is destroyed, while the frame is a plain pointer and has
// to outlive the dialog's use of it.
void CDlgColorSymbolLegend::SetPickTarget(zr::CDlgMapView* view, CMainFrame* frame)
{
    m_view = view;
    m_frame = frame;
}

void CDlgColorSymbolLegend::ShowValues()
{
    const zr::colorsym::ColorLegendParam& v = m_values;
    m_title->setText(v.title);
    m_x->setText(zr::FormatTrimmed(v.x, 12));
    m_y->setText(zr::FormatTrimmed(v.y, 12));
    m_fontSize->setText(ColorLegendNumberText(v.fontSize));
    m_count->setText(QString::number(v.count));
    m_start->setText(ColorLegendNumberText(v.start));
    m_increment->setText(ColorLegendNumberText(v.increment));
    m_spacing->setText(ColorLegendNumberText(v.spacing));
    m_decimals->setText(QString::number(v.decimals));
    // A rounding code outside the list shows no selection instead of a wrong one, and OnOK's check
    // on this list covers that state.
    m_rounding->setCurrentIndex(v.rounding >= 0 && v.rounding < m_rounding->count() ? v.rounding : -1);
}

bool CDlgColorSymbolLegend::ReadValues()
{
    // Starting from a copy of m_values keeps fields that have no control, such as the largest data
    // value that OnEstimate needs. The copy replaces m_values only if every number parsed, so a
    // failure halfway leaves the old values whole.
    zr::colorsym::ColorLegendParam v = m_values;
    bool ok = true;
    const auto real = [&ok](QLineEdit* edit, double& out) {
        bool good = false;
        const double d = edit->text().trimmed().toDouble(&good);
        if (good && std::isfinite(d))
            out = d;
        else
            ok = false;
    };
    const auto whole = [&ok](QLineEdit* edit, int& out) {
        bool good = false;
        const int i = edit->text().trimmed().toInt(&good);
        if (good)
            out = i;
        else
            ok = false;
    };
    v.title = m_title->text();
    real(m_x, v.x);
    real(m_y, v.y);
    real(m_fontSize, v.fontSize);
    whole(m_count, v.count);
    real(m_start, v.start);
    real(m_increment, v.increment);
    real(m_spacing, v.spacing);
    whole(m_decimals, v.decimals);
    v.rounding = m_rounding->currentIndex();
    if (ok)
        m_values = v;
    return ok;
}

// With a largest value of 100, a start of 20 and 4 symbols the increment becomes 20.
// BuildColorLegend then draws rows at 20, 40, 60 and 80, one step short of the largest value.
// Nothing is stored until OK.
void CDlgColorSymbolLegend::OnEstimate()
{
    bool good = false;
    const int count = m_count->text().trimmed().toInt(&good);
    // This overwrites the flag of the count's parse, which does no harm: a failed toInt returns 0,
    // and the count test below rejects that.
    const double start = m_start->text().trimmed().toDouble(&good);
    if (count > 0 && good)
        m_increment->setText(ColorLegendNumberText((m_values.largest - start) / count));
}

void CDlgColorSymbolLegend::OnLocation()
{
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Point;
    request.instruction = Tr("Please use the mouse to locate the upper left corner of the text box",
                             "请用鼠标在地图上点击文字框的左上角");
    request.view = m_view;
    request.frame = m_frame;
    // Runs when the pick ends and takes the page from the view that was actually picked in, not
    // from m_view. Without a page or its draw context the click cannot be converted, so the old
    // position stays.
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView& picked) {
        zr::CDlgMapView& view = zr::PlanViewOf(picked);
        zr::model::ZrBasemap* page = view.GetPage();
        if (const zr::model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr)
            OnLocationPicked(points, *dc);
    };
    zr::MapPickSession::Instance().Start(*this, std::move(request));
}

void CDlgColorSymbolLegend::OnLocationPicked(const std::vector<zr::model::D2DPoint>& points,
                                             const zr::model::MapDrawContext& dc)
{
    if (points.empty())
        return;
    // BuildColorLegend places its group in page units, so a map coordinate stored here unconverted
    // would put the legend in the wrong place.
    const zr::model::D2DPoint p = dc.MapToPage(points.front());
    m_x->setText(QString::number(p.x, 'f', 12));
    m_y->setText(QString::number(p.y, 'f', 12));
}

// Checks in three stages: the registered control checks, the ranges, then the parse in ReadValues.
// Only the last one changes m_values, so a refusal at any stage keeps the earlier values.
bool CDlgColorSymbolLegend::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    AddCheckEditBox(m_fontSize, kReal, true);
    AddCheckEditBox(m_count, kInteger, true);
    AddCheckEditBox(m_start, kReal, true);
    AddCheckEditBox(m_increment, kPositiveReal, true);
    AddCheckEditBox(m_spacing, kPositiveReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckComboBox(m_rounding, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // A text that fails to parse counts as 0 here and passes the range test, but ReadValues parses
    // it again and refuses it.
    const int count = m_count->text().trimmed().toInt();
    const int decimals = m_decimals->text().trimmed().toInt();
    // A count of 0 is allowed and leaves a legend with at most its title. The limit of 15 decimals
    // matches the clamp in LegendLabel. The message below spells out 1000, so it has to change
    // together with kMaxColorLegendSymbols.
    if (count < 0 || count > kMaxColorLegendSymbols || decimals < 0 || decimals > 15) {
        zr::ZrMessageBox::Warning(
            Tr("The number of symbols must be from 0 to 1000 and the decimal places from 0 to 15!",
               "符号个数须在 0 到 1000 之间，小数位数须在 0 到 15 之间！"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    return ReadValues();
}

// A refused check returns without closing, so the user can correct the entries in place.
void CDlgColorSymbolLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
