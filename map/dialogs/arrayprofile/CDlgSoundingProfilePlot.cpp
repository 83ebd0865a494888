/*
 * Collects the settings of an array profile map, checks them and draws the curves with an optional
 * scale bar and legend. The owner first supplies the document, settings file, default template and
 * pick target; Initialize then fills the lists, sets defaults and applies the stored values over
 * them. The two Location buttons start a map pick whose completion stores a place in page
 * coordinates, shown as text in a read-only field. Accepting runs OnOK, which checks the input,
 * converts the scale from page to map units, places the layers and saves the settings; when it
 * returns false the dialog stays open.
 */
#include "map/dialogs/arrayprofile/CDlgSoundingProfilePlot.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/ColorTemplate.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/arrayprofile/ArrayProfileLayers.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace {

const QString kSoundingProfileSection = QStringLiteral("SoundingProfilePlot");

// A path split after its last separator (either kind) into folder and name.
void SplitArrayTemplatePath(const QString& path, QString& folder, QString& name)
{
    // The folder keeps its separator, so folder + name gives the path back: "D:/maps/rain.tbl" is
    // cut at 7 into "D:/maps/" and "rain.tbl". Without a separator the cut is -1, the folder comes
    // out empty and the name is the whole text.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    folder = path.left(cut + 1);
    name = path.mid(cut + 1);
}

QString ArrayPlaceText(const zr::model::D2DPoint& p)
{
    // For display only: (12.5, 3.25) becomes "(12.500,3.250)". The layers are placed from the
    // stored coordinates, not from this text.
    return QStringLiteral("(%1,%2)").arg(zr::FormatFixed(p.x, 3), zr::FormatFixed(p.y, 3));
}

} // namespace

CDlgSoundingProfilePlot::CDlgSoundingProfilePlot(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Array Profile Curve Map", "阵列剖面曲线图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ArrayProfileMap.htm"));

    m_array = new QComboBox(this);
    m_array->setToolTip(Tr("The array whose elements are drawn, one curve each", "绘制的阵列，每个元素一条曲线"));
    m_scale = new QLineEdit(this);
    m_scale->setToolTip(Tr("Data units per centimetre of curve height on the page", "页面上每厘米曲线高度代表的数据单位"));
    m_estimateScale = new QPushButton(Tr("Estimate", "估算"), this);
    m_estimateScale->setToolTip(Tr("Ten times the mean deviation of the selected lines", "所选测线平均偏差的十倍"));
    m_offset = new QLineEdit(this);
    m_offset->setToolTip(Tr("The value drawn on the line itself", "绘制在测线上的基线值"));
    m_estimateOffset = new QPushButton(Tr("Estimate", "估算"), this);
    m_estimateOffset->setToolTip(Tr("The smallest value of the selected lines", "所选测线的最小值"));
    m_smooth = new QComboBox(this);
    m_scheme = new QComboBox(this);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("The colour of every curve", "所有曲线的颜色"));
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("The colour template (.tbl) the element colours are fitted from",
                              "元素颜色所取自的颜色模板（.tbl）"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Tr("Choose a colour template", "选择颜色模板"));
    m_lineSize = new QLineEdit(this);
    m_lineType = new QComboBox(this);
    m_pitch = new QLineEdit(this);
    m_gap = new QLineEdit(this);
    m_gap->setToolTip(Tr("Curves break where neighbouring points lie farther apart (map units; empty: never)",
                         "相邻点距离超过该值时曲线断开（地图单位；为空则不断开）"));
    m_scaleBarBox = new QCheckBox(Tr("Scale Bar", "比例尺"), this);
    m_scaleBarEdit = new QLineEdit(this);
    // Read-only because the place comes from a pick: typed text would not reach m_scaleBarAt,
    // which is what the layer is built from. The legend field below follows the same rule.
    m_scaleBarEdit->setReadOnly(true);
    m_scaleBarPick = new QPushButton(Tr("Location", "位置"), this);
    m_scaleBarPick->setToolTip(Tr("Click the scale bar's place on the map", "在地图上单击比例尺的位置"));
    m_legendBox = new QCheckBox(Tr("Legend ", "图例"), this);
    m_legendEdit = new QLineEdit(this);
    m_legendEdit->setReadOnly(true);
    m_legendPick = new QPushButton(Tr("Location", "位置"), this);
    m_legendPick->setToolTip(Tr("Drag the legend's rectangle on the map: click two corners",
                                "在地图上单击两个角点确定图例矩形"));
    // Room for a rectangle of three-digit centimetres.
    m_legendEdit->setMinimumWidth(
        m_legendEdit->fontMetrics().horizontalAdvance(QStringLiteral("(000.000,000.000)-(000.000,000.000)")) + 16);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a labelled row; a field without a button beside it spans both remaining columns. `row`
    // is captured by reference, so the scale bar and legend rows added by hand below carry on from
    // the same count.
    const auto addRow = [&](const QString& label, QWidget* field, QWidget* extra = nullptr) {
        grid->addWidget(new QLabel(label, this), row, 0);
        if (extra) {
            grid->addWidget(field, row, 1);
            grid->addWidget(extra, row, 2);
        } else {
            grid->addWidget(field, row, 1, 1, 2);
        }
        ++row;
    };
    addRow(Tr("Array Input Column", "阵列输入列"), m_array);
    addRow(Tr("Vertical Scale", "垂直比例"), m_scale, m_estimateScale);
    addRow(Tr("Vertical Offset", "垂直偏移"), m_offset, m_estimateOffset);
    addRow(Tr("Smooth?", "是否平滑？"), m_smooth);
    addRow(Tr("Profile Curve Color Scheme", "剖面曲线颜色方案"), m_scheme);
    addRow(Tr("Profile Curve Color", "剖面曲线颜色"), m_colorButton);
    addRow(Tr("Profile Curve Color Template", "剖面曲线颜色模板"), m_template, m_browse);
    addRow(Tr("Line Size", "线宽"), m_lineSize);
    addRow(Tr("Line Type", "线型"), m_lineType);
    addRow(Tr("Line Type Spacing(mm)", "线型间距(mm)"), m_pitch);
    addRow(Tr("Max Spacing of Points", "最大点距"), m_gap);
    grid->addWidget(m_scaleBarBox, row, 0);
    grid->addWidget(m_scaleBarEdit, row, 1);
    grid->addWidget(m_scaleBarPick, row, 2);
    ++row;
    grid->addWidget(m_legendBox, row, 0);
    grid->addWidget(m_legendEdit, row, 1);
    grid->addWidget(m_legendPick, row, 2);
    grid->setColumnStretch(1, 1);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the array's curves along the selected lines",
                                                     "沿所选测线绘制阵列曲线"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_estimateScale, &QPushButton::clicked, this, [this] { OnEstimateScale(); });
    connect(m_estimateOffset, &QPushButton::clicked, this, [this] { OnEstimateOffset(); });
    connect(m_scheme, &QComboBox::currentIndexChanged, this, [this] { OnSchemeChanged(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    // The chosen colour comes back through SetCurveColor, which keeps the member and the button's
    // display in step.
    zr::plots::AskColorOnClick(m_colorButton, this, m_curveColor, zr::plots::ColorQuestion::Plain,
                               [this](std::uint32_t color) { SetCurveColor(color); });
    connect(m_scaleBarBox, &QCheckBox::toggled, this, [this] { UpdatePlaceControls(); });
    connect(m_legendBox, &QCheckBox::toggled, this, [this] { UpdatePlaceControls(); });
    connect(m_scaleBarPick, &QPushButton::clicked, this, [this] { StartScaleBarPick(); });
    connect(m_legendPick, &QPushButton::clicked, this, [this] { StartLegendPick(); });
    // A dialog going while the user picks takes the pick with it.
    connect(this, &QDialog::finished, this, [this] { zr::MapPickSession::Instance().Abandon(*this); });
}

CDlgSoundingProfilePlot::~CDlgSoundingProfilePlot() = default;

void CDlgSoundingProfilePlot::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    // The page is taken once, here, so a document whose base map changes has to be set again. A
    // null document clears the page, and OnOK then refuses to build.
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgSoundingProfilePlot::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    // This only prepares the settings; the controls receive them in Initialize, so it has to be
    // called first.
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kSoundingProfileSection, projectFolder);
}

void CDlgSoundingProfilePlot::SetDefaultTemplate(const QString& path)
{
    QString name;
    // The folder goes to a member and only the name is shown; ElementColors joins them again.
    // Initialize applies the stored name and folder over these, so calling this afterwards would
    // replace what was stored.
    SplitArrayTemplatePath(path, m_templateFolder, name);
    m_template->setText(name);
}

void CDlgSoundingProfilePlot::SetPickTarget(zr::CDlgMapView* view, CMainFrame* frame, zr::ZrChildFrame* returnTo)
{
    m_pickView = view;
    m_frame = frame;
    m_returnTo = returnTo;
}

void CDlgSoundingProfilePlot::SetCurveColor(std::uint32_t color)
{
    m_curveColor = color;
    m_colorButton->SetColor(color);
}

void CDlgSoundingProfilePlot::Initialize()
{
    // The lists are filled before any stored index is applied, since an index means nothing to an
    // empty list.
    m_array->clear();
    if (m_db)
        m_array->addItems(zr::arrayprofile::ArrayLabelsOfCurrentLine(*m_db));
    // Without a database or an array nothing is selected; the estimates then do nothing, and the
    // non-empty check in OnOK holds the dialog open.
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
    m_smooth->clear();
    m_smooth->addItems({Tr("No", "否"), Tr("Yes", "是")});
    m_smooth->setCurrentIndex(0);
    {
        // Clearing and refilling the list would call OnSchemeChanged at each change of index. The
        // signals are held back here and at the stored index below, and the handler is called once
        // at the end.
        const QSignalBlocker block(m_scheme);
        m_scheme->clear();
        m_scheme->addItems({Tr("Single Color", "单色"), Tr("Multicolor", "多色")});
        m_scheme->setCurrentIndex(0);
    }
    m_lineType->clear();
    // Each item carries its style code as data. OnOK passes that code to the curves, while the
    // settings keep the position in the list.
    const QStringList styles = zr::LineStyleNames();
    for (int i = 0; i < styles.size(); ++i)
        m_lineType->addItem(styles[i], zr::StyleCodeFromPosition(i));
    m_lineType->setCurrentIndex(0);
    m_lineSize->setText(QStringLiteral("0.01"));
    m_curveColor = 0;

    zr::plots::ApplyStoredIndex(m_settings, m_array, QStringLiteral("ProfilePlot"));
    m_settings.ApplyText(m_scale, QStringLiteral("ProfileScale"));
    m_settings.ApplyText(m_offset, QStringLiteral("ProfileBase"));
    zr::plots::ApplyStoredIndex(m_settings, m_smooth, QStringLiteral("SmoothLine"));
    {
        const QSignalBlocker block(m_scheme);
        zr::plots::ApplyStoredIndex(m_settings, m_scheme, QStringLiteral("ColorType"));
    }
    zr::plots::StoredColor(m_settings, QStringLiteral("LineColor"), m_curveColor);
    // A stored number from kNoColor upwards is not a colour to draw with, so the curves fall back
    // to 0, which is black.
    if (m_curveColor >= static_cast<std::uint32_t>(zr::model::kNoColor))
        m_curveColor = 0;
    m_settings.ApplyText(m_template, QStringLiteral("ColorTblName"));
    const QString folder = m_settings.Folder(QStringLiteral("ColorTblDir"));
    // The default template's folder stays in place when none is stored.
    if (!folder.isEmpty()) {
        m_templateFolder = folder;
        // The path is made by plain joining, so the folder must end in a separator: "D:/tables"
        // and "a.tbl" would otherwise become "D:/tablesa.tbl".
        if (!m_templateFolder.endsWith(QLatin1Char('/')) && !m_templateFolder.endsWith(QLatin1Char('\\')))
            m_templateFolder += QLatin1Char('/');
    }
    m_settings.ApplyText(m_lineSize, QStringLiteral("LineWidth"));
    zr::plots::ApplyStoredIndex(m_settings, m_lineType, QStringLiteral("LineStyle"));
    m_settings.ApplyText(m_pitch, QStringLiteral("LinePitch"));
    m_settings.ApplyText(m_gap, QStringLiteral("MaxDownLineGap"));

    // The stored colour was read into the member alone; this shows it on the button. The two calls
    // after it bring the enabled states in line with the values just applied.
    SetCurveColor(m_curveColor);
    OnSchemeChanged();
    UpdatePlaceControls();
}

void CDlgSoundingProfilePlot::OnSchemeChanged()
{
    const int scheme = m_scheme->currentIndex();
    // No scheme is selected, as happens while the list is being cleared; the controls keep their
    // state.
    if (scheme < 0)
        return;
    // Index 0 is the single colour and 1 the multicolour scheme, in the order Initialize adds
    // them; ElementColors and OnOK test the same positions.
    m_colorButton->setEnabled(scheme == 0);
    m_template->setEnabled(scheme == 1);
    m_browse->setEnabled(scheme == 1);
}

void CDlgSoundingProfilePlot::UpdatePlaceControls()
{
    // Unticking a box only disables its controls. The picked place and its text remain, so ticking
    // it again needs no new pick.
    m_scaleBarEdit->setEnabled(m_scaleBarBox->isChecked());
    m_scaleBarPick->setEnabled(m_scaleBarBox->isChecked());
    m_legendEdit->setEnabled(m_legendBox->isChecked());
    m_legendPick->setEnabled(m_legendBox->isChecked());
}

void CDlgSoundingProfilePlot::OnBrowseTemplate()
{
    // The picker opens at the current template. The name is trimmed as in ElementColors, so both
    // mean the same file.
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Color Template", "选择颜色模板"), m_templateFolder + m_template->text().trimmed(),
        Tr("Color Template (*.tbl)", "颜色模板 (*.tbl)"), this);
    // A cancelled choice leaves both the folder and the name as they were.
    if (path.isEmpty())
        return;
    QString name;
    SplitArrayTemplatePath(path, m_templateFolder, name);
    m_template->setText(name);
}

void CDlgSoundingProfilePlot::OnEstimateScale()
{
    if (!m_db || m_array->currentIndex() < 0)
        return;
    // Without an estimate, because the array has no values or the user cancelled, the field keeps
    // its text. The value is in data units per page centimetre, as the user would type it.
    if (const std::optional<double> scale = zr::arrayprofile::EstimateArrayScale(*m_db, m_array->currentText()))
        m_scale->setText(zr::FormatFixed(*scale, 6));
}

void CDlgSoundingProfilePlot::OnEstimateOffset()
{
    if (!m_db || m_array->currentIndex() < 0)
        return;
    // As with the scale, the field is only overwritten when a value was found.
    if (const std::optional<double> offset = zr::arrayprofile::EstimateArrayOffset(*m_db, m_array->currentText()))
        m_offset->setText(zr::FormatTrimmed(*offset));
}

bool CDlgSoundingProfilePlot::StartScaleBarPick()
{
    return StartPick(false);
}

bool CDlgSoundingProfilePlot::StartLegendPick()
{
    return StartPick(true);
}

bool CDlgSoundingProfilePlot::StartPick(bool legend)
{
    zr::MapPickRequest request;
    request.kind = legend ? zr::MapPickKind::Rectangle : zr::MapPickKind::Point;
    request.instruction = legend ? Tr("Please select two points to locate legend location", "请选择两点确定图例位置")
                                 : Tr("Please select a point to locate the scale bar location.",
                                      "请选择一点确定比例尺位置。");
    request.view = m_pickView;
    request.frame = m_frame;
    // Runs when the pick is complete. The points are converted with the page of the view they were
    // picked on, which comes with the call, rather than with the m_page of this dialog.
    request.completed = [this, legend](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView& picked) {
        zr::CDlgMapView& view = zr::PlanViewOf(picked);
        zr::model::ZrBasemap* page = view.GetPage();
        // Without a draw context the points cannot be converted, so the earlier place stays; the
        // window switch below happens all the same.
        if (const zr::model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr) {
            if (legend)
                OnLegendPicked(points, *dc);
            else
                OnScaleBarPicked(points, *dc);
        }
        ReturnToStartWindow();
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

void CDlgSoundingProfilePlot::ReturnToStartWindow()
{
    // Brings back the window given to SetPickTarget. Both it and the frame may be unset, and then
    // the active window is left alone.
    if (m_frame && m_returnTo)
        m_frame->ActivateChildFrame(m_returnTo.data());
}

void CDlgSoundingProfilePlot::OnScaleBarPicked(const std::vector<zr::model::D2DPoint>& points,
                                               const zr::model::MapDrawContext& dc)
{
    if (points.empty())
        return;
    // The coordinates are kept unrounded in page centimetres; only the text is cut to three
    // decimals.
    m_scaleBarAt = dc.MapToPage(points.front());
    m_scaleBarEdit->setText(ArrayPlaceText(*m_scaleBarAt));
}

void CDlgSoundingProfilePlot::OnLegendPicked(const std::vector<zr::model::D2DPoint>& points,
                                             const zr::model::MapDrawContext& dc)
{
    // Two corners are needed; with fewer, a rectangle picked earlier stays valid.
    if (points.size() < 2)
        return;
    const zr::model::D2DPoint a = dc.MapToPage(points[0]);
    const zr::model::D2DPoint b = dc.MapToPage(points[1]);
    // The corners may be clicked in any order, but the legend takes its width and height as max
    // minus min. Clicks at page (12, 9) and (4, 3) give x 4 to 12 and y 3 to 9, shown as
    // "(4.000,3.000)-(12.000,9.000)".
    const zr::model::D2DBox rect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    m_legendRect = rect;
    m_legendEdit->setText(ArrayPlaceText({rect.xmin, rect.ymin}) + QLatin1Char('-') + ArrayPlaceText({rect.xmax, rect.ymax}));
}

// Fills `colors` with one colour per element, or tells the user why it cannot and returns false.
// The list is emptied first, so a failure leaves no colours of an earlier call behind.
bool CDlgSoundingProfilePlot::ElementColors(int elements, std::vector<std::int32_t>& colors)
{
    colors.clear();
    if (m_scheme->currentIndex() != 1) {
        // The single colour is repeated for each element, so the curves are coloured from a list
        // of the same shape in both schemes.
        colors.assign(static_cast<size_t>(std::max(elements, 0)), static_cast<std::int32_t>(m_curveColor));
        return true;
    }
    const QString path = m_templateFolder + m_template->text().trimmed();
    // isFile is false both for a missing path and for a folder, so what goes on to the reader was
    // an existing file at this point.
    if (m_template->text().trimmed().isEmpty() || !QFileInfo(path).isFile()) {
        zr::ZrMessageBox::Warning(Tr("The color template does not exist!", "颜色模板不存在！"), QStringLiteral("Tip!"),
                                  this);
        return false;
    }
    std::vector<zr::ColorRef> read;
    const zr::ColorTemplateResult result = zr::ReadColorTemplateFile(path, read);
    // Tested before the general failure below, so that a format which cannot be read is not
    // reported as a template without colours.
    if (result.status == zr::ColorTemplateStatus::Unsupported) {
        zr::ZrMessageBox::Warning(Tr("The color format is not currently supported. If you need support, please "
                                     "contact the developer!",
                                     "暂不支持该颜色格式。如需支持，请联系开发者！"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    // Nothing to fit: without a colour row the elements would have none.
    if (!result.Ok() || read.empty()) {
        zr::ZrMessageBox::Warning(Tr("The color template holds no color!", "颜色模板中没有颜色！"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    // The template rarely has as many colours as the array has elements, so its list is stretched
    // or thinned to fit.
    colors = zr::arrayprofile::FitArrayColors(read, elements);
    return true;
}

void CDlgSoundingProfilePlot::Reappear(bool wasVisible)
{
    // A dialog that was not on screen when OnOK began is not brought up by a failed build.
    if (wasVisible)
        show();
}

bool CDlgSoundingProfilePlot::OnOK()
{
    // The checks are collected anew on each attempt, because the scale bar and legend fields are
    // required only while their boxes are ticked. Checks left from an earlier attempt could hold
    // the dialog open over a box since unticked.
    ClearCheckSet();
    AddCheckComboBox(m_array, kTextNotEmpty, true);
    AddCheckEditBox(m_scale, kReal, true);
    AddCheckEditBox(m_offset, kReal, true);
    AddCheckComboBox(m_smooth, kTextNotEmpty, true);
    AddCheckComboBox(m_scheme, kTextNotEmpty, true);
    AddCheckEditBox(m_lineSize, kReal, true);
    AddCheckComboBox(m_lineType, kTextNotEmpty, true);
    if (m_scaleBarBox->isChecked())
        AddCheckEditBox(m_scaleBarEdit, kTextNotEmpty, true, Tr("Scale Bar", "比例尺"));
    if (m_legendBox->isChecked())
        AddCheckEditBox(m_legendEdit, kTextNotEmpty, true, Tr("Legend", "图例"));
    // The line spacing and the maximum point distance are not in the set, so both may stay empty.
    if (!CheckControlSet())
        return false;

    const QString label = m_array->currentText();
    const double scale = zr::Atof(m_scale->text());
    const double offset = zr::Atof(m_offset->text());
    // A scale of 0 would put every curve at an infinite distance.
    if (!(scale != 0.0) || !std::isfinite(scale)) {
        zr::ZrMessageBox::Warning(Tr("The vertical scale must be a number other than 0.", "垂直比例必须是非零数值。"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    const bool multicolor = m_scheme->currentIndex() == 1;
    // Both pointers are dereferenced from here on, so this has to come before the element count
    // and the page scale.
    if (!m_page || !m_db) {
        zr::ZrMessageBox::Warning(QStringLiteral("The data pointer is invalid!"), QStringLiteral("Tip!"), this);
        return false;
    }
    // The number of elements decides how many colours are made. The colours are prepared before
    // anything is placed, so a bad template leaves the map untouched.
    const int elements = static_cast<int>(zr::arrayprofile::ArrayElementColumns(*m_db, label).size());
    std::vector<std::int32_t> colors;
    if (!ElementColors(elements, colors))
        return false;
    const double pageCm = zr::arrayprofile::MapUnitsPerPageCentimetre(*m_page);
    // Written as "not greater than 0" so that NaN is refused as well. A page without a draw
    // context arrives here as 0, and the scale is divided by this value below.
    if (!(pageCm > 0.0) || !std::isfinite(pageCm)) {
        zr::ZrMessageBox::Warning(Tr("The map has no usable scale.", "地图比例不可用。"), QStringLiteral("Tip!"), this);
        return false;
    }
    // The text checks above look at the fields alone; these two make sure that the places
    // themselves exist before they are dereferenced for the layers.
    if (m_scaleBarBox->isChecked() && !m_scaleBarAt)
        return false;
    if (m_legendBox->isChecked() && !m_legendRect)
        return false;

    zr::items::SoundingProfileParam param;
    param.ArrayName = label;
    // The user gives data units per page centimetre, the curves take data units per map unit. With
    // 10 per centimetre and 50 map units to the centimetre this is 0.2, and the scale bar
    // multiplies it back to 10.
    param.Scale = scale / pageCm;
    param.Base = offset;
    // The list holds No and Yes in that order, so its index serves as the 0 or 1 of the parameter.
    param.Smooth = m_smooth->currentIndex();
    param.LineWidth = zr::Atof(m_lineSize->text());
    // The style code stored with the item, not its position in the list.
    param.LineType = m_lineType->currentData().toInt();
    param.DashUnit = zr::Atof(m_pitch->text());
    param.GapDistance = zr::Atof(m_gap->text());

    // Out of sight while it works; back when it stays open.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    // One builder serves all three layers, so they go to the same document and page.
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    // Any result but Built stops here: the dialog returns if it was visible, no scale bar or
    // legend is placed, and the settings are not saved.
    if (zr::arrayprofile::PlaceArrayProfile(builder, *m_db, param, colors) != zr::mapdlg::LayerBuildResult::Built) {
        Reappear(wasVisible);
        return false;
    }
    // The scale bar and the legend go beside the curves; a declined
    // replace question leaves that item out.
    if (m_scaleBarBox->isChecked())
        zr::arrayprofile::PlaceArrayScaleBar(builder, *m_scaleBarAt, param.Scale, param.Base);
    // The legend gets the very colours the curves were drawn with, so its boxes from top to bottom
    // follow the order of the elements.
    if (m_legendBox->isChecked())
        zr::arrayprofile::PlaceArrayLegend(builder, *m_legendRect, multicolor, colors, label);
    // Reached only once the curves are on the page, so the remembered colours and parameters
    // belong to a finished build. A scale bar or legend left out does not prevent this.
    m_lastColors = colors;
    m_lastParam = param;
    SaveSettings();
    return true;
}

void CDlgSoundingProfilePlot::SaveSettings()
{
    // The lists are stored by position, so a database with other arrays may show a different one
    // for the same number. The keys must match those Initialize reads; the scale bar and legend
    // choices are not among them.
    m_settings.SetText(QStringLiteral("ProfilePlot"), QString::number(m_array->currentIndex()));
    m_settings.SetText(QStringLiteral("ProfileScale"), m_scale->text());
    m_settings.SetText(QStringLiteral("ProfileBase"), m_offset->text());
    m_settings.SetText(QStringLiteral("SmoothLine"), QString::number(m_smooth->currentIndex()));
    m_settings.SetText(QStringLiteral("ColorType"), QString::number(m_scheme->currentIndex()));
    // Stored as a decimal number: pure red, 0x0000FF, is written as 255.
    m_settings.SetText(QStringLiteral("LineColor"), QString::number(m_curveColor));
    m_settings.SetText(QStringLiteral("ColorTblName"), m_template->text());
    // Stored apart from the name, just as the dialog holds them, so that Initialize can restore
    // each on its own.
    m_settings.SetFolder(QStringLiteral("ColorTblDir"), m_templateFolder);
    m_settings.SetText(QStringLiteral("LineWidth"), m_lineSize->text());
    m_settings.SetText(QStringLiteral("LineStyle"), QString::number(m_lineType->currentIndex()));
    m_settings.SetText(QStringLiteral("LinePitch"), m_pitch->text());
    m_settings.SetText(QStringLiteral("MaxDownLineGap"), m_gap->text());
    // Called last, once all the values above are set.
    m_settings.Write();
}

void CDlgSoundingProfilePlot::accept()
{
    // The dialog closes only after a finished build. After a refused input or a failed build it
    // stays open with the fields as the user left them, ready for another attempt.
    if (OnOK())
        CZoralDialogEx::accept();
}
