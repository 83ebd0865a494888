/*
 * Runs the dialog that draws a colour legend, a scale legend or both for a graded symbol layer of
 * the map. The caller hands over the document, the legend flags and the settings file first, since
 * Initialize reads all three to fill the layer list and the fields. Choosing another reference
 * layer resets the ticks and the values that come from the layer, and a Location button fills a
 * legend's corner from a click on the map. On OK the ticked legends are checked, tried out on
 * throwaway groups, and only then saved as settings and placed on the page. The layer pointers are
 * kept in step with the rows of the list.
 */
#include "map/dialogs/symbols/CDlgClrProportionalLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/items/CColorAndProportional.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstddef>

using zr::mapdlg::Tr;

namespace {

const QString kGradedLegendHelpColor = QStringLiteral(
    "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ColorGradingSymbolsLegend.htm");
const QString kGradedLegendHelpScale = QStringLiteral(
    "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ScaleGradingSymbolsLegend.htm");
const QString kGradedLegendHelpBoth = QStringLiteral(
    "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ColorScaleGradingSymbolsLegend.htm");

QLineEdit* GradedLegendEdit(QWidget* parent, int width = 90)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(width);
    return edit;
}

// Both legends open with their titles, the lower left corner and the font
// size: makes those edits in `box` and lays them out as the first rows of the
// box's form, which the caller goes on filling.
QFormLayout* GradedLegendHead(QGroupBox* box, CDlgClrProportionalLegend::LegendHeadControls& controls)
{
    // The two titles get wider boxes than the numbers, which use the default width of 90.
    controls.title = GradedLegendEdit(box, 150);
    controls.subtitle = GradedLegendEdit(box, 150);
    controls.x = GradedLegendEdit(box);
    controls.y = GradedLegendEdit(box);
    controls.fontSize = GradedLegendEdit(box);
    // Giving the box as parent installs the form as the box's layout, so rows the caller adds
    // later appear in it as well.
    auto* form = new QFormLayout(box);
    form->addRow(Tr("Title", "标题"), controls.title);
    form->addRow(Tr("Subtitle", "副标题"), controls.subtitle);
    form->addRow(Tr("X(cm)", "X(cm)"), controls.x);
    form->addRow(Tr("Y(cm)", "Y(cm)"), controls.y);
    form->addRow(Tr("Font Size(mm)", "字体大小(mm)"), controls.fontSize);
    return form;
}

// The button that picks the legend's place on the map, as the form's last row.
QPushButton* GradedLegendLocation(QGroupBox* box, QFormLayout* form)
{
    auto* location = new QPushButton(Tr("Location", "定位"), box);
    location->setToolTip(
        Tr("Click the lower left corner of the legend on the map", "在地图上点击图例的左下角"));
    form->addRow(QString(), location);
    return location;
}

// Does not report text that fails to parse; OnOK runs its field checks before the boxes are read
// through here.
double GradedLegendNumber(const QLineEdit* edit)
{
    double value = 0.0;
    zr::ParseDouble(edit->text(), value);
    return value;
}

} // namespace

CDlgClrProportionalLegend::CDlgClrProportionalLegend(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Color Grading Scale Symbol Map", "颜色分级比例符号图"));
    // Stands until SetLegendFlags picks the topic that fits the legends asked for.
    m_helpTopic = kGradedLegendHelpBoth;
    SetHelpPath(m_helpTopic);

    m_layerList = new QComboBox(this);
    m_layerList->setMinimumWidth(260);
    auto* top = new QFormLayout;
    top->addRow(Tr("Reference Layer", "参考图层"), m_layerList);

    m_colorBox = new QGroupBox(Tr("Color Symbol Legend", "颜色符号图例"), this);
    // The tick in the box's title is what OnOK reads to decide whether this legend is drawn; Qt
    // also disables the fields inside while it is off.
    m_colorBox->setCheckable(true);
    QFormLayout* colorForm = GradedLegendHead(m_colorBox, m_color);
    m_color.scaleFactor = GradedLegendEdit(m_colorBox);
    m_color.scaleFactor->setToolTip(Tr("Multiplies the symbol sizes of the grades", "各级符号大小乘以此系数"));
    colorForm->addRow(Tr("Scale Factor", "缩放系数"), m_color.scaleFactor);
    m_color.location = GradedLegendLocation(m_colorBox, colorForm);

    m_scaleBox = new QGroupBox(Tr("Scale Symbol Legend", "比例符号图例"), this);
    m_scaleBox->setCheckable(true);
    QFormLayout* scaleForm = GradedLegendHead(m_scaleBox, m_scale);
    m_scale.base = GradedLegendEdit(m_scaleBox);
    m_scale.scaleFactor = GradedLegendEdit(m_scaleBox);
    // By this formula a base of 100 and a factor of 50 give the value 300 a symbol of (300 - 100)
    // / 50 = 4 mm. A larger factor therefore makes smaller symbols, the reverse of the colour
    // legend's factor, which multiplies.
    m_scale.scaleFactor->setToolTip(
        Tr("Symbol size (mm) = (value - base value) / scale factor", "符号大小(mm) = (数值 - 基值) / 缩放系数"));
    m_scale.number = GradedLegendEdit(m_scaleBox);
    // Together with the number and the increment this sets the values shown: minimum 100,
    // increment 50 and number 4 stand for 100, 150, 200 and 250.
    m_scale.minimum = GradedLegendEdit(m_scaleBox);
    m_scale.minimum->setToolTip(Tr("Value of the first symbol", "第一个符号的数值"));
    m_scale.increment = GradedLegendEdit(m_scaleBox);
    m_scale.increment->setToolTip(Tr("Value step between symbols", "相邻符号的数值间隔"));
    scaleForm->addRow(Tr("Base Value", "基值"), m_scale.base);
    scaleForm->addRow(Tr("Scale Factor", "缩放系数"), m_scale.scaleFactor);
    scaleForm->addRow(Tr("Number", "符号个数"), m_scale.number);
    scaleForm->addRow(Tr("Minimum", "最小值"), m_scale.minimum);
    scaleForm->addRow(Tr("Increment", "增量"), m_scale.increment);
    m_scale.location = GradedLegendLocation(m_scaleBox, scaleForm);

    auto* boxes = new QHBoxLayout;
    // The colour box has seven rows and the scale box eleven; aligned to the top, the shorter one
    // keeps its own height instead of being stretched.
    boxes->addWidget(m_colorBox, 0, Qt::AlignTop);
    boxes->addWidget(m_scaleBox, 0, Qt::AlignTop);

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtons(this, Tr("Draw the ticked legends on the map", "在地图上绘制所选图例"));
    // Only the text changes: the button keeps its standard Ok role.
    if (QPushButton* draw = buttons->button(QDialogButtonBox::Ok)) {
        draw->setText(Tr("Draw", "绘制"));
        draw->setDefault(true);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(boxes);
    layout->addWidget(buttons);

    connect(m_layerList, &QComboBox::currentIndexChanged, this, [this] { OnReferenceLayerChange(); });
    connect(m_color.location, &QPushButton::clicked, this, [this] { OnLocation(Legend::Color); });
    connect(m_scale.location, &QPushButton::clicked, this, [this] { OnLocation(Legend::Scale); });
}

CDlgClrProportionalLegend::~CDlgClrProportionalLegend() = default;

// The flags are the ticks the boxes start with, not a limit on what can be drawn.
// OnReferenceLayerChange reads them, so set them before Initialize; a later call changes the help
// topic at once but the ticks only at the next layer change. With both flags off the topic is the
// same as with both on.
void CDlgClrProportionalLegend::SetLegendFlags(bool colorLegend, bool scaleLegend)
{
    m_colorFlag = colorLegend;
    m_scaleFlag = scaleLegend;
    if (colorLegend && !scaleLegend)
        m_helpTopic = kGradedLegendHelpColor;
    else if (!colorLegend && scaleLegend)
        m_helpTopic = kGradedLegendHelpScale;
    else
        m_helpTopic = kGradedLegendHelpBoth;
    SetHelpPath(m_helpTopic);
}

// The page is fetched once and kept, and Initialize lists its layers, so this has to come first.
// Without a document the list stays empty and both boxes end up disabled.
void CDlgClrProportionalLegend::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

// Both are handed on by OnLocation in its pick request, so set them before a Location button can
// be pressed.
void CDlgClrProportionalLegend::SetPickView(zr::CDlgMapView* view, CMainFrame* frame)
{
    m_view = view;
    m_frame = frame;
}

// Only prepares the store; the saved texts reach the fields when Initialize calls LoadSettings.
void CDlgClrProportionalLegend::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, QString::fromLatin1(kSettingsSection), projectFolder);
}

void CDlgClrProportionalLegend::Initialize()
{
    {
        // Clearing the list and adding its first row both change the current index. Unblocked,
        // that would run OnReferenceLayerChange while the rows and m_layers are still being
        // rebuilt; it is called once below instead.
        const QSignalBlocker block(m_layerList);
        m_layerList->clear();
        m_layers.clear();
        if (m_page) {
            for (int i = 0; i < m_page->GetGroupCount(); ++i) {
                zr::model::CBaseGroup* group = m_page->GetGroupAt(i);
                // A layer has to pass both tests, the class and the stored group type, to be
                // offered as a reference.
                auto* layer = dynamic_cast<zr::items::CColorAndProportional*>(group);
                if (!layer || group->type != zr::model::kGroupTypeColorAndProportional)
                    continue;
                // Pushed in the same pass as its row, so row i of the list is m_layers[i];
                // ReferenceLayer depends on that.
                m_layers.push_back(layer);
                m_layerList->addItem(layer->GetName());
            }
        }
        m_layerList->setCurrentIndex(m_layers.empty() ? -1 : 0);
    }
    m_color.fontSize->setText(QStringLiteral("2.5"));
    m_color.scaleFactor->setText(QStringLiteral("1"));
    m_scale.fontSize->setText(QStringLiteral("2.5"));
    m_scale.number->setText(QStringLiteral("4"));
    // The first value and the step have no default; unless saved texts fill them, the user must
    // enter them before a scale legend passes OnOK.
    m_scale.minimum->clear();
    m_scale.increment->clear();
    // The layer's values go in first and the saved settings after them, so a saved title can
    // replace the channel name taken from the layer. Swapping the two calls would let the layer
    // overwrite the saved titles.
    OnReferenceLayerChange();
    LoadSettings();
}

// An empty list has index -1 and gives null, which callers take as no reference layer.
zr::items::CColorAndProportional* CDlgClrProportionalLegend::ReferenceLayer() const
{
    const int index = m_layerList->currentIndex();
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return nullptr;
    return m_layers[static_cast<std::size_t>(index)];
}

// Looks for the same address among the page's groups without reading the layer itself, so it can
// answer for a pointer whose layer has since left the page.
bool CDlgClrProportionalLegend::LayerOnPage(const zr::items::CColorAndProportional* layer) const
{
    if (!layer || !m_page)
        return false;
    for (int i = 0; i < m_page->GetGroupCount(); ++i)
        if (m_page->GetGroupAt(i) == layer)
            return true;
    return false;
}

void CDlgClrProportionalLegend::OnReferenceLayerChange()
{
    const zr::items::CColorAndProportional* layer = ReferenceLayer();
    // With no layer to describe, neither legend can be ticked, and OnOK finds both boxes disabled.
    if (!layer) {
        m_colorBox->setChecked(false);
        m_scaleBox->setChecked(false);
        m_colorBox->setEnabled(false);
        m_scaleBox->setEnabled(false);
        return;
    }
    const auto& p = layer->Param;
    const bool color = p.ColorGrading != 0;
    const bool scale = p.ScaledSymbols != 0;
    // Text is replaced only for a grading the layer has; otherwise the old text stays in a box
    // that is disabled below.
    if (color)
        m_color.title->setText(p.ClrChannel);
    // Ticked only when the layer has the grading and the caller asked for the legend. For a layer
    // with both gradings opened with the colour flag alone, the colour box starts ticked and the
    // scale box unticked but enabled, so the user can still add it. Ticks set by hand are lost
    // when the layer changes.
    m_colorBox->setChecked(color && m_colorFlag);
    m_colorBox->setEnabled(color);
    if (scale) {
        m_scale.title->setText(p.PpChannel);
        // Base and factor are taken from the layer, so the legend starts with the sizing the layer
        // itself holds; the user may still change them.
        m_scale.base->setText(zr::FormatTrimmed(p.PpBase));
        m_scale.scaleFactor->setText(zr::FormatTrimmed(p.PpCoefficient));
    }
    m_scaleBox->setChecked(scale && m_scaleFlag);
    m_scaleBox->setEnabled(scale);
}

// The scale legend's base and scale factor are left out here and in SaveSettings: they belong to
// the reference layer and would be wrong for another one. Each key must be spelled exactly as in
// SaveSettings, or the saved text is not found again.
void CDlgClrProportionalLegend::LoadSettings()
{
    m_settings.ApplyText(m_color.title, QStringLiteral("ClrTitle"));
    m_settings.ApplyText(m_color.subtitle, QStringLiteral("ClrSubTitle"));
    m_settings.ApplyText(m_color.x, QStringLiteral("ClrX"));
    m_settings.ApplyText(m_color.y, QStringLiteral("ClrY"));
    m_settings.ApplyText(m_color.fontSize, QStringLiteral("ClrFontSize"));
    m_settings.ApplyText(m_color.scaleFactor, QStringLiteral("ClrCoefficient"));
    m_settings.ApplyText(m_scale.title, QStringLiteral("PpTitle"));
    m_settings.ApplyText(m_scale.subtitle, QStringLiteral("PpSubTitle"));
    m_settings.ApplyText(m_scale.x, QStringLiteral("PpX"));
    m_settings.ApplyText(m_scale.y, QStringLiteral("PpY"));
    m_settings.ApplyText(m_scale.fontSize, QStringLiteral("PpFontSize"));
    m_settings.ApplyText(m_scale.number, QStringLiteral("SymbolNum"));
    m_settings.ApplyText(m_scale.minimum, QStringLiteral("PpMinPlot"));
    m_settings.ApplyText(m_scale.increment, QStringLiteral("PpDPolt"));
}

// Stores the texts of both legends, including one that is not ticked and whose fields OnOK has not
// checked.
void CDlgClrProportionalLegend::SaveSettings()
{
    m_settings.SetText(QStringLiteral("ClrTitle"), m_color.title->text());
    m_settings.SetText(QStringLiteral("ClrSubTitle"), m_color.subtitle->text());
    m_settings.SetText(QStringLiteral("ClrX"), m_color.x->text());
    m_settings.SetText(QStringLiteral("ClrY"), m_color.y->text());
    m_settings.SetText(QStringLiteral("ClrFontSize"), m_color.fontSize->text());
    m_settings.SetText(QStringLiteral("ClrCoefficient"), m_color.scaleFactor->text());
    m_settings.SetText(QStringLiteral("PpTitle"), m_scale.title->text());
    m_settings.SetText(QStringLiteral("PpSubTitle"), m_scale.subtitle->text());
    m_settings.SetText(QStringLiteral("PpX"), m_scale.x->text());
    m_settings.SetText(QStringLiteral("PpY"), m_scale.y->text());
    m_settings.SetText(QStringLiteral("PpFontSize"), m_scale.fontSize->text());
    m_settings.SetText(QStringLiteral("SymbolNum"), m_scale.number->text());
    m_settings.SetText(QStringLiteral("PpMinPlot"), m_scale.minimum->text());
    m_settings.SetText(QStringLiteral("PpDPolt"), m_scale.increment->text());
    // Comes last so that it covers all the texts set above.
    m_settings.Write();
}

bool CDlgClrProportionalLegend::OnLocation(Legend legend)
{
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Point;
    request.instruction = Tr("Locate the lower left corner of the legend", "请点击图例的左下角");
    request.view = m_view;
    request.frame = m_frame;
    // The callback runs once the pick is done, so the legend is captured by value to remember
    // which button started it.
    request.completed = [this, legend](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView& picked) {
        zr::CDlgMapView& view = zr::PlanViewOf(picked);
        OnLocationPicked(legend, points, view);
    };
    // The request is moved away here and must not be used afterwards; the result is the session's
    // own answer to the start.
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

void CDlgClrProportionalLegend::OnLocationPicked(Legend legend, const std::vector<zr::model::D2DPoint>& points,
                                                 zr::CDlgMapView& view)
{
    // The page is that of the view clicked in, not the stored m_page, because the conversion below
    // has to use the draw context the point was picked under.
    zr::model::ZrBasemap* page = view.GetPage();
    const zr::model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr;
    // Without a point or a draw context the boxes keep what they held.
    if (points.empty() || !dc)
        return;
    // The click arrives in map coordinates, while the legend's corner is entered in page units,
    // labelled cm in the form.
    const zr::model::D2DPoint at = dc->MapToPage(points.front());
    QLineEdit* x = legend == Legend::Color ? m_color.x : m_scale.x;
    QLineEdit* y = legend == Legend::Color ? m_color.y : m_scale.y;
    // Writes twelve fixed decimals, so 12.5 appears as 12.500000000000 and hardly any of the
    // picked position is lost to rounding.
    x->setText(zr::Format("%0.12f", at.x));
    y->setText(zr::Format("%0.12f", at.y));
}

// Reads the boxes afresh at each call. OnOK calls it once for the trial and once for the placing,
// with no user input between them on the way through, so both see the same numbers.
zr::gradedlegend::ColorLegendInput CDlgClrProportionalLegend::ColorInput() const
{
    zr::gradedlegend::ColorLegendInput in;
    in.x = GradedLegendNumber(m_color.x);
    in.y = GradedLegendNumber(m_color.y);
    in.fontSize = GradedLegendNumber(m_color.fontSize);
    in.scaleFactor = GradedLegendNumber(m_color.scaleFactor);
    in.title = m_color.title->text();
    in.subtitle = m_color.subtitle->text();
    return in;
}

zr::gradedlegend::ScaleLegendInput CDlgClrProportionalLegend::ScaleInput() const
{
    zr::gradedlegend::ScaleLegendInput in;
    in.x = GradedLegendNumber(m_scale.x);
    in.y = GradedLegendNumber(m_scale.y);
    in.fontSize = GradedLegendNumber(m_scale.fontSize);
    in.base = GradedLegendNumber(m_scale.base);
    in.factor = GradedLegendNumber(m_scale.scaleFactor);
    // OnOK has already held the count between 1 and kMaxScaleSymbols, reading it in a wider type,
    // before this conversion to int is used.
    in.count = zr::Atoi(m_scale.number->text());
    in.minimum = GradedLegendNumber(m_scale.minimum);
    in.increment = GradedLegendNumber(m_scale.increment);
    in.title = m_scale.title->text();
    in.subtitle = m_scale.subtitle->text();
    return in;
}

// Returns true when the dialog may close. The steps run from harmless to lasting: field checks,
// the count's range, the layer's presence, a trial of both legends, then the settings and the
// page. A failure before the settings are saved leaves both them and the page untouched.
bool CDlgClrProportionalLegend::OnOK()
{
    // The tick alone is not enough: a legend counts only if its box is enabled too, that is, if
    // the reference layer has that grading.
    const bool color = m_colorBox->isEnabled() && m_colorBox->isChecked();
    const bool scale = m_scaleBox->isEnabled() && m_scaleBox->isChecked();
    const QString colorPart = m_colorBox->title() + QStringLiteral(": ");
    const QString scalePart = m_scaleBox->title() + QStringLiteral(": ");

    // Starts from an empty set, so checks registered by an earlier press of the button do not run
    // again.
    ClearCheckSet();
    AddCheckComboBox(m_layerList, kTextNotEmpty, false, Tr("Reference Layer", "参考图层"));
    // The colour legend's position and sizes are required like the scale
    // legend's: an empty one would put it at the page's corner, or draw it
    // with texts and symbols of no size.
    if (color) {
        AddCheckEditBox(m_color.x, kReal, true, colorPart + QStringLiteral("X"));
        AddCheckEditBox(m_color.y, kReal, true, colorPart + QStringLiteral("Y"));
        AddCheckEditBox(m_color.fontSize, kPositiveReal, true, colorPart + Tr("Font Size", "字体大小"));
        AddCheckEditBox(m_color.scaleFactor, kPositiveReal, true, colorPart + Tr("Scale Factor", "缩放系数"));
    }
    // Fields are registered only for a ticked legend, so an empty box in the other one does not
    // keep the dialog open.
    if (scale) {
        AddCheckEditBox(m_scale.x, kReal, true, scalePart + QStringLiteral("X"));
        AddCheckEditBox(m_scale.y, kReal, true, scalePart + QStringLiteral("Y"));
        AddCheckEditBox(m_scale.fontSize, kPositiveReal, true, scalePart + Tr("Font Size", "字体大小"));
        AddCheckEditBox(m_scale.base, kReal, true, scalePart + Tr("Base Value", "基值"));
        // Must be above zero because the symbol size is divided by it.
        AddCheckEditBox(m_scale.scaleFactor, kPositiveReal, true, scalePart + Tr("Scale Factor", "缩放系数"));
        AddCheckEditBox(m_scale.number, kPositiveInteger, true, scalePart + Tr("Number", "符号个数"));
        AddCheckEditBox(m_scale.minimum, kReal, true, scalePart + Tr("Minimum", "最小值"));
        AddCheckEditBox(m_scale.increment, kPositiveReal, true, scalePart + Tr("Increment", "增量"));
    }
    if (!CheckControlSet())
        return false;
    if (scale) {
        // Read as 64 bits so that a number too big for an int, such as 3000000000, is compared as
        // it is and refused. Text that does not convert gives 0 and is refused by the lower bound.
        const qlonglong count = m_scale.number->text().trimmed().toLongLong();
        if (count < 1 || count > zr::gradedlegend::kMaxScaleSymbols) {
            zr::ZrMessageBox::Warning(zr::Format(Tr("The number of symbols should be between 1 and %d!",
                                                    "符号个数应在 1 到 %d 之间！")
                                                     .toUtf8()
                                                     .constData(),
                                                 zr::gradedlegend::kMaxScaleSymbols),
                                      windowTitle(), this);
            m_scale.number->setFocus();
            return false;
        }
    }
    zr::items::CColorAndProportional* layer = ReferenceLayer();
    // The page's groups may have changed since the list was filled, so the stored pointer is
    // checked before anything reads the layer. With neither legend ticked the layer is not needed
    // and the check is skipped.
    if ((color || scale) && !LayerOnPage(layer)) {
        zr::ZrMessageBox::Warning(Tr("The reference layer is no longer on the map!", "参考图层已不在地图上！"),
                                  windowTitle(), this);
        return false;
    }

    // Both legends are tried apart from the page first, so that numbers
    // beyond any page put neither of them on it.
    const double dpi = m_dpiX > 0.0 ? m_dpiX : zr::gradedlegend::ScreenLogicalDpiX();
    if (layer) {
        // The trial groups are locals that vanish with this block; all that counts is whether the
        // fill succeeds. A legend that is not ticked is not tried.
        zr::model::CBaseGroup colorTrial;
        zr::model::CBaseGroup scaleTrial;
        if ((color && !zr::gradedlegend::FillColorLegend(colorTrial, *layer, ColorInput(), dpi))
            || (scale && !zr::gradedlegend::FillScaleLegend(scaleTrial, *layer, ScaleInput()))) {
            zr::ZrMessageBox::Warning(zr::gradedlegend::LegendOutOfRangeText(), windowTitle(), this);
            return false;
        }
    }

    // Saved only after every check has passed, so refused numbers are never stored, but before the
    // placing, so the entries are kept even if that does not succeed.
    SaveSettings();
    // A ticked legend has been shown above to have its layer on the page, so this return is taken
    // only when there is nothing to draw; the dialog then simply closes.
    if (!m_page || !layer)
        return true;

    // One builder serves both legends, the colour legend going first.
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    // Any result other than Built keeps the dialog open, and the scale legend is then not
    // attempted.
    if (color && zr::gradedlegend::PlaceColorLegend(builder, *layer, ColorInput(), dpi, nullptr, this)
                     != zr::mapdlg::LayerBuildResult::Built)
        return false;
    if (scale && zr::gradedlegend::PlaceScaleLegend(builder, *layer, ScaleInput(), nullptr, this)
                     != zr::mapdlg::LayerBuildResult::Built)
        return false;
    return true;
}

// The base class closes the dialog, so it is called only on success; after a refusal the dialog
// stays open with its entries for the user to correct.
void CDlgClrProportionalLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
