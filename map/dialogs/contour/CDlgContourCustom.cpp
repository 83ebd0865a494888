/*
 * Lets the user list contour levels row by row, fills that list from a grid's values on request,
 * and turns controls and rows into the settings of a contour layer. The constructor builds and
 * wires the controls; Initialize then loads the open grids, the defaults and the remembered
 * values. A grid name in the combo box means a file only together with m_gridFolder, which changes
 * with the chosen grid. The cell texts of m_list are the one store of the levels: OnAutomatic and
 * ReadSettings replace them through FillRows, SettingsFromControls and WriteSettings read them
 * back. OK checks, builds, then remembers, and closes the dialog only after a layer was built.
 */
#include "map/dialogs/contour/CDlgContourCustom.h"

#include "app/CMainFrame.h"
#include "app/controls/CContourLevelListCtrl.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourAutoLevels.h"
#include "map/dialogs/contour/ContourSourceFields.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/items/ColorTemplate.h"
#include "map/items/GridMatrix.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

using zr::mapdlg::Tr;

namespace {

const QString kCustomContourSection = QStringLiteral("ContourCustom");
// These are positions in m_fill and m_colorMode, so they have to follow the order of the addItems
// calls in the constructor. SettingsFromControls and OnAutomatic compare the current index with
// them, and the same indexes go into the settings.
constexpr int kCustomFillIndex = 0;     // "Fill", then "Don't Fill"
constexpr int kCustomTemplateMode = 1;  // "Single Color", then "Color Template"

// The row number counts from 0 and follows the key without a separator: row 12 of "ItemValue" is
// stored as "ItemValue12". Reading and writing both build their keys here, which keeps them
// matching.
QString CustomContourKey(const char* key, int row)
{
    return QString::fromLatin1(key) + QString::number(row);
}

} // namespace

CDlgContourCustom::CDlgContourCustom(QWidget* parent)
    : CZoralDialogEx(parent), PageDialogTarget(kCustomContourSection)
{
    setWindowTitle(Tr("Custom Contours", "自定义等值线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ContoursFolder\\CustomContours.htm"));
    m_templateFolder = zr::FolderOf(zr::NormalizeSeparators(ZoralTools::GetDefaultTblColor()));
    m_defaultTemplate = ZoralTools::GetDefaultTblColorName();

    m_grid = new QComboBox(this);
    // Editable, so that a grid that is not open can be named. The checks and the path therefore
    // use the text of the box, not its index.
    m_grid->setEditable(true);
    m_grid->setToolTip(Tr("The grid to contour: one of the open grids, or the name of a grid file in the grid folder",
                          "要生成等值线的网格：已打开的网格之一，或网格文件夹中的网格文件名"));
    m_browseGrid = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseGrid->setToolTip(Tr("Choose a grid file", "选择网格文件"));
    m_browseGrid->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_smoothing = new QComboBox(this);
    // The position in this list is itself the smoothing value given to the layer, from 0 for none
    // to 3 for the strongest, so the order matters.
    m_smoothing->addItems({Tr("No Smoothing", "不光滑"), Tr("Slight Smooth", "轻度光滑"), Tr("General Smooth", "一般光滑"),
                           Tr("Very Smooth", "高度光滑")});
    m_smoothing->setToolTip(Tr("How much the traced lines are smoothed", "等值线的光滑程度"));
    m_colorMode = new QComboBox(this);
    m_colorMode->addItems({Tr("Single Color", "单色"), Tr("Color Template", "颜色模板")});
    m_colorMode->setToolTip(Tr("Single Color: a colour picked in one row goes to every row; Color Template: "
                               "\"Automatic\" colours the rows from the template and a picked colour stays in its row",
                               "单色：在一行中选择的颜色应用到所有行；颜色模板：“自动”按模板为各行着色，选择的颜色只用于该行"));
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("The colour template \"Automatic\" colours the levels from",
                              "“自动”为等值线层级着色所用的颜色模板"));
    m_browseTemplate = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseTemplate->setToolTip(Tr("Choose a colour template", "选择颜色模板"));
    m_browseTemplate->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_transform = new QComboBox(this);
    // "Linear" must stay at the position that equals LevelSpacing::Linear, because OnAutomatic
    // compares the index with that value and takes equalization for anything else.
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setToolTip(Tr("How \"Automatic\" spaces the levels over the grid's values",
                               "“自动”在网格数值上分布等值线层级的方式"));
    m_grades = new QLineEdit(this);
    m_grades->setToolTip(Tr("How many levels \"Automatic\" proposes", "“自动”生成的等值线层级数"));
    m_automatic = new QPushButton(Tr("Automatic", "自动"), this);
    m_automatic->setToolTip(Tr("Propose the list of levels from the grid's values", "根据网格数值生成等值线层级列表"));
    m_automatic->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    m_fill = new QComboBox(this);
    m_fill->addItems({Tr("Fill", "填充"), Tr("Don't Fill", "不填充")});
    m_fill->setToolTip(Tr("Whether the bands between levels are filled with the levels' grid colours",
                          "是否用各层级的网格颜色填充等值线之间的色带"));
    m_labelSettings = new QPushButton(Tr("Label Setting", "标注设置"), this);
    m_labelSettings->setToolTip(Tr("Size, font, colour, weight, decimal places and direction of the labels",
                                   "标注的大小、字体、颜色、粗细、小数位数和方向"));
    m_labelSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));

    m_list = new CContourLevelListCtrl(this);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setToolTip(Tr("Click a value or a size to edit it, a label box to switch it; double-click a colour to "
                          "change it; the right button inserts, deletes and copies rows",
                          "单击数值或线宽进行编辑，单击标注框切换；双击颜色进行修改；右键可插入、删除和复制行"));
    // The columns' widths, widened where a heading would be cut off.
    const auto addColumn = [this](int column, ContourCellKind kind, const QString& heading, int width) {
        // The extra 16 pixels leave room beside the text: with a given width of 80, a heading 70
        // pixels wide gets 86, while one 50 pixels wide keeps 80.
        const int fits = m_list->fontMetrics().horizontalAdvance(heading) + 16;
        m_list->InsertEditColumn(column, kind, heading, Qt::AlignHCenter, std::max(width, fits));
    };
    // The column numbers come from the Column enum, which the code that reads and fills the cells
    // uses too. A new column needs its place in the enum, here, and in the row texts handed to
    // FillRows.
    addColumn(kColId, kContourCellText, Tr("ID", "序号"), 40);
    addColumn(kColValue, kContourCellEdit, Tr("Value", "数值"), 90);
    addColumn(kColLabel, kContourCellCheck, Tr("Draw Labels", "标注"), 60);
    addColumn(kColFillColor, kContourCellColor, Tr("Grid Color", "网格颜色"), 80);
    addColumn(kColLineColor, kContourCellColor, Tr("Line Color", "线颜色"), 80);
    addColumn(kColWidth, kContourCellEdit, Tr("Line Size", "线宽"), 80);
    m_list->setMinimumSize(500, 220);

    auto* form = new QFormLayout;
    zr::mapdlg::AddFormRow(*form, this, Tr("Grid File", "网格文件"), m_grid, m_browseGrid);
    zr::mapdlg::AddFormRow(*form, this, Tr("Curves Smoothing", "曲线光滑"), m_smoothing);
    zr::mapdlg::AddFormRow(*form, this, Tr("Color Property", "颜色属性"), m_colorMode);
    zr::mapdlg::AddFormRow(*form, this, Tr("Color Template", "颜色模板"), m_template, m_browseTemplate);
    zr::mapdlg::AddFormRow(*form, this, Tr("Transform", "变换"), m_transform);
    zr::mapdlg::AddFormRow(*form, this, Tr("Number of Grades", "分级数"), m_grades, m_automatic);
    zr::mapdlg::AddFormRow(*form, this, Tr("Filled Color", "填充颜色"), m_fill);

    auto* listLabel = new QLabel(Tr("List of Contours", "等值线列表"), this);
    listLabel->setBuddy(m_list);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(m_labelSettings);
    settingsRow->addStretch(1);

    connect(m_browseGrid, &QPushButton::clicked, this, [this] { OnBrowseGrid(); });
    connect(m_browseTemplate, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex. Code
    // that selects a grid has to call OnGridChosen itself, as Initialize and ReadSettings do.
    connect(m_grid, &QComboBox::activated, this, [this](int index) { OnGridChosen(index); });
    // Unlike activated, this signal also follows a setCurrentIndex in code, but only when the
    // index really changes.
    connect(m_colorMode, &QComboBox::currentIndexChanged, this, [this] { OnColorModeChanged(); });
    connect(m_automatic, &QPushButton::clicked, this, [this] { OnAutomatic(); });
    connect(m_labelSettings, &QPushButton::clicked, this, [this] { OnLabelSettings(); });

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Build the contours on the map", "在地图上生成等值线"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(settingsRow);
    layout->addWidget(buttons);
    setMinimumWidth(520);

    // Initialize puts in the same starting values again before it reads the settings, so a changed
    // default has to be changed in both places.
    m_smoothing->setCurrentIndex(0);
    m_colorMode->setCurrentIndex(kCustomTemplateMode);
    m_transform->setCurrentIndex(1);
    m_fill->setCurrentIndex(1);
    m_grades->setText(QStringLiteral("20"));
    m_template->setText(m_defaultTemplate);
    OnColorModeChanged();
}

CDlgContourCustom::~CDlgContourCustom() = default;

// Only stores the list; the combo box is filled by Initialize. An index outside the list falls
// back to the first grid: with three paths, both -1 and 3 become 0.
void CDlgContourCustom::SetOpenGrids(const QStringList& paths, int active)
{
    m_gridPaths = paths;
    m_activeGrid = active >= 0 && active < paths.size() ? active : 0;
}

// The name is shown at once and also kept as the default, because Initialize writes
// m_defaultTemplate into the edit box again. A remembered template name may then replace it.
void CDlgContourCustom::SetTemplateFolder(const QString& folder, const QString& defaultName)
{
    m_templateFolder = zr::WithTrailingSlash(zr::NormalizeSeparators(folder));
    m_defaultTemplate = defaultName;
    m_template->setText(defaultName);
}

// Later steps override earlier ones: defaults first, remembered values after them. In the other
// order the defaults would wipe out what was remembered. The label style is not reset here; stored
// label values replace its fields one by one.
void CDlgContourCustom::Initialize()
{
    // m_activeGrid is 0 even when no grid is open, so the empty list is handled apart and passes
    // -1 for no selection.
    zr::mapdlg::ListOpenGrids(*m_grid, m_gridPaths, m_gridPaths.isEmpty() ? -1 : m_activeGrid);
    // Without an open grid a typed name is looked for in the project.
    m_gridFolder = ProcessTools::m_strProjectDir.isEmpty()
                       ? QString()
                       : zr::WithTrailingSlash(zr::NormalizeSeparators(ProcessTools::m_strProjectDir));
    // Has to follow the assignment of the project folder, since it is what puts an open grid's
    // folder into m_gridFolder; the other way round the project folder would overwrite it.
    OnGridChosen(m_grid->currentIndex());
    m_smoothing->setCurrentIndex(0);
    m_colorMode->setCurrentIndex(kCustomTemplateMode);
    m_transform->setCurrentIndex(1);
    m_fill->setCurrentIndex(1);
    m_grades->setText(QStringLiteral("20"));
    m_template->setText(m_defaultTemplate);
    // Emptied before ReadSettings, which fills the list only when a usable row count is stored.
    // Otherwise rows from an earlier use would stay.
    m_list->DeleteAllItems();
    ReadSettings();
    // Called outright because no signal comes when the index was already at the template mode, and
    // the list must still learn the mode.
    OnColorModeChanged();
}

QString CDlgContourCustom::GridPathFor(const QString& comboText) const
{
    // Blanks are cut off before the suffix is added; otherwise "dem " would turn into "dem .grd"
    // and name another file.
    return zr::contour::JoinInFolder(m_gridFolder, zr::gridplace::WithGridSuffix(comboText.trimmed()));
}

void CDlgContourCustom::OnGridChosen(int index) { zr::contour::TakeOpenGridFolder(m_gridPaths, index, m_gridFolder); }

// The folder and the combo box are handed over together because GridPathFor joins the two later.
// Changing only one of them would point to a different file.
void CDlgContourCustom::OnBrowseGrid()
{
    zr::contour::BrowseGridInto(this, zr::mapdlg::GridFileFilter(), m_gridFolder, *m_grid);
}

void CDlgContourCustom::OnBrowseTemplate() { zr::contour::BrowseTemplateInto(this, m_templateFolder, *m_template); }

void CDlgContourCustom::OnColorModeChanged()
{
    // The list control gets the bare index, 0 for one colour and 1 for the template, and needs it
    // when a colour is picked in a cell.
    m_list->m_colorMode = m_colorMode->currentIndex();
}

void CDlgContourCustom::OnLabelSettings()
{
    auto* dlg = new CDlgContourLabelSet(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->SetStyle(m_labels);
    // The result arrives in a callback, and the label dialog deletes itself on closing, so either
    // window may be gone by then. A QPointer turns null when its object is destroyed, which the
    // callback tests before it touches m_labels.
    QPointer<CDlgContourCustom> self(this);
    QPointer<CDlgContourLabelSet> guard(dlg);
    zr::ZrOpenDialog::Open(*dlg, [self, guard](int result) {
        // Only OK takes the copy's six values over.
        if (result == QDialog::Accepted && self && guard)
            self->m_labels = guard->Style();
    });
}

// A null arg, the default, means the text has no %1 to fill. An empty string that is not null
// still replaces the mark.
void CDlgContourCustom::ShowMessage(const char* english, const char* chinese, const QString& arg)
{
    QString text = Tr(english, chinese);
    if (!arg.isNull())
        text = text.arg(arg);
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
}

// Replaces the whole list. The text at position c goes to column c + 1, because column 0 holds the
// running number, which starts at 1 while the row index starts at 0.
void CDlgContourCustom::FillRows(const std::vector<std::vector<QString>>& rows)
{
    // An open cell editor belongs to a row that is about to be deleted, so its text is dropped
    // first. OnOK, which keeps the rows, commits it instead.
    m_list->CancelEditor();
    // Keeps the list from repainting for every cell while it is filled; a long proposal sets five
    // cells in each of very many rows. Updates must be switched on again after the loop.
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItems();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int at = m_list->InsertItem(int(r), QString::number(r + 1));
        // With kColumnCount at 6 the last usable c is 4. Further texts in a row are ignored, and a
        // shorter row just leaves its last cells unset.
        for (std::size_t c = 0; c < rows[r].size() && c + 1 < std::size_t(kColumnCount); ++c)
            m_list->SetItemText(at, int(c) + 1, rows[r][c]);
    }
    m_list->setUpdatesEnabled(true);
}

bool CDlgContourCustom::GridFileThere(const QString& gridPath)
{
    // isFile is false for a folder of that name as well as for a missing path, so both get the
    // message.
    if (QFileInfo(gridPath).isFile())
        return true;
    ShowMessage("Grid file does not exist!\n%1", "网格文件不存在！\n%1", gridPath);
    return false;
}

// The cheap tests come first, then the grid is read, then the template. FillRows is reached only
// at the end, so every early return leaves the user's rows as they were.
bool CDlgContourCustom::OnAutomatic()
{
    // The checks are collected anew on each press, because OnOK registers a different set on the
    // same dialog, with smoothing and fill in addition.
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckComboBox(m_colorMode, kTextNotEmpty, true);
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckComboBox(m_transform, kTextNotEmpty, true);
    AddCheckEditBox(m_grades, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;

    const QString gridPath = GridPathFor(m_grid->currentText());
    if (!GridFileThere(gridPath))
        return false;
    // Every grade is a row of the list: very many are asked about before
    // the grid is even read, and beyond any sensible list they are refused.
    bool numeric = false;
    // Read as 64 bits, so 3000000000 is still a number here and is refused by the upper limit;
    // text too large even for that clears numeric. Both end in the same message. Past the test the
    // value is at most kMostGrades, so the cast to int below loses nothing.
    const qlonglong grades = m_grades->text().trimmed().toLongLong(&numeric);
    if (!numeric || grades < 1 || grades > kMostGrades) {
        ShowMessage("\"Number of Grades\" must be a whole number from 1 to %1.",
                    "“分级数”必须是1到%1之间的整数。", QString::number(kMostGrades));
        return false;
    }
    const int count = int(grades);
    // QString::arg replaces every occurrence of the lowest numbered mark, so the single arg call
    // fills both %1 in the English text.
    if (count > zr::contour::kGradesAskAbove
        && !zr::ZrMessageBox::AskYesNo(
            Tr("%1 grades make a list of %1 levels; filling it can take a long time.\nPropose them anyway?",
               "%1 个分级将生成 %1 行等值线层级，填写列表可能耗时很长。\n仍要生成吗？")
                .arg(count),
            Tr("Custom Contours", "自定义等值线"), this))
        return false;

    zr::items::GridMatrix grid;
    if (grid.LoadGridFile(gridPath, 1) != 1 || grid.IsEmpty())
        return false; // the loader said why

    const QString templatePath =
        zr::contour::JoinInFolder(m_templateFolder, zr::gridplace::WithTemplateSuffix(m_template->text().trimmed()));
    // The file has to exist in both colour modes; its colours are read only for "Color Template".
    if (!QFileInfo(templatePath).isFile()) {
        ShowMessage("Color template file does not exist!\n%1", "颜色模板文件不存在！\n%1", templatePath);
        return false;
    }
    const bool templateColors = m_colorMode->currentIndex() == kCustomTemplateMode;
    std::vector<zr::items::ColorRef> colours;
    // In the single colour mode the colour list stays empty, and the templateColors flag tells
    // ProposeLevels so.
    if (templateColors) {
        const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(templatePath, colours);
        if (!read.Ok()) {
            zr::ZrMessageBox::Show(zr::IsEnglish() ? read.english : read.chinese, CMainFrame::AppTitle(),
                                   QMessageBox::Ok, QMessageBox::Warning, this);
            return false;
        }
        // Tested before the resize, which then has at least one colour to work from when it is
        // asked for one entry per grade.
        if (colours.empty()) {
            ShowMessage("The color template holds no color!\n%1", "颜色模板中没有颜色！\n%1", templatePath);
            return false;
        }
        zr::items::ResizeColorList(colours, count);
    }

    const std::vector<double> boundaries = m_transform->currentIndex() == int(zr::contour::LevelSpacing::Linear)
                                               ? zr::contour::LinearBoundaries(grid, count)
                                               : zr::contour::EqualizedBoundaries(grid, count);
    // Two boundaries are the least that can enclose a range of values; fewer are reported as a
    // grid without valid values.
    if (boundaries.size() < 2) {
        ShowMessage("The grid holds no valid value!\n%1", "网格中没有有效数值！\n%1", gridPath);
        return false;
    }
    const std::vector<zr::contour::ProposedLevel> proposed =
        zr::contour::ProposeLevels(boundaries, colours, templateColors);
    // The five texts of a row must keep the order of the columns after the ID, since FillRows
    // places them by position alone.
    std::vector<std::vector<QString>> rows;
    rows.reserve(proposed.size());
    for (const zr::contour::ProposedLevel& p : proposed)
        rows.push_back({p.value, p.label, p.fillColor, p.lineColor, p.width});
    FillRows(rows);
    return true;
}

// Changes nothing in the dialog. Each row adds one entry to each of the six level vectors, so
// index r means the same level in all of them; a new per-level setting has to keep that.
zr::contour::ContourLayerSettings CDlgContourCustom::SettingsFromControls(const QString& gridPath) const
{
    zr::contour::ContourLayerSettings s;
    s.gridPath = gridPath;
    s.levelMethod = zr::contour::kCustomLevels;
    s.fill = m_fill->currentIndex() == kCustomFillIndex;
    // A combo box without a selection reports -1, which becomes 0, no smoothing.
    s.smoothing = std::max(0, m_smoothing->currentIndex());
    const int rows = m_list->GetItemCount();
    s.levelValues.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r) {
        s.levelValues.push_back(zr::Atof(m_list->GetItemText(r, kColValue)));
        // The label cell holds a number as text: 0 switches the label off, any other value
        // switches it on.
        s.levelLabels.push_back(zr::Atoi(m_list->GetItemText(r, kColLabel)) != 0);
        s.levelFillColors.push_back(zr::Atoi(m_list->GetItemText(r, kColFillColor)));
        s.levelLineColors.push_back(zr::Atoi(m_list->GetItemText(r, kColLineColor)));
        s.levelLineWidths.push_back(zr::Atof(m_list->GetItemText(r, kColWidth)));
        // The list has no column for a line style, so each level gets the same -1 and this vector
        // stays as long as the others.
        s.levelLineStyles.push_back(-1);
    }
    s.labelSize = m_labels.size;
    s.labelFont = m_labels.font;
    s.labelColor = m_labels.color;
    s.labelBold = m_labels.bold;
    s.labelDecimal = m_labels.decimals;
    s.labelType = m_labels.direction;
    return s;
}

bool CDlgContourCustom::OnOK()
{
    // A value still being typed in a cell is not yet part of the cell's text. Without this step
    // the layer and the settings would be made from the old value.
    m_list->CommitEditor();
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckComboBox(m_smoothing, kTextNotEmpty, true);
    AddCheckComboBox(m_colorMode, kTextNotEmpty, true);
    // Template, transform and grades are not part of the layer settings, but WriteSettings stores
    // them after a build, so an input refused here is not remembered.
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckComboBox(m_transform, kTextNotEmpty, true);
    AddCheckComboBox(m_fill, kTextNotEmpty, true);
    AddCheckEditBox(m_grades, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;

    const QString gridPath = GridPathFor(m_grid->currentText());
    if (!GridFileThere(gridPath))
        return false;
    // The page is dereferenced in the call below, so without one the dialog just stays open.
    if (!m_page)
        return false;
    // Only a built layer has its inputs remembered. A declined build returns without a further
    // message, as the user made that choice; a failed one leaves the switch and reaches the
    // message below.
    switch (zr::contour::PlaceContourLayer(m_doc, *m_page, SettingsFromControls(gridPath), this)) {
    case zr::contour::ContourPlacement::Built:
        WriteSettings();
        return true;
    case zr::contour::ContourPlacement::Declined:
        return false;
    case zr::contour::ContourPlacement::Failed:
        break;
    }
    zr::ZrMessageBox::Show(Tr("Failed to create contour!", "生成等值线失败！"), QStringLiteral("Zoral"), QMessageBox::Ok,
                           QMessageBox::Warning, this);
    return false;
}

void CDlgContourCustom::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Each value is applied on its own, so one that is missing or unusable leaves its control at the
// default set by Initialize and does not stop the rest.
void CDlgContourCustom::ReadSettings()
{
    if (!m_settings.IsOpen())
        return;
    // Leaves out untouched when the text is missing or not a whole number; the return value tells
    // the two cases apart.
    const auto integer = [this](const char* key, int& out) {
        bool ok = false;
        const int v = m_settings.Text(QLatin1String(key)).toInt(&ok);
        if (ok)
            out = v;
        return ok;
    };
    // A stored position outside the list is ignored: 7 for the four smoothing choices leaves the
    // current one selected.
    const auto index = [&integer](const char* key, QComboBox* list) {
        int v = -1;
        if (integer(key, v) && v >= 0 && v < list->count())
            list->setCurrentIndex(v);
    };

    int grid = -1;
    // What is stored is a position among the open grids, not a name, so it is used only if the
    // present list is long enough.
    if (integer("GridGroup", grid) && grid >= 0 && grid < m_grid->count()) {
        m_grid->setCurrentIndex(grid);
        OnGridChosen(grid);
    }
    index("Smooth", m_smoothing);
    index("ColorMode", m_colorMode);
    m_settings.ApplyText(m_template, QStringLiteral("ColorName"));
    index("LevelMode", m_transform);
    m_settings.ApplyText(m_grades, QStringLiteral("LevelCount"));
    index("Polygon", m_fill);

    int stored = 0;
    // The range is tested before the vector is sized, because a negative count would turn into a
    // huge size_t. A stored 0 is valid and gives an empty list.
    if (integer("LevelsSize", stored) && stored >= 0 && stored <= kMostStoredLevels) {
        std::vector<std::vector<QString>> rows(static_cast<std::size_t>(stored));
        for (int r = 0; r < stored; ++r)
            rows[std::size_t(r)] = {m_settings.Text(CustomContourKey("ItemValue", r)),
                                    m_settings.Text(CustomContourKey("ItemLabel", r)),
                                    m_settings.Text(CustomContourKey("ItemPolyColor", r)),
                                    m_settings.Text(CustomContourKey("ItemColor", r)),
                                    m_settings.Text(CustomContourKey("ItemWidth", r))};
        FillRows(rows);
    }

    // A stored size the label settings would refuse is left out.
    if (const QString size = m_settings.Text(QStringLiteral("LabelSize")); !size.isEmpty())
        if (const double v = zr::Atof(size); std::isfinite(v) && v > 0)
            m_labels.size = v;
    // Testing for empty text before converting keeps a missing key apart from a stored 0; a
    // missing one leaves the field as it is.
    if (const QString font = m_settings.Text(QStringLiteral("LabelFont")); !font.isEmpty())
        m_labels.font = font;
    if (const QString colour = m_settings.Text(QStringLiteral("LabelColor")); !colour.isEmpty())
        m_labels.color = zr::Atoi(colour);
    if (const QString bold = m_settings.Text(QStringLiteral("LabelBold")); !bold.isEmpty())
        m_labels.bold = zr::Atoi(bold) != 0;
    if (const QString decimals = m_settings.Text(QStringLiteral("LabelDecimal")); !decimals.isEmpty())
        m_labels.decimals = zr::Atoi(decimals);
    if (const QString direction = m_settings.Text(QStringLiteral("LabelType")); !direction.isEmpty())
        m_labels.direction = zr::Atoi(direction);
}

// Called only after the layer was built. Every key written here must keep the spelling
// ReadSettings uses.
void CDlgContourCustom::WriteSettings()
{
    if (!m_settings.IsOpen())
        return;
    const auto put = [this](const QString& key, const QString& value) { m_settings.SetText(key, value); };
    put(QStringLiteral("GridGroup"), QString::number(m_grid->currentIndex()));
    put(QStringLiteral("Smooth"), QString::number(m_smoothing->currentIndex()));
    put(QStringLiteral("ColorMode"), QString::number(m_colorMode->currentIndex()));
    put(QStringLiteral("ColorName"), m_template->text().trimmed());
    put(QStringLiteral("LevelMode"), QString::number(m_transform->currentIndex()));
    put(QStringLiteral("LevelCount"), m_grades->text().trimmed());
    put(QStringLiteral("Polygon"), QString::number(m_fill->currentIndex()));
    const int rows = m_list->GetItemCount();
    // ReadSettings stops at this count, so after saving 5 rows, an "ItemValue5" left from a longer
    // list would not be read.
    put(QStringLiteral("LevelsSize"), QString::number(rows));
    for (int r = 0; r < rows; ++r) {
        // The cell texts are stored as they stand, without a conversion, so restored rows show
        // exactly what the user saw.
        put(CustomContourKey("ItemValue", r), m_list->GetItemText(r, kColValue));
        put(CustomContourKey("ItemLabel", r), m_list->GetItemText(r, kColLabel));
        put(CustomContourKey("ItemPolyColor", r), m_list->GetItemText(r, kColFillColor));
        put(CustomContourKey("ItemColor", r), m_list->GetItemText(r, kColLineColor));
        put(CustomContourKey("ItemWidth", r), m_list->GetItemText(r, kColWidth));
    }
    // %lf writes six decimals, so a size of 2.5 is stored as "2.500000"; ReadSettings accepts it
    // back only if it is finite and above 0.
    put(QStringLiteral("LabelSize"), QString::asprintf("%lf", m_labels.size));
    put(QStringLiteral("LabelFont"), m_labels.font);
    put(QStringLiteral("LabelColor"), QString::number(m_labels.color));
    put(QStringLiteral("LabelBold"), QString::number(m_labels.bold ? 1 : 0));
    put(QStringLiteral("LabelDecimal"), QString::number(m_labels.decimals));
    put(QStringLiteral("LabelType"), QString::number(m_labels.direction));
    m_settings.Write();
}
