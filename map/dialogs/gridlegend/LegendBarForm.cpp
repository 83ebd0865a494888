/*
 * Provides the input rows that describe a legend bar and moves their values between widgets, saved
 * settings and a legend item. The widgets are children of the dialog and sit in the form layout
 * the caller passes in. Reset has to run before Apply, because it creates the list entries that
 * saved choices refer to. On OK, CheckAndRead validates and parses the inputs into a
 * LegendBarValues, which WriteInto then copies to the legend. List positions serve directly as the
 * codes stored in settings and legend, so the order of the entries is part of the data format.
 */
#include "map/dialogs/gridlegend/LegendBarForm.h"

#include "app/resources/ZrIcons.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/CLegend.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrGrid.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <utility>

namespace zr::mapdlg {

namespace {

// Apply and Remember share these keys; renaming one loses the inputs already saved under it.
const QString kKeyTitle = QStringLiteral("Title");
const QString kKeyFontSize = QStringLiteral("FontSize");
const QString kKeyDecimals = QStringLiteral("Decimals");
const QString kKeyHeight = QStringLiteral("Height");
const QString kKeyWidth = QStringLiteral("Width");
const QString kKeyX = QStringLiteral("XLocation");
const QString kKeyY = QStringLiteral("YLocation");
const QString kKeyStyle = QStringLiteral("Style");
// Some keys differ from their field: DrawBorder holds the interval line choice, AnnoteSize the
// number of labels and BothSides the label ends.
const QString kKeyDrawBorder = QStringLiteral("DrawBorder");
const QString kKeyRound = QStringLiteral("Round");
const QString kKeyAnnoteSize = QStringLiteral("AnnoteSize");
const QString kKeyBothSides = QStringLiteral("BothSides");

// Defaults of the lists: "Vertical", "Draw Border Only", "Label Start and
// End".
constexpr int kDefaultStyle = 0;
// These defaults are positions in the lists filled by Reset and must change along with the order
// there.
constexpr int kDefaultIntervalLine = 1;
constexpr int kDefaultLabelEnds = 0;

// A list without a choice gives "-1".
QString IndexText(const QComboBox* list) { return QString::asprintf("%d", list->currentIndex()); }

} // namespace

// The dialog owns the widgets as their Qt parent, so the pointers kept here are valid only while
// the dialog lives.
LegendBarForm::LegendBarForm(CZoralDialogEx& dialog, QFormLayout& form, Options options)
    : m_options(std::move(options))
{
    title = new QLineEdit(&dialog);
    fontSize = new QLineEdit(&dialog);
    decimals = new QLineEdit(&dialog);
    barHeight = new QLineEdit(&dialog);
    barWidth = new QLineEdit(&dialog);
    x = new QLineEdit(&dialog);
    y = new QLineEdit(&dialog);
    style = new QComboBox(&dialog);
    intervalLine = new QComboBox(&dialog);
    rounding = new QComboBox(&dialog);
    labelCount = new QLineEdit(&dialog);
    labelEnds = new QComboBox(&dialog);
    marquee = new QPushButton(Tr("Marquee Locate", "框选定位"), &dialog);
    marquee->setIcon(zr::OwnIcon(QStringLiteral("cursor-crosshair")));
    x->setToolTip(Tr("Left edge of the bar, page centimetres", "色标左边界，图面厘米"));
    y->setToolTip(Tr("Top edge of the bar, page centimetres", "色标上边界，图面厘米"));

    form.addRow(Tr("Title", "标题"), title);
    form.addRow(Tr("Font Size", "字体大小"), fontSize);
    form.addRow(Tr("Decimal Places", "小数位数"), decimals);
    form.addRow(Tr("Color Bar Height", "色标高度"), barHeight);
    // The labels are read from m_options because the parameter has already been moved from.
    form.addRow(m_options.widthLabel, barWidth);
    form.addRow(m_options.xLabel, x);
    form.addRow(Tr("Y Point", "Y 坐标"), y);
    form.addRow(Tr("Style", "样式"), style);
    form.addRow(Tr("Interval Line Style", "间隔线样式"), intervalLine);
    form.addRow(Tr("Data Rounding", "数据取整"), rounding);
    form.addRow(Tr("Number of Labels", "标注个数"), labelCount);
    form.addRow(m_options.labelEndsLabel, labelEnds);
    // The stretch pushes the button to the right, and a row added without a label spans both
    // columns.
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(marquee);
    form.addRow(locate);
}

void LegendBarForm::Reset()
{
    // The lists are emptied first, so calling Reset again does not double their entries.
    for (QComboBox* list : {style, intervalLine, rounding, labelEnds})
        list->clear();
    for (QLineEdit* edit : {title, fontSize, decimals, barHeight, barWidth, x, y, labelCount})
        edit->clear();
    // WriteInto passes this index on as the legend's Orientation: 0 is vertical, 1 horizontal.
    style->addItems({Tr("Vertical", "垂直"), Tr("Horizontal", "水平")});
    // The index becomes the legend's FrameStyle, so 1 is the border alone and 3 the spacing lines
    // alone.
    intervalLine->addItems({Tr("Draw All", "全部绘制"), Tr("Draw Border Only", "只绘制边框"),
                            Tr("Draw None", "都不绘制"), Tr("Draw Spacing Lines Only", "只绘制间隔线")});
    // From index 1 on, entry n names the digit worth 10 to the power n - 1: index 1 is units,
    // index 3 is hundreds (10 squared).
    rounding->addItems({Tr("No Rounding", "不取整"), Tr("Round to Units Digit", "取整到个位"),
                        Tr("Round to Tens Digit", "取整到十位"), Tr("Round to Hundreds Digit", "取整到百位"),
                        Tr("Round to Thousands Digit", "取整到千位"),
                        Tr("Round to Ten Thousands Digit", "取整到万位")});
    labelEnds->addItems({Tr("Label Start and End", "标注起点和终点"), Tr("Only Label Start", "只标注起点"),
                         Tr("Only Label End", "只标注终点"), Tr("Not Label Start and End", "不标注起点和终点")});
    style->setCurrentIndex(kDefaultStyle);
    intervalLine->setCurrentIndex(kDefaultIntervalLine);
    // The caller's default has to be one of the six positions, 0 to 5.
    rounding->setCurrentIndex(m_options.defaultRounding);
    labelEnds->setCurrentIndex(kDefaultLabelEnds);
    // Title, bar size and position get no default; they stay empty until settings, typing or a
    // marquee pick fill them.
    labelCount->setText(QStringLiteral("10"));
    fontSize->setText(QStringLiteral("2"));
    decimals->setText(QStringLiteral("0"));
}

void LegendBarForm::Apply(const MapDialogSettings& settings)
{
    settings.ApplyText(title, kKeyTitle);
    settings.ApplyText(fontSize, kKeyFontSize);
    settings.ApplyText(decimals, kKeyDecimals);
    settings.ApplyText(barHeight, kKeyHeight);
    settings.ApplyText(barWidth, kKeyWidth);
    settings.ApplyText(x, kKeyX);
    settings.ApplyText(y, kKeyY);
    settings.ApplyIndex(style, kKeyStyle);
    // Remember branches on the same option, so a choice must be read back in the form it was
    // written: a saved "1" matches no entry when looked up as text.
    if (m_options.intervalLineAsText) {
        // A text no entry has keeps the default rather than leaving the
        // list without a choice.
        const int at = intervalLine->findText(settings.Text(kKeyDrawBorder));
        if (at >= 0)
            intervalLine->setCurrentIndex(at);
    } else {
        settings.ApplyIndex(intervalLine, kKeyDrawBorder);
    }
    settings.ApplyIndex(rounding, kKeyRound);
    settings.ApplyText(labelCount, kKeyAnnoteSize);
    settings.ApplyIndex(labelEnds, kKeyBothSides);
}

// Only fills the settings object with the texts as they were typed; writing it to its file is left
// to the caller.
void LegendBarForm::Remember(MapDialogSettings& settings) const
{
    settings.SetText(kKeyTitle, title->text());
    settings.SetText(kKeyFontSize, fontSize->text());
    settings.SetText(kKeyDecimals, decimals->text());
    settings.SetText(kKeyHeight, barHeight->text());
    settings.SetText(kKeyWidth, barWidth->text());
    settings.SetText(kKeyX, x->text());
    settings.SetText(kKeyY, y->text());
    settings.SetText(kKeyStyle, IndexText(style));
    settings.SetText(kKeyDrawBorder, m_options.intervalLineAsText ? intervalLine->currentText()
                                                                  : IndexText(intervalLine));
    settings.SetText(kKeyRound, IndexText(rounding));
    settings.SetText(kKeyAnnoteSize, labelCount->text());
    settings.SetText(kKeyBothSides, IndexText(labelEnds));
}

// The title has no check, so it may be empty. The position is registered as a plain real rather
// than a positive one, unlike the sizes, since a bar may start at zero.
void LegendBarForm::AddChecks(CZoralDialogEx& dialog) const
{
    dialog.AddCheckEditBox(fontSize, CZoralDialogEx::kPositiveReal, true);
    dialog.AddCheckEditBox(decimals, CZoralDialogEx::kInteger, true);
    dialog.AddCheckEditBox(barHeight, CZoralDialogEx::kPositiveReal, true);
    dialog.AddCheckEditBox(barWidth, CZoralDialogEx::kPositiveReal, true);
    dialog.AddCheckEditBox(x, CZoralDialogEx::kReal, true);
    dialog.AddCheckEditBox(y, CZoralDialogEx::kReal, true);
    dialog.AddCheckComboBox(style, CZoralDialogEx::kTextNotEmpty, true);
    dialog.AddCheckComboBox(intervalLine, CZoralDialogEx::kTextNotEmpty, true);
    dialog.AddCheckComboBox(rounding, CZoralDialogEx::kTextNotEmpty, true);
    dialog.AddCheckEditBox(labelCount, CZoralDialogEx::kPositiveInteger, true);
    dialog.AddCheckComboBox(labelEnds, CZoralDialogEx::kTextNotEmpty, true);
}

// On failure the numeric members may be partly overwritten, so the caller must not use the values
// then.
bool LegendBarForm::Read(LegendBarValues& values, QWidget* parent) const
{
    bool numbers = zr::ParseInt(decimals->text(), values.decimals) && zr::ParseInt(labelCount->text(), values.labelCount);
    // The earlier result stands last in the condition, so each field is still parsed after one has
    // failed, and one failure keeps the result false. The finite test turns away infinities and
    // NaN that a parser may accept as numbers.
    for (const auto& [edit, value] : {std::pair{fontSize, &values.fontSize}, std::pair{barHeight, &values.heightMm},
                                      std::pair{barWidth, &values.widthMm}, std::pair{x, &values.x},
                                      std::pair{y, &values.y}})
        numbers = zr::ParseDouble(edit->text(), *value) && std::isfinite(*value) && numbers;
    if (!numbers) {
        zr::ZrMessageBox::Warning(Tr("The sizes and coordinates must be finite numbers!", "尺寸和坐标必须是有限的数值！"),
                                  QStringLiteral("Tip!"), parent);
        return false;
    }
    values.title = title->text();
    values.style = style->currentIndex();
    values.intervalLine = intervalLine->currentIndex();
    values.rounding = rounding->currentIndex();
    values.labelEnds = labelEnds->currentIndex();
    return true;
}

// The caller fills the list and must store each layer's page key as the item data, which
// ChosenGrid reads.
QComboBox* LegendBarForm::AddGridList(CZoralDialogEx& dialog, QFormLayout& form)
{
    auto* list = new QComboBox(&dialog);
    list->setMinimumWidth(240);
    list->setToolTip(Tr("The grid layer whose colours the legend explains", "图例所说明颜色的网格图层"));
    form.addRow(Tr("Reference Grid", "参考网格"), list);
    return list;
}

bool LegendBarForm::CheckAndRead(CZoralDialogEx& dialog, QComboBox* gridList, LegendBarValues& values) const
{
    // The check set belongs to the dialog and OK can be pressed repeatedly, so the checks of the
    // previous attempt are removed before they are registered again.
    dialog.ClearCheckSet();
    dialog.AddCheckComboBox(gridList, CZoralDialogEx::kTextNotEmpty, true);
    AddChecks(dialog);
    // A failed check returns before any parsing, leaving the values untouched.
    if (!dialog.CheckControlSet())
        return false;
    return Read(values, &dialog);
}

zr::model::ZrGrid* LegendBarForm::ChosenGrid(const zr::model::ZrBase* page, const QComboBox& gridList)
{
    if (!page || gridList.currentIndex() < 0)
        return nullptr;
    // Looking the layer up by key on each call avoids holding a pointer to a layer that may since
    // have been removed. The cast also gives null when the key now belongs to a group that is no
    // grid.
    return dynamic_cast<zr::model::ZrGrid*>(page->FindGroup(gridList.currentData().toString()));
}

// Expects page centimetres. The position stays in centimetres while the size is shown in
// millimetres: xmin 2 and xmax 3.5 give X 2.000000 and a width of 15.000000.
void LegendBarForm::ShowRectangle(const zr::model::D2DBox& rect)
{
    x->setText(QString::asprintf("%0.6f", rect.xmin));
    // The Y field means the top edge and takes the smaller y, as page y grows downwards here.
    y->setText(QString::asprintf("%0.6f", rect.ymin));
    barWidth->setText(QString::asprintf("%0.6f", (rect.xmax - rect.xmin) * 10.0));
    barHeight->setText(QString::asprintf("%0.6f", (rect.ymax - rect.ymin) * 10.0));
}

// Leaves the legend's grid name, colours and class values alone; the caller sets those and then
// builds the legend.
void LegendBarForm::WriteInto(zr::items::CLegend& legend, const LegendBarValues& values)
{
    legend.Title = values.title;
    legend.TextSize = values.fontSize;
    legend.Decimals = values.decimals;
    // Undoes the factor of ten of ShowRectangle: a width of 15 mm is stored as 1.5 cm. X and Y are
    // already in centimetres and are copied unchanged.
    legend.Height = values.heightMm / 10.0;
    legend.Width = values.widthMm / 10.0;
    legend.X = values.x;
    legend.Y = values.y;
    legend.Orientation = values.style;
    legend.FrameStyle = values.intervalLine;
    legend.Rounding = values.rounding;
    legend.MaxLabelCount = values.labelCount;
    legend.Ends = values.labelEnds;
}

} // namespace zr::mapdlg
