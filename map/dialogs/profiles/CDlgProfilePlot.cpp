/*
 * Collects the settings of a stacked profile map for one data column of a line database, and has
 * the layer built on a map page. Page, database and settings are to be in place before Initialize,
 * which fills the controls and keeps the page's map units per centimetre for later. The estimate
 * buttons and a change of column write statistics of the data into the text fields. On OK the
 * controls are checked, read into one parameter record, compared with the data, converted to map
 * units and passed to the builder. The inputs are stored once the layer has been built.
 */
#include "map/dialogs/profiles/CDlgProfilePlot.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/dialogs/profiles/StackedProfileEstimates.h"
#include "map/dialogs/profiles/StackedProfileLayers.h"
#include "map/items/SurveyColumns.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using zr::mapdlg::Tr;

namespace {

const QString kProfilePlotSection = QStringLiteral("ProfilePlot");

QComboBox* MakeProfileList(QWidget* parent, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->addItems(items);
    return list;
}

// The order is part of the meaning: the list position goes straight into the parameter record, so
// No is 0 and Yes is 1.
QStringList ProfileNoYes()
{
    return {Tr("No", "否"), Tr("Yes", "是")};
}

// An edit with its "Estimate" button on one row.
QWidget* ProfileEstimateRow(QWidget* parent, QLineEdit* edit, QPushButton* button)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// Text that is empty or not a number reads as 0. OnOK therefore runs its checks on the text before
// it relies on these numbers.
double ProfileNumber(const QLineEdit* edit)
{
    return edit->text().trimmed().toDouble();
}

} // namespace

CDlgProfilePlot::CDlgProfilePlot(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Stacked Profile Map", "剖面平面图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\StackedProfileMap.htm"));

    m_column = new QComboBox(this);
    m_column->setMinimumWidth(160);
    m_scale = new QLineEdit(this);
    m_scaleEstimate = new QPushButton(Tr("Estimate", "估算"), this);
    m_base = new QLineEdit(this);
    m_baseEstimate = new QPushButton(Tr("Estimate", "估算"), this);
    // The position becomes BaseLineSelect unchanged, 0 for the flight line and 1 for the preset
    // line, so entries must not be reordered.
    m_baseline = MakeProfileList(this, {Tr("Flight Line", "测线"), Tr("Preset Line", "预设直线")});
    m_smooth = MakeProfileList(this, ProfileNoYes());
    m_fullVisible = MakeProfileList(this, ProfileNoYes());
    m_drawLine = MakeProfileList(this, ProfileNoYes());
    m_lineButton = new zr::ZrColorButton(this);
    m_lineSize = new QLineEdit(this);
    m_lineType = new QComboBox(this);
    const char* const types[][2] = {{"Solid", "实线"},           {"Long Dashes", "长划线"},
                                    {"Dotted", "点线"},          {"Short Dashes", "短划线"},
                                    {"Long/short Dash", "长短划线"}, {"Short,Dotted Line", "短划点线"}};
    // Each entry carries its style code as item data. The parameter record takes that code, while
    // the settings store the position in the list.
    for (int i = 0; i < 6; ++i)
        m_lineType->addItem(Tr(types[i][0], types[i][1]), zr::StyleCodeFromPosition(i));
    m_linePitch = new QLineEdit(this);
    // The greyed 5 is the value ReadControls uses when the field is left empty; the two must stay
    // equal.
    m_linePitch->setPlaceholderText(QStringLiteral("5"));
    m_positiveButton = new zr::ZrColorButton(this);
    m_negativeButton = new zr::ZrColorButton(this);
    m_classes = new QLineEdit(this);
    m_spacing = new QLineEdit(this);
    // An empty field is a valid choice here: it reaches the record as a gap of 0.
    m_spacing->setPlaceholderText(Tr("no limit", "不限"));
    m_spacingEstimate = new QPushButton(Tr("Estimate", "估算"), this);
    const QString forward = Tr("Forward(the after drawn suppress the first drawn)", "正序（后绘制的压盖先绘制的）");
    const QString inverse = Tr("Inverse(the first drawn suppress the after drawn)", "逆序（先绘制的压盖后绘制的）");
    // The two lists hold the same texts in opposite order. Position 0 means forward for the
    // positive fill and inverse for the negative one, and these positions go into PositiveInvert
    // and NegativeInvert as they are.
    m_positiveOrder = MakeProfileList(this, {forward, inverse});
    m_negativeOrder = MakeProfileList(this, {inverse, forward});
    m_stacking = MakeProfileList(this, {Tr("Top High Value", "高值在上"), Tr("Top Low Value", "低值在上")});

    for (QLineEdit* edit : {m_scale, m_base, m_spacing})
        edit->setMinimumWidth(130);
    m_scale->setToolTip(Tr("Value units per centimetre of the page", "每页面厘米代表的数值单位"));
    m_spacing->setToolTip(
        Tr("Points farther apart (map units) are not joined", "相距更远（地图单位）的点不连接"));

    auto* dataBox = new QGroupBox(Tr("Profile", "剖面"), this);
    auto* data = new QFormLayout(dataBox);
    data->addRow(Tr("Data Column for Drawing", "绘图数据列"), m_column);
    data->addRow(Tr("Profile Curve Scale", "剖面曲线比例"), ProfileEstimateRow(dataBox, m_scale, m_scaleEstimate));
    data->addRow(Tr("Profile Curve Baseline Value", "剖面曲线基线值"),
                 ProfileEstimateRow(dataBox, m_base, m_baseEstimate));
    data->addRow(Tr("Baseline Selection", "基线选择"), m_baseline);
    data->addRow(Tr("Is the Profile Curve Smooth?", "剖面曲线是否光滑？"), m_smooth);
    data->addRow(Tr("Profile Curve is Fully Displayed?", "剖面曲线是否完全显示？"), m_fullVisible);
    data->addRow(Tr("Maximum Spacing of Points", "最大点距"),
                 ProfileEstimateRow(dataBox, m_spacing, m_spacingEstimate));

    auto* drawBox = new QGroupBox(Tr("Drawing", "绘制"), this);
    auto* draw = new QFormLayout(drawBox);
    draw->addRow(Tr("Draw the Profile Curve?", "是否绘制剖面曲线？"), m_drawLine);
    draw->addRow(Tr("Line Color", "线颜色"), m_lineButton);
    draw->addRow(Tr("Line Size", "线宽"), m_lineSize);
    draw->addRow(Tr("Line Type", "线型"), m_lineType);
    draw->addRow(Tr("Line Type Spacing(mm)", "线型间距(mm)"), m_linePitch);

    auto* fillBox = new QGroupBox(Tr("Fill", "填充"), this);
    auto* fill = new QFormLayout(fillBox);
    fill->addRow(Tr("Positive Fill Color", "正值填充颜色"), m_positiveButton);
    fill->addRow(Tr("Negative Fill Color", "负值填充颜色"), m_negativeButton);
    fill->addRow(Tr("Color Gradient Level≤64", "颜色渐变级数≤64"), m_classes);
    fill->addRow(Tr("Positive Drawing Order", "正值绘制顺序"), m_positiveOrder);
    fill->addRow(Tr("Negative Drawing Order", "负值绘制顺序"), m_negativeOrder);
    fill->addRow(Tr("Overall Stacking Order", "整体叠放顺序"), m_stacking);

    auto* left = new QVBoxLayout;
    left->addWidget(dataBox);
    left->addWidget(drawBox);
    left->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(fillBox, 1, Qt::AlignTop);
    auto* buttons = zrtool::MakeToolButtons(
        this, Tr("Draw the profiles of the selected lines on the map", "在地图上绘制所选测线的剖面"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    connect(m_scaleEstimate, &QPushButton::clicked, this, [this] { OnEstimateScale(); });
    connect(m_baseEstimate, &QPushButton::clicked, this, [this] { OnEstimateBase(); });
    connect(m_spacingEstimate, &QPushButton::clicked, this, [this] { OnEstimateSpacing(); });
    // The activated signal is sent when the user picks an entry, not when code sets the index.
    // Initialize can thus select a column without the estimates overwriting the remembered scale
    // and baseline.
    connect(m_column, &QComboBox::activated, this, [this] { OnColumnChosen(); });
    // The chosen colour comes back through the setter, which keeps the stored value and the
    // button's display in step. The two fill colours work the same way.
    zr::plots::AskColorOnClick(m_lineButton, this, m_lineColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetLineColor(color); });
    zr::plots::AskColorOnClick(m_positiveButton, this, m_positiveColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetPositiveColor(color); });
    zr::plots::AskColorOnClick(m_negativeButton, this, m_negativeColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetNegativeColor(color); });
}

CDlgProfilePlot::~CDlgProfilePlot() = default;

// The page follows from the document, and a null document clears it. Call this before Initialize,
// which takes the map units per centimetre from the page.
void CDlgProfilePlot::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

// Replaces the settings object but does not touch the controls; Initialize has to run afterwards
// for remembered values to appear.
void CDlgProfilePlot::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kProfilePlotSection, projectFolder);
}

void CDlgProfilePlot::SetLineColor(std::uint32_t color)
{
    m_lineColor = color;
    m_lineButton->SetColor(color);
}

void CDlgProfilePlot::SetPositiveColor(std::uint32_t color)
{
    m_positiveColor = color;
    m_positiveButton->SetColor(color);
}

void CDlgProfilePlot::SetNegativeColor(std::uint32_t color)
{
    m_negativeColor = color;
    m_negativeButton->SetColor(color);
}

// Empties the controls, sets the defaults, then lays the remembered inputs over them. The order
// lets a stored value win over its default.
void CDlgProfilePlot::Initialize()
{
    m_column->clear();
    for (QLineEdit* edit : {m_scale, m_base, m_lineSize, m_linePitch, m_classes, m_spacing})
        edit->clear();
    // Position -1 leaves a list without a choice, the state these lists keep when there is no data
    // to work on.
    for (QComboBox* list : {m_baseline, m_smooth, m_fullVisible, m_drawLine, m_lineType, m_positiveOrder,
                            m_negativeOrder, m_stacking})
        list->setCurrentIndex(-1);
    // Worked out before the early return below, so it is set even when no data is open. The 0.0
    // stands for no page, and OnOK turns back without a page before it divides by this value.
    m_mapPerCm = m_page ? zr::profiles::MapUnitsPerPageCm(*m_page) : 0.0;
    // With no database or no current line there are no columns to offer, so the controls stay
    // blank.
    if (!m_db || !m_db->GetCurLine())
        return;

    zr::plots::FillColumnList(m_column, *m_db);
    // The list must be filled first, since an index can be selected only once its entry exists.
    m_column->setCurrentIndex(zr::plots::FirstDataColumn(*m_db));
    m_baseline->setCurrentIndex(0);
    // Position 1 is Yes, for this list and the two after it.
    m_smooth->setCurrentIndex(1);
    m_fullVisible->setCurrentIndex(1);
    m_drawLine->setCurrentIndex(1);
    m_lineSize->setText(QStringLiteral("0.15"));
    m_lineType->setCurrentIndex(0);
    m_classes->setText(QStringLiteral("12"));
    m_positiveOrder->setCurrentIndex(0);
    m_negativeOrder->setCurrentIndex(0);
    // Position 1 is "Top Low Value".
    m_stacking->setCurrentIndex(1);
    // The colours start in locals so that a stored one can replace its default first; the setters
    // at the end then update member and button together. In the 0x00BBGGRR order used for layer
    // colours, the positive default is red and the negative one blue.
    std::uint32_t line = 0;
    std::uint32_t positive = 0x0000FF;
    std::uint32_t negative = 0xFF0000;

    using zr::plots::ApplyStoredIndex;
    ApplyStoredIndex(m_settings, m_column, QStringLiteral("ProfileChannel"));
    m_settings.ApplyText(m_scale, QStringLiteral("ProfileScale"));
    m_settings.ApplyText(m_base, QStringLiteral("ProfileBase"));
    ApplyStoredIndex(m_settings, m_baseline, QStringLiteral("BaseLineSelect"));
    ApplyStoredIndex(m_settings, m_smooth, QStringLiteral("Smooth"));
    ApplyStoredIndex(m_settings, m_fullVisible, QStringLiteral("FullVisible"));
    ApplyStoredIndex(m_settings, m_drawLine, QStringLiteral("DrawLine"));
    zr::plots::StoredColor(m_settings, QStringLiteral("LineColor"), line);
    m_settings.ApplyText(m_lineSize, QStringLiteral("LineThickness"));
    ApplyStoredIndex(m_settings, m_lineType, QStringLiteral("LineStyle"));
    m_settings.ApplyText(m_linePitch, QStringLiteral("LinePitch"));
    zr::plots::StoredColor(m_settings, QStringLiteral("PositiveFillColor"), positive);
    zr::plots::StoredColor(m_settings, QStringLiteral("NegativeFillColor"), negative);
    m_settings.ApplyText(m_classes, QStringLiteral("ColorClassNum"));
    m_settings.ApplyText(m_spacing, QStringLiteral("MaxDownLineGap"));
    ApplyStoredIndex(m_settings, m_positiveOrder, QStringLiteral("PositiveInvert"));
    ApplyStoredIndex(m_settings, m_negativeOrder, QStringLiteral("NegativeInvert"));
    ApplyStoredIndex(m_settings, m_stacking, QStringLiteral("Order"));
    SetLineColor(line);
    SetPositiveColor(positive);
    SetNegativeColor(negative);
}

// Takes the column's deviation as value units per page centimetre. With a deviation of 25, a value
// 25 above the baseline is drawn 1 cm away from it.
void CDlgProfilePlot::OnEstimateScale()
{
    if (!m_db)
        return;
    const auto stats = zr::profiles::ProfileColumnStatistics(*m_db, m_column->currentIndex());
    m_scale->setText(zr::profiles::EstimateText(stats.deviation));
}

// Takes the column's mean as the baseline, so the curve swings to both sides of it.
void CDlgProfilePlot::OnEstimateBase()
{
    if (!m_db)
        return;
    const auto stats = zr::profiles::ProfileColumnStatistics(*m_db, m_column->currentIndex());
    m_base->setText(zr::profiles::EstimateText(stats.mean));
}

// Choosing a column replaces both the scale and the baseline, even if they were typed by hand,
// because figures for the former column say little about the new one.
void CDlgProfilePlot::OnColumnChosen()
{
    if (!m_db)
        return;
    // Both figures come from one pass over the column.
    const auto stats = zr::profiles::ProfileColumnStatistics(*m_db, m_column->currentIndex());
    m_scale->setText(zr::profiles::EstimateText(stats.deviation));
    m_base->setText(zr::profiles::EstimateText(stats.mean));
}

void CDlgProfilePlot::OnEstimateSpacing()
{
    if (!m_db)
        return;
    // The page's projection text goes along with the data; without a page an empty text is passed.
    const auto estimate = zr::profiles::EstimateLineSpacing(*m_db, m_page ? m_page->GetProj4String() : QString());
    if (estimate.result == zr::profiles::SpacingEstimate::NoCoordinateColumns) {
        zr::ZrMessageBox::Info(QStringLiteral("Please set the X/Y column!"), QStringLiteral("Tip!"), this);
        return;
    }
    // Other outcomes leave the spacing field as it was.
    if (estimate.result == zr::profiles::SpacingEstimate::Estimated)
        m_spacing->setText(zr::profiles::SpacingText(estimate.spacing));
}

// Copies the controls into a record without checking them. Lists give their position, or -1 when
// nothing is chosen. ProfileScale is still per page centimetre here; OnOK converts it before the
// record is used for building.
zr::items::ProfilePlotParam CDlgProfilePlot::ReadControls() const
{
    zr::items::ProfilePlotParam p;
    p.ProfileChannel = m_column->currentIndex();
    p.ProfileScale = ProfileNumber(m_scale);
    p.ProfileBase = ProfileNumber(m_base);
    p.BaseLineSelect = m_baseline->currentIndex();
    p.ReservedDouble = 0.0;
    p.DrawLine = m_drawLine->currentIndex();
    p.Smooth = m_smooth->currentIndex();
    p.LineColor = static_cast<std::int32_t>(m_lineColor);
    p.LineThickness = ProfileNumber(m_lineSize);
    // Without a selection the item data would read as 0, which could pass for a real style code,
    // so -1 is given instead.
    p.LineStyle = m_lineType->currentIndex() >= 0 ? m_lineType->currentData().toInt() : -1;
    p.LinePitch = m_linePitch->text().trimmed().isEmpty() ? 5.0 : ProfileNumber(m_linePitch);
    p.PositiveFillColor = static_cast<std::int32_t>(m_positiveColor);
    p.NegativeFillColor = static_cast<std::int32_t>(m_negativeColor);
    p.MaxDownLineGap = ProfileNumber(m_spacing); // an empty text reads 0
    p.ReservedInt = 0;
    p.PositiveInvert = m_positiveOrder->currentIndex();
    p.NegativeInvert = m_negativeOrder->currentIndex();
    p.Order = m_stacking->currentIndex();
    p.ColorClassNum = m_classes->text().trimmed().toInt();
    p.FullVisible = m_fullVisible->currentIndex();
    return p;
}

// Compares the entered figures with the column's mean and deviation and asks about unusual ones;
// No ends with false. The scale must be the typed one, per page centimetre, as that is what the
// deviation is measured against. The caller makes sure that m_db is set.
bool CDlgProfilePlot::ConfirmAgainstData(double base, double scale)
{
    const auto stats = zr::profiles::ProfileColumnStatistics(*m_db, m_column->currentIndex());
    const double c = stats.mean;
    const double d = stats.deviation;
    const auto ask = [this](const QString& text) {
        return zr::ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::Information, this) == QMessageBox::Yes;
    };
    // With a mean of 100 and a deviation of 10, baselines from 70 to 130 pass without a question.
    // A deviation of 0 shrinks that range to the mean itself.
    if (base > c + 3.0 * d &&
        !ask(QStringLiteral("The baseline value is too large? \ndo you want to use the current setting?")))
        return false;
    if (base < c - 3.0 * d &&
        !ask(QStringLiteral("The baseline value is too small? \ndo you want to use the current setting?")))
        return false;
    // For a deviation of 10, scales from 0.5 to 200 pass without a question. For a deviation of 0,
    // any scale other than 0 brings it up.
    if ((scale > 20.0 * d || scale < d / 20.0) &&
        !ask(QStringLiteral("The coefficient is much larger than the standard value, or much smaller than the "
                            "standard value?\nDo you want to use the current setting?")))
        return false;
    return true;
}

// Takes the state from before the work, so a dialog that was not on screen when OnOK began is not
// brought up by a failure.
void CDlgProfilePlot::Reappear(bool wasVisible)
{
    if (wasVisible)
        show();
}

// The order is deliberate: control checks, ranges, page and data, questions to the user, then
// building. Until the layer is built, a return of false leaves m_placed, m_param and the settings
// unchanged.
bool CDlgProfilePlot::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    AddCheckEditBox(m_scale, kReal, true);
    AddCheckEditBox(m_base, kReal, true);
    for (QComboBox* list : {m_baseline, m_smooth, m_fullVisible, m_drawLine})
        AddCheckComboBox(list, kTextNotEmpty, true);
    AddCheckEditBox(m_lineSize, kReal, true);
    AddCheckComboBox(m_lineType, kTextNotEmpty, true);
    // Pitch and spacing may be left empty, since ReadControls has a meaning for that; their text
    // is checked only when there is some.
    if (!m_linePitch->text().trimmed().isEmpty())
        AddCheckEditBox(m_linePitch, kReal, true);
    AddCheckEditBox(m_classes, kPositiveInteger, true);
    if (!m_spacing->text().trimmed().isEmpty())
        AddCheckEditBox(m_spacing, kReal, true);
    for (QComboBox* list : {m_positiveOrder, m_negativeOrder, m_stacking})
        AddCheckComboBox(list, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;

    zr::items::ProfilePlotParam param = ReadControls();
    // Tested on the parsed number, after the text check: 64 is still accepted, 65 is refused.
    if (param.ColorClassNum > 64 || param.ColorClassNum < 0) {
        zr::ZrMessageBox::Warning(QStringLiteral("The input color level should between 0 and 64, please reinput!"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    // Written as a negation so that a value that is not a number is refused along with zero and
    // negative ones.
    if (!(param.LineThickness > 0.0)) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The lineweight setting is incorrect, please enter a number greater than 0!"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    // Must come before the questions and the builder, which use both pointers without testing
    // them.
    if (!m_page || !m_db) {
        zr::ZrMessageBox::Warning(QStringLiteral("The data pointer is invalid!"), QStringLiteral("Tip!"), this);
        return false;
    }
    // Without coordinates nothing can be drawn: said before any question.
    if (m_db->GetXIndex() < 0 || m_db->GetYIndex() < 0) {
        zr::items::ShowNoCoordinateColumns();
        return false;
    }
    // Kept apart because the questions need the value per page centimetre, while the record needs
    // it per map unit. An entered 50 with 1000 map units to the centimetre is stored as 0.05; the
    // legend dialog multiplies it back to 50.
    const double enteredScale = param.ProfileScale;
    if (!ConfirmAgainstData(param.ProfileBase, enteredScale))
        return false;
    // The record holds value units per map unit.
    param.ProfileScale = enteredScale / m_mapPerCm;

    // Out of sight while it works; back when it stays open.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::items::CProfilePlot* placed = nullptr;
    // Any result other than Built brings the dialog back with its inputs intact, so the user can
    // correct them and try again.
    if (zr::profiles::PlaceStackedProfile(builder, *m_db, param, &placed) != zr::mapdlg::LayerBuildResult::Built) {
        Reappear(wasVisible);
        return false;
    }
    // Set after success only, so both describe the last layer that was really built.
    m_placed = placed;
    m_param = param;

    // Lists are remembered by position, which matches how ApplyStoredIndex selects them in
    // Initialize.
    const auto index = [](const QComboBox* list) { return QString::number(list->currentIndex()); };
    m_settings.SetText(QStringLiteral("ProfileChannel"), index(m_column));
    // The typed text is stored, not param.ProfileScale, which is per map unit by now. Storing that
    // one would show 0.05 instead of 50 the next time.
    m_settings.SetText(QStringLiteral("ProfileScale"), m_scale->text());
    m_settings.SetText(QStringLiteral("ProfileBase"), m_base->text());
    m_settings.SetText(QStringLiteral("BaseLineSelect"), index(m_baseline));
    m_settings.SetText(QStringLiteral("Smooth"), index(m_smooth));
    m_settings.SetText(QStringLiteral("FullVisible"), index(m_fullVisible));
    m_settings.SetText(QStringLiteral("DrawLine"), index(m_drawLine));
    m_settings.SetText(QStringLiteral("LineColor"), QString::number(m_lineColor));
    m_settings.SetText(QStringLiteral("LineThickness"), m_lineSize->text());
    // The position in the list and not the style code, unlike the LineStyle in the parameter
    // record.
    m_settings.SetText(QStringLiteral("LineStyle"), index(m_lineType));
    m_settings.SetText(QStringLiteral("LinePitch"), m_linePitch->text());
    m_settings.SetText(QStringLiteral("PositiveFillColor"), QString::number(m_positiveColor));
    m_settings.SetText(QStringLiteral("NegativeFillColor"), QString::number(m_negativeColor));
    m_settings.SetText(QStringLiteral("ColorClassNum"), m_classes->text());
    m_settings.SetText(QStringLiteral("MaxDownLineGap"), m_spacing->text());
    m_settings.SetText(QStringLiteral("PositiveInvert"), index(m_positiveOrder));
    m_settings.SetText(QStringLiteral("NegativeInvert"), index(m_negativeOrder));
    m_settings.SetText(QStringLiteral("Order"), index(m_stacking));
    m_settings.Write();
    return true;
}

// The base class closes the dialog, so it is called only after OnOK has succeeded.
void CDlgProfilePlot::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
