/*
 * Builds the form of the dialog, keeps its fields consistent while the user works and turns them
 * into a ContourLayerSettings for PlaceContourLayer. The setters only store their inputs, so they
 * come before Initialize, which fills the controls from the open grids, then from the ini section,
 * then from the grid's own values. A grid is shown by file name alone; m_gridFolder supplies the
 * rest of its path through GridPathFor. Line and label styles live in m_settings from the moment
 * their sub-dialogs are accepted, while the other choices stay in the controls until OnOK copies
 * them with TakeControls. The ini file is written only after a layer was built.
 */
#include "map/dialogs/contour/CDlgContour.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZoralTools.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/CDlgContourLabelSet.h"
#include "map/dialogs/contour/CDlgContourLineSet.h"
#include "map/dialogs/contour/ContourLevelSuggest.h"
#include "map/dialogs/contour/ContourSourceFields.h"
#include "map/items/GridMatrix.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QSpinBox>
#include <QVBoxLayout>

using zr::mapdlg::Tr;
using zr::contour::TrimmedNumber;

namespace {

// Shared by ReadSettings and WriteSettings; the two must use the same section and keys or
// remembered choices are lost.
const QString kContourSection = QStringLiteral("MapContour");
// The ini key "Polygon" stores this list index, so a saved 0 means filled and 1 means not filled.
constexpr int kContourFillIndex = 0; // "Fill", then "Don't Fill"

// Reads in the C locale, so "2.5" means the same whatever the system's decimal sign. The value is
// overwritten even when parsing fails ("abc" gives false and 0), so a caller that wants to keep
// its old number has to parse into a local first.
bool ContourParseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// "name" + ext unless the name already ends with it (letter case ignored).
QString ContourWithExtension(const QString& name, const QString& ext)
{
    // With ".grd", "dem" becomes "dem.grd", "DEM.GRD" stays as it is and "dem.v2" becomes
    // "dem.v2.grd", because only the given extension counts as one.
    return name.endsWith(ext, Qt::CaseInsensitive) ? name : name + ext;
}

void ContourShow(const QString& text, const QString& caption, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, parent);
}

} // namespace

CDlgContour::CDlgContour(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Standard Contour", "标准等值线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ContoursFolder\\StandardContour.htm"));
    const QString defaultTemplate = ZoralTools::GetDefaultTblColor();
    // The default template arrives as a full path and as a bare name. The folder is kept apart
    // because the edit shows the name alone, and OnOK joins the two again.
    m_templateFolder = zr::FolderOf(defaultTemplate);
    m_defaultTemplate = ZoralTools::GetDefaultTblColorName();

    m_grid = new QComboBox(this);
    m_grid->setEditable(true);
    m_grid->setToolTip(Tr("The grid to contour: one of the open grids, or the name of a grid file in the grid folder",
                          "要生成等值线的网格：已打开的网格之一，或网格文件夹中的网格文件名"));
    m_browseGrid = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseGrid->setToolTip(Tr("Choose a grid file", "选择网格文件"));
    m_method = new QComboBox(this);
    // The order is fixed by the code that reads the index: 1 means logarithmic in OnDefaultSpacing
    // and ShowSpacingCaption, and the number itself goes into levelMethod and the ini file.
    m_method->addItems({Tr("Simple Contour", "等间距等值线"), Tr("Logarithmic Contour", "对数等值线")});
    m_method->setToolTip(Tr("Levels at a constant spacing, or at the powers of a base",
                            "按固定间距或按底数的幂生成等值线层级"));
    m_minimum = new QLineEdit(this);
    m_minimum->setToolTip(Tr("The base level: interval levels are counted from it", "起始值：等间距层级由此计数"));
    m_maximum = new QLineEdit(this);
    m_maximum->setToolTip(Tr("The top level, kept with the layer's settings", "最大值，随图层设置保存"));
    m_statistics = new QPushButton(Tr("Statistics", "统计"), this);
    m_statistics->setToolTip(Tr("Fill Minimum and Maximum from the grid's values", "根据网格数值填写最小值和最大值"));
    m_spacingLabel = new QLabel(this);
    m_spacing = new QLineEdit(this);
    m_spacing->setToolTip(Tr("The spacing between levels, or the base of the logarithmic levels",
                             "等值线间距，或对数等值线的底数"));
    m_default = new QPushButton(Tr("Default", "默认"), this);
    m_default->setToolTip(Tr("Suggest a round spacing for the range", "为当前范围建议一个整齐的间距"));
    m_majorSpin = new QSpinBox(this);
    // The range also guards values from the settings file: QSpinBox clamps, so a remembered 80
    // shows as 50.
    m_majorSpin->setRange(0, 50);
    m_majorSpin->setValue(4);
    m_majorSpin->setToolTip(Tr("Every N-th level is a major contour; 0 makes every level major",
                               "每隔N条为一条主等值线；0表示全部为主等值线"));
    m_fill = new QComboBox(this);
    // "Fill" has to stay at kContourFillIndex, which OnFillChanged, TakeControls and OnOK compare
    // with.
    m_fill->addItems({Tr("Fill", "填充"), Tr("Don't Fill", "不填充")});
    m_fill->setToolTip(Tr("Whether the bands between levels are filled with colours of the template",
                          "是否用颜色模板的颜色填充等值线之间的色带"));
    m_fillTransform = new QComboBox(this);
    m_fillTransform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_fillTransform->setToolTip(Tr("How the template's colours are spread over the values of the filled bands",
                                   "颜色模板的颜色在填充色带数值上的分布方式"));
    m_lineTransform = new QComboBox(this);
    // OnOK depends on these positions: 0 draws no lines, 1 needs no colour template, 2 and 3 take
    // their colours from one. A new entry in the middle would shift those tests and the meaning of
    // saved settings.
    m_lineTransform->addItems({Tr("None", "无"), Tr("Single Color", "单色"), Tr("Linear", "线性"),
                               Tr("Histogram Equalization", "直方图均衡")});
    m_lineTransform->setToolTip(Tr("How the lines are coloured; None draws no lines",
                                   "等值线的着色方式；“无”表示不绘制等值线"));
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("The colour template of the filled bands and of coloured lines",
                              "填充色带和彩色等值线使用的颜色模板"));
    m_browseTemplate = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseTemplate->setToolTip(Tr("Choose a colour template", "选择颜色模板"));
    m_smoothing = new QComboBox(this);
    m_smoothing->addItems({Tr("No Smoothing", "不光滑"), Tr("Slight Smooth", "轻度光滑"), Tr("General Smooth", "一般光滑"),
                           Tr("Very Smooth", "高度光滑")});
    m_smoothing->setToolTip(Tr("How much the traced lines are smoothed", "等值线的光滑程度"));
    m_lineSettings = new QPushButton(Tr("Contour Settings", "等值线设置"), this);
    m_lineSettings->setToolTip(Tr("Width, line type, colour and labelling of the major and minor lines",
                                  "主、次等值线的线宽、线型、颜色和标注"));
    m_labelSettings = new QPushButton(Tr("Label Setting", "标注设置"), this);
    m_labelSettings->setToolTip(Tr("Size, font, colour, weight, decimal places and direction of the labels",
                                   "标注的大小、字体、颜色、粗细、小数位数和方向"));

    SetControlId(m_grid, 2165);
    SetControlId(m_browseGrid, 2696);
    SetControlId(m_method, 1404);
    SetControlId(m_minimum, 2470);
    SetControlId(m_maximum, 1111);
    SetControlId(m_statistics, 1961);
    SetControlId(m_spacingLabel, 2697);
    SetControlId(m_spacing, 2012);
    SetControlId(m_default, 1962);
    SetControlId(m_majorSpin, 1846);
    SetControlId(m_fill, 2491);
    SetControlId(m_fillTransform, 1405);
    SetControlId(m_lineTransform, 2698);
    SetControlId(m_template, 1893);
    SetControlId(m_browseTemplate, 1826);
    SetControlId(m_smoothing, 1898);
    m_browseGrid->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseTemplate->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_statistics->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    m_default->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_lineSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_labelSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    SetControlId(m_lineSettings, 1953);
    SetControlId(m_labelSettings, 1952);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one caption, field and optional button, then moves on to the next row. It holds the row
    // counter by reference, so the order of the calls below is the order on screen.
    auto addRow = [this, grid, &row](const QString& text, QWidget* field, QWidget* button = nullptr) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (button)
            grid->addWidget(button, row, 2);
        ++row;
    };
    addRow(Tr("Grid File", "网格文件"), m_grid, m_browseGrid);
    addRow(Tr("Contour Method", "等值线方法"), m_method);
    addRow(Tr("Minimum", "最小值"), m_minimum);
    addRow(Tr("Maximum", "最大值"), m_maximum, m_statistics);
    // This row is laid out by hand because its caption changes with the method and so has to be a
    // member label, where addRow makes a fixed one.
    m_spacingLabel->setBuddy(m_spacing);
    grid->addWidget(m_spacingLabel, row, 0);
    grid->addWidget(m_spacing, row, 1);
    grid->addWidget(m_default, row, 2);
    ++row;
    addRow(Tr("Major Contours Spacing", "主等值线间隔"), m_majorSpin);
    addRow(Tr("Filled Contours", "填充等值线"), m_fill);
    addRow(Tr("Filled Transform", "填充变换"), m_fillTransform);
    addRow(Tr("Contour Transform", "等值线变换"), m_lineTransform);
    addRow(Tr("Color Template", "颜色模板"), m_template, m_browseTemplate);
    addRow(Tr("Curves Smoothing", "曲线光滑"), m_smoothing);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 220);

    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(m_lineSettings);
    settingsRow->addWidget(m_labelSettings);
    settingsRow->addStretch(1);

    connect(m_browseGrid, &QPushButton::clicked, this, [this] { OnBrowseGrid(); });
    connect(m_browseTemplate, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_statistics, &QPushButton::clicked, this, [this] { OnStatistics(); });
    connect(m_default, &QPushButton::clicked, this, [this] { OnDefaultSpacing(); });
    // The activated signal comes from the user's choice and not from setCurrentIndex. ReadSettings
    // can therefore restore the method without OnMethodChanged replacing the remembered spacing.
    // The fill list below uses currentIndexChanged instead, so that its dependent list follows
    // changes made by code too.
    connect(m_method, &QComboBox::activated, this, [this] { OnMethodChanged(); });
    connect(m_grid, &QComboBox::activated, this, [this](int index) { OnGridChosen(index); });
    connect(m_fill, &QComboBox::currentIndexChanged, this, [this] { OnFillChanged(); });
    connect(m_lineSettings, &QPushButton::clicked, this, [this] { OnLineSettings(); });
    connect(m_labelSettings, &QPushButton::clicked, this, [this] { OnLabelSettings(); });

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Build the contours on the map", "在地图上生成等值线"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(settingsRow);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    // Starting values for a dialog used without Initialize. Setting the method here does not emit
    // activated, so the spacing caption, still blank at this point, has to be set by the explicit
    // call below.
    m_method->setCurrentIndex(0);
    m_fill->setCurrentIndex(1);
    m_fillTransform->setCurrentIndex(0);
    m_lineTransform->setCurrentIndex(1);
    m_smoothing->setCurrentIndex(0);
    m_spacing->setText(QStringLiteral("50"));
    m_template->setText(m_defaultTemplate);
    ShowSpacingCaption();
    OnFillChanged();
}

CDlgContour::~CDlgContour() = default;

// Replaces a page given earlier through SetPage; a null document clears the page as well, and OnOK
// then refuses to build.
void CDlgContour::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgContour::SetOpenGrids(const QStringList& paths, int active)
{
    m_gridPaths = paths;
    // An index outside the list falls back to the first grid: with three paths, 3 or -1 becomes 0.
    // For an empty list the 0 points at nothing, which is why Initialize tests the list before
    // using it.
    m_activeGrid = active >= 0 && active < paths.size() ? active : 0;
}

// Stores the paths without reading anything; Initialize does the reading, so a later call affects
// only what OnOK writes.
void CDlgContour::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_projectFolder = projectFolder;
}

// The folder is normalised to end with a slash for joining with the name. The settings file
// remembers a template's name but not its folder, so a remembered name is looked for here.
void CDlgContour::SetTemplateFolder(const QString& folder, const QString& defaultName)
{
    m_templateFolder = zr::WithTrailingSlash(zr::NormalizeSeparators(folder));
    m_defaultTemplate = defaultName;
    m_template->setText(defaultName);
}

// The order matters: defaults first, then the remembered inputs over them, then the range once
// more, since the remembered grid may differ from the active one. The spacing is not suggested
// again at the end, which lets a remembered spacing survive.
void CDlgContour::Initialize()
{
    m_grid->clear();
    for (const QString& path : m_gridPaths)
        m_grid->addItem(zr::FileNameOf(zr::NormalizeSeparators(path)));
    // The folder has to be known before OnDefaultSpacing below, because the list holds only file
    // names and the statistics need a full path.
    if (!m_gridPaths.isEmpty()) {
        m_grid->setCurrentIndex(m_activeGrid);
        m_gridFolder = zr::FolderOf(zr::NormalizeSeparators(m_gridPaths[m_activeGrid]));
    }
    m_minimum->clear();
    m_maximum->clear();
    m_spacing->setText(QStringLiteral("50"));
    m_majorSpin->setValue(4);
    m_template->setText(m_defaultTemplate);
    // Minimum and Maximum were just cleared, so this call also runs OnStatistics to fill them. If
    // no range can be had, the interval spacing stays at the 50 set above.
    if (m_grid->count() > 0)
        OnDefaultSpacing();
    ReadSettings();
    ShowSpacingCaption();
    OnStatistics();
    OnFillChanged();
}

// Both the statistics and OK resolve the grid here, so they look at the same file. Empty text
// would turn into the bare name ".grd"; OnStatistics leaves before that, and OnOK puts the combo
// on its not-empty checks.
QString CDlgContour::GridPathFor(const QString& comboText) const
{
    return zr::contour::JoinInFolder(m_gridFolder, ContourWithExtension(comboText.trimmed(), QStringLiteral(".grd")));
}

// Returns false and leaves both outputs untouched when the grid cannot be loaded or is empty. Such
// a failure is not remembered, so the next call tries the file again.
bool CDlgContour::GridRange(const QString& path, double& zMin, double& zMax)
{
    const QFileInfo info(path);
    auto found = m_ranges.find(path);
    // A remembered range counts only while both the time stamp and the size still match; a grid
    // rewritten while the dialog is open is therefore loaded anew and its entry replaced below.
    if (found != m_ranges.end() && found->second.modified == info.lastModified() && found->second.size == info.size()) {
        zMin = found->second.zMin;
        zMax = found->second.zMax;
        return true;
    }
    zr::items::GridMatrix grid;
    if (grid.LoadGridFile(path, 1) != 1 || grid.IsEmpty())
        return false;
    zMin = grid.ZMinimum();
    zMax = grid.ZMaximum();
    m_ranges[path] = RangeEntry{info.lastModified(), info.size(), zMin, zMax};
    return true;
}

// Missing text or a missing file ends quietly, since the user may still be typing or the
// remembered grid may be gone. Only a file that exists but gives no range brings up the message.
// Whenever no range is found, the two edits keep their text.
void CDlgContour::OnStatistics()
{
    const QString text = m_grid->currentText().trimmed();
    if (text.isEmpty())
        return;
    const QString path = GridPathFor(text);
    if (!QFileInfo(path).isFile())
        return;
    double zMin = 0.0;
    double zMax = 0.0;
    if (!GridRange(path, zMin, zMax)) {
        ContourShow(Tr("Failed to open file!", "打开文件失败！"), CMainFrame::AppTitle(), this);
        return;
    }
    // The edits receive the suggested, rounded limits and not the raw extremes; an empty
    // suggestion changes nothing.
    const std::optional<zr::contour::SuggestedRange> range = zr::contour::SuggestRange(zMin, zMax);
    if (!range)
        return;
    m_minimum->setText(TrimmedNumber(range->minimum, 16));
    m_maximum->setText(TrimmedNumber(range->maximum, 16));
}

// For interval levels the spacing is derived from the numbers in the two edits, so limits typed by
// the user count, not the grid's own. Text that is no number leaves the spacing alone.
void CDlgContour::OnDefaultSpacing()
{
    // One empty edit is enough to refill both, so a limit typed into the other one is replaced
    // too.
    if (m_minimum->text().trimmed().isEmpty() || m_maximum->text().trimmed().isEmpty())
        OnStatistics();
    // The base does not depend on the range, so it is set even when no limits could be found.
    if (m_method->currentIndex() == 1) {
        m_spacing->setText(QStringLiteral("10"));
        return;
    }
    double lo = 0.0;
    double hi = 0.0;
    if (!ContourParseNumber(m_minimum->text(), lo) || !ContourParseNumber(m_maximum->text(), hi))
        return;
    if (const std::optional<double> step = zr::contour::SuggestSpacing(lo, hi))
        m_spacing->setText(TrimmedNumber(*step, 6));
}

void CDlgContour::ShowSpacingCaption()
{
    m_spacingLabel->setText(m_method->currentIndex() == 1 ? Tr("Base of Logarithm", "对数底数")
                                                          : Tr("Contour Spacing", "等值线间距"));
}

// One edit serves as interval and as base, so its number has to change with its meaning; otherwise
// an interval of 50 would be taken as a logarithm base of 50.
void CDlgContour::OnMethodChanged()
{
    ShowSpacingCaption();
    OnDefaultSpacing();
}

// The index fits m_gridPaths because Initialize adds the items in that order. m_gridFolder is
// handed over along with it, as two open grids may lie in different folders while the list shows
// names alone.
void CDlgContour::OnGridChosen(int index) { zr::contour::TakeOpenGridFolder(m_gridPaths, index, m_gridFolder); }

void CDlgContour::OnFillChanged()
{
    // The transform is only greyed out. Its index is still passed on and saved, so the choice is
    // there again when filling is turned back on.
    m_fillTransform->setEnabled(m_fill->currentIndex() == kContourFillIndex);
}

void CDlgContour::OnBrowseGrid()
{
    zr::contour::BrowseGridInto(
        this, Tr("Zoral Binary Grid (*.grd);;Grid files (*.grd)", "Zoral二进制网格 (*.grd);;网格文件 (*.grd)"),
        m_gridFolder, *m_grid);
}

void CDlgContour::OnBrowseTemplate() { zr::contour::BrowseTemplateInto(this, m_templateFolder, *m_template); }

// Works on copies of both styles, so Cancel leaves m_settings as it was. Accepted styles last as
// long as this dialog and reach the ini file only when a layer is built.
void CDlgContour::OnLineSettings()
{
    CDlgContourLineSet dlg(this);
    // Positional initialisation: the values must follow the member order of LineStyle, here width,
    // line type, colour, label.
    CDlgContourLineSet::LineStyle major{m_settings.majorWidth, m_settings.majorLineType, m_settings.majorColor,
                                        m_settings.majorLabel};
    CDlgContourLineSet::LineStyle minor{m_settings.minorWidth, m_settings.minorLineType, m_settings.minorColor,
                                        m_settings.minorLabel};
    dlg.SetStyles(major, minor);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    major = dlg.Major();
    minor = dlg.Minor();
    m_settings.majorWidth = major.width;
    m_settings.majorLineType = major.lineType;
    m_settings.majorColor = major.color;
    m_settings.majorLabel = major.label;
    m_settings.minorWidth = minor.width;
    m_settings.minorLineType = minor.lineType;
    m_settings.minorColor = minor.color;
    m_settings.minorLabel = minor.label;
}

void CDlgContour::OnLabelSettings()
{
    CDlgContourLabelSet dlg(this);
    // Also positional. The names differ on the two sides: labelDecimal travels as decimals and
    // labelType as direction, as the copy back below shows.
    dlg.SetStyle({m_settings.labelSize, m_settings.labelFont, m_settings.labelColor, m_settings.labelBold,
                  m_settings.labelDecimal, m_settings.labelType});
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    const CDlgContourLabelSet::LabelStyle style = dlg.Style();
    m_settings.labelSize = style.size;
    m_settings.labelFont = style.font;
    m_settings.labelColor = style.color;
    m_settings.labelBold = style.bold;
    m_settings.labelDecimal = style.decimals;
    m_settings.labelType = style.direction;
}

// Expects OnOK's checks to have passed and ignores the parse results; called earlier, an
// unreadable number would be stored as 0. Line and label styles are not touched, as they are
// already in m_settings.
void CDlgContour::TakeControls(const QString& gridPath, const QString& templatePath)
{
    m_settings.gridPath = gridPath;
    m_settings.levelMethod = m_method->currentIndex();
    ContourParseNumber(m_minimum->text(), m_settings.minimumLevel);
    ContourParseNumber(m_maximum->text(), m_settings.maximumLevel);
    ContourParseNumber(m_spacing->text(), m_settings.interval);
    m_settings.majorContours = m_majorSpin->value();
    m_settings.fill = m_fill->currentIndex() == kContourFillIndex;
    m_settings.fillColorMode = m_fillTransform->currentIndex();
    m_settings.lineColorMode = m_lineTransform->currentIndex();
    m_settings.templatePath = templatePath;
    m_settings.smoothing = m_smoothing->currentIndex();
}

// Goes from cheap checks to the build: field contents, grid file, template file, something to
// draw, a page. Each failure returns false before the page is touched, so the user can correct the
// input and press OK again.
bool CDlgContour::OnOK()
{
    // OK can be pressed several times in one dialog, so the list of checks is started afresh on
    // each run.
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    AddCheckEditBox(m_minimum, kReal, true);
    AddCheckEditBox(m_maximum, kReal, true);
    AddCheckEditBox(m_spacing, kPositiveReal, true);
    AddCheckEditBox(m_majorSpin, kInteger, true);
    AddCheckComboBox(m_fill, kTextNotEmpty, true);
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckComboBox(m_smoothing, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;

    const QString caption = CMainFrame::AppTitle();
    const QString gridPath = GridPathFor(m_grid->currentText());
    if (!QFileInfo(gridPath).isFile()) {
        ContourShow(Tr("Grid file does not exist!\n%1", "网格文件不存在！\n%1").arg(gridPath), caption, this);
        return false;
    }
    const bool filled = m_fill->currentIndex() == kContourFillIndex;
    const int lineMode = m_lineTransform->currentIndex();
    QString templatePath;
    // The template file has to exist only if something takes colours from it: filled bands, or
    // lines in mode 2 or 3. For unfilled contours in a single colour the path stays empty and a
    // missing file does not stop the build.
    if (filled || lineMode == 2 || lineMode == 3) {
        templatePath = zr::contour::JoinInFolder(m_templateFolder,
                                   ContourWithExtension(m_template->text().trimmed(), QStringLiteral(".tbl")));
        if (!QFileInfo(templatePath).isFile()) {
            ContourShow(Tr("Color template file does not exist!\n%1", "颜色模板文件不存在！\n%1").arg(templatePath),
                        caption, this);
            return false;
        }
    }
    // Neither bands nor lines are wanted, so there would be nothing to place. The test also covers
    // -1, the index of a list without a selection.
    if (!filled && lineMode <= 0) {
        ContourShow(Tr("No contours are created!\n", "没有生成任何等值线！\n"), caption, this);
        return false;
    }
    if (!m_page)
        return false;

    // Has to come before the build, which reads its inputs from m_settings and not from the
    // controls.
    TakeControls(gridPath, templatePath);
    // Built saves the inputs and lets the dialog close. Declined keeps it open without a message.
    // Failed leaves the switch to reach the message below. Inputs of a run that built nothing are
    // not remembered.
    switch (zr::contour::PlaceContourLayer(m_doc, *m_page, m_settings, this)) {
    case zr::contour::ContourPlacement::Built:
        WriteSettings();
        return true;
    case zr::contour::ContourPlacement::Declined:
        return false;
    case zr::contour::ContourPlacement::Failed:
        break;
    }
    ContourShow(Tr("Failed to create contour!", "生成等值线失败！"), QStringLiteral("Zoral"), this);
    return false;
}

// The base class closes the dialog, so it is called only after OnOK succeeded; otherwise the
// dialog stays open with its inputs.
void CDlgContour::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Each key stands alone: one that is missing, unreadable or out of its tested range leaves the
// present value in place, so a partial file works. Minimum and Maximum are not among the keys,
// because Initialize takes them from the grid afterwards.
void CDlgContour::ReadSettings()
{
    if (m_iniPath.isEmpty() || !QFileInfo(m_iniPath).isFile())
        return;
    const zr::ZrIniFile ini(m_iniPath);
    const auto value = [&ini](const char* key) {
        return ini.GetString(kContourSection, QLatin1String(key)).trimmed();
    };
    // Writes the target only after a successful conversion, as toInt returns 0 for bad text and
    // would wipe the default.
    const auto integer = [&value](const char* key, int& out) {
        bool ok = false;
        const int v = value(key).toInt(&ok);
        if (ok)
            out = v;
        return ok;
    };
    // Parses into a local because ContourParseNumber overwrites its output even on failure.
    const auto real = [&value](const char* key, double& out) {
        double v = 0.0;
        if (ContourParseNumber(value(key), v))
            out = v;
    };
    // Guards against an index the list does not have: with four smoothing entries, 3 is taken,
    // while 4 or -1 is ignored.
    const auto index = [&integer](const char* key, QComboBox* list) {
        int v = -1;
        if (integer(key, v) && v >= 0 && v < list->count())
            list->setCurrentIndex(v);
    };
    const auto flag = [&integer](const char* key, bool& out) {
        int v = 0;
        if (integer(key, v))
            out = v != 0;
    };
    // Accepts 0 to 16777215, the values that fit in 24 bits; 16777216 or a negative number keeps
    // the present colour.
    const auto colour = [&value](const char* key, std::int32_t& out) {
        bool ok = false;
        const qlonglong v = value(key).toLongLong(&ok);
        if (ok && v >= 0 && v <= 0xFFFFFF)
            out = static_cast<std::int32_t>(v);
    };

    // The folder was saved relative to the project folder and is made absolute again here. It
    // replaces the open grid's folder, so that the name restored next is looked for where it was
    // saved.
    if (const QString dir = value("GridDir"); !dir.isEmpty())
        m_gridFolder = zr::WithTrailingSlash(zr::AbsoluteFromFolder(dir, m_projectFolder));
    // The combo is editable, so the name need not be among the open grids. Setting it by code does
    // not emit activated, so OnGridChosen does not run and the folder just restored is kept.
    if (const QString name = value("GridName"); !name.isEmpty())
        m_grid->setCurrentText(name);
    index("LevelMethod", m_method);
    if (const QString spacing = value("ContourInterval"); !spacing.isEmpty())
        m_spacing->setText(spacing);
    int major = 0;
    if (integer("MajorContours", major))
        m_majorSpin->setValue(major);
    index("Polygon", m_fill);
    index("ColorModePolygon", m_fillTransform);
    index("ColorModeLine", m_lineTransform);
    if (const QString name = value("ClrTblName"); !name.isEmpty())
        m_template->setText(name);
    index("SmoothType", m_smoothing);
    real("MajorLineWidth", m_settings.majorWidth);
    real("MinorLineWidth", m_settings.minorWidth);
    int type = 0;
    // Only -6 to -1 are taken as line types; 0 or -7 keeps the default. The type is tested only
    // after a successful read, so the value left from the major line cannot slip into the minor
    // one.
    if (integer("MajorLineID", type) && type >= -6 && type <= -1)
        m_settings.majorLineType = type;
    if (integer("MinorLineID", type) && type >= -6 && type <= -1)
        m_settings.minorLineType = type;
    colour("MajorLineColor", m_settings.majorColor);
    colour("MinorLineColor", m_settings.minorColor);
    flag("MajorLabel", m_settings.majorLabel);
    flag("MinorLabel", m_settings.minorLabel);
    real("LabelSize", m_settings.labelSize);
    if (const QString font = value("LabelFont"); !font.isEmpty())
        m_settings.labelFont = font;
    colour("LabelColor", m_settings.labelColor);
    flag("LabelBold", m_settings.labelBold);
    integer("LabelDecimal", m_settings.labelDecimal);
    integer("LabelType", m_settings.labelType);
}

// Mirrors ReadSettings key by key; a new setting needs a line in both. Without a file path nothing
// is written.
void CDlgContour::WriteSettings() const
{
    if (m_iniPath.isEmpty())
        return;
    zr::ZrIniFile ini(m_iniPath);
    const auto put = [&ini](const char* key, const QString& text) {
        ini.SetString(kContourSection, QLatin1String(key), text);
    };
    // Gives six decimals with a point in any locale, which ContourParseNumber reads back: 0.25 is
    // stored as "0.250000".
    const auto number = [](double v) { return QString::asprintf("%f", v); };
    put("GridDir", zr::RelativeToFolder(m_gridFolder, m_projectFolder));
    put("GridName", m_grid->currentText().trimmed());
    // Lists are stored by index and not by caption, since the captions change with the language of
    // the program. Reordering a list would change what existing files mean.
    put("LevelMethod", QString::number(m_method->currentIndex()));
    put("ContourInterval", m_spacing->text().trimmed());
    put("MajorContours", QString::number(m_majorSpin->value()));
    put("Polygon", QString::number(m_fill->currentIndex()));
    put("ColorModePolygon", QString::number(m_fillTransform->currentIndex()));
    put("ColorModeLine", QString::number(m_lineTransform->currentIndex()));
    put("ClrTblName", m_template->text().trimmed());
    put("SmoothType", QString::number(m_smoothing->currentIndex()));
    put("MajorLineWidth", number(m_settings.majorWidth));
    put("MinorLineWidth", number(m_settings.minorWidth));
    put("MajorLineID", QString::number(m_settings.majorLineType));
    put("MinorLineID", QString::number(m_settings.minorLineType));
    put("MajorLineColor", QString::number(m_settings.majorColor));
    put("MinorLineColor", QString::number(m_settings.minorColor));
    // Flags are stored as 1 or 0; on reading, any non-zero integer counts as set.
    put("MajorLabel", QString::number(m_settings.majorLabel ? 1 : 0));
    put("MinorLabel", QString::number(m_settings.minorLabel ? 1 : 0));
    put("LabelSize", number(m_settings.labelSize));
    put("LabelFont", m_settings.labelFont);
    put("LabelColor", QString::number(m_settings.labelColor));
    put("LabelBold", QString::number(m_settings.labelBold ? 1 : 0));
    put("LabelDecimal", QString::number(m_settings.labelDecimal));
    put("LabelType", QString::number(m_settings.labelType));
    ini.Save();
}
