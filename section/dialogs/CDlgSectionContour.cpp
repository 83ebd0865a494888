// "Draw Section Contours" in its two forms: the controls, the level list and
// its proposals, the remembered inputs and the build of the contour layer.
#include "section/dialogs/CDlgSectionContour.h"

#include "app/CMainFrame.h"
#include "app/controls/CContourLevelListCtrl.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecContourLabelSet.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::section {

namespace {

// Gathers the contour inputs and the level list into one settings record and has
// PlaceSectionContours build a layer from it. The shared base creates the controls, proposes
// levels and runs the build; the creation form starts from the page's settings file, the property
// form from the layer's own fields. OnInitDialog has to follow the setting of the page or layer,
// since it fills the grid list and replaces the level rows. The rows live as text in the list
// control and become numbers when a build collects them. Each form decides from the build's
// outcome whether it closes.
constexpr const char* kContourIniSection = "Sec_Contour";

QString ContourKey(const char* key) { return QString::fromLatin1(key); }
// Rows count from 0, so "ItemValue" for the fourth row gives the key "ItemValue3".
QString ContourItemKey(const char* key, int row) { return QString::fromLatin1(key) + QString::number(row); }

// An index outside the list clears the choice instead of picking a wrong entry: 5 in a list of two
// entries becomes -1.
void ContourChoose(QComboBox* box, int index) { box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1); }

// The section grids on the page, in the page's order: what the contours can
// be traced from.
std::vector<CSectionGrid*> SectionGridsOf(zr::model::ZrSecBasemap& page)
{
    std::vector<CSectionGrid*> grids;
    for (int i = 0; i < page.GetGroupCount(); ++i) {
        zr::model::CBaseGroup* group = page.GetGroupAt(i);
        // Both the type number and the actual class must fit. Empty places and other layers are
        // skipped, so the returned vector holds no null pointers.
        if (auto* grid = group && group->type == zr::model::kGroupTypeSectionGrid ? dynamic_cast<CSectionGrid*>(group)
                                                                                   : nullptr)
            grids.push_back(grid);
    }
    return grids;
}

} // namespace

// The build parses the text in the list, so a level is contoured with the precision given here,
// not with that of the number it came from.
QString ContourLevelText(double value) { return zr::FormatTrimmed(value, 2); }

// ---- shared part ------------------------------------------------------------

CDlgSectionContourBase::CDlgSectionContourBase(const QString& okText, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Draw Section Contours", "绘制剖面等值线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionContour.htm"));

    m_gridList = new QComboBox(this);
    m_gridList->setToolTip(Tr("The section grid whose values are contoured", "要生成等值线的剖面网格"));
    m_gridList->setMinimumContentsLength(24);
    m_gridList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_smoothing = new QComboBox(this);
    m_smoothing->addItems({Tr("No Processing", "不处理"), Tr("Smooth", "光滑")});
    m_smoothing->setToolTip(Tr("Whether the lines are smoothed after they are placed in the section",
                               "等值线放入剖面后是否光滑"));
    m_colorScheme = new QComboBox(this);
    m_colorScheme->addItems({Tr("Single Color", "单色"), Tr("Color Template", "颜色模板")});
    m_colorScheme->setToolTip(Tr("Single Color: a colour picked in one row goes to every row; Color Template: "
                                 "\"Autogenerate\" colours the rows from the template and a picked colour stays in "
                                 "its row",
                                 "单色：在一行中选择的颜色应用到所有行；颜色模板：“自动生成”按模板为各行着色，"
                                 "选择的颜色只用于该行"));
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("The colour template \"Autogenerate\" colours the levels from",
                              "“自动生成”为等值线层级着色所用的颜色模板"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setToolTip(Tr("Choose a colour template", "选择颜色模板"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setAutoDefault(false);
    m_transform = new QComboBox(this);
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setToolTip(Tr("How \"Autogenerate\" spaces the levels over the grid's values",
                               "“自动生成”在网格数值上分布等值线层级的方式"));
    m_grades = new QLineEdit(this);
    m_grades->setToolTip(Tr("How many levels \"Autogenerate\" proposes", "“自动生成”的等值线层级数"));
    m_autogenerate = new QPushButton(Tr("Autogenerate", "自动生成"), this);
    m_autogenerate->setToolTip(Tr("Propose the list of levels from the grid's values", "根据网格数值生成等值线层级列表"));
    m_autogenerate->setAutoDefault(false);
    m_labelSettings = new QPushButton(Tr("Label Settings", "标注设置"), this);
    m_labelSettings->setToolTip(Tr("Size, font, colour, weight, decimal places and method of the labels",
                                   "标注的大小、字体、颜色、粗细、小数位数和方式"));
    m_labelSettings->setAutoDefault(false);

    m_levelList = new CContourLevelListCtrl(this);
    m_levelList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_levelList->setAllColumnsShowFocus(true);
    m_levelList->setToolTip(Tr("Click a value or a size to edit it, a label box to switch it; double-click a colour "
                               "to change it; the right button inserts, deletes and copies rows",
                               "单击数值或线宽进行编辑，单击标注框切换；双击颜色进行修改；右键可插入、删除和复制行"));
    const auto addColumn = [this](int column, ContourCellKind kind, const QString& heading, int width) {
        // The heading's width depends on the language and font. A heading 75 pixels wide needs 91
        // and so overrides a given width of 80, while the given width stays the minimum.
        const int fits = m_levelList->fontMetrics().horizontalAdvance(heading) + 16;
        m_levelList->InsertEditColumn(column, kind, heading, Qt::AlignHCenter, std::max(width, fits));
    };
    addColumn(kColId, kContourCellText, Tr("ID", "序号"), 40);
    addColumn(kColValue, kContourCellEdit, Tr("Value", "数值"), 90);
    addColumn(kColColor, kContourCellColor, Tr("Line Color", "线颜色"), 80);
    addColumn(kColLabel, kContourCellCheck, Tr("Draw Labels", "标注"), 60);
    addColumn(kColWidth, kContourCellEdit, Tr("Line Size", "线宽"), 80);
    m_levelList->setMinimumSize(440, 220);

    SetControlId(m_gridList, kGridList);
    SetControlId(m_smoothing, kSmoothing);
    SetControlId(m_colorScheme, kColorScheme);
    SetControlId(m_template, kTemplate);
    SetControlId(m_browse, kBrowse);
    SetControlId(m_transform, kTransform);
    SetControlId(m_grades, kGrades);
    SetControlId(m_autogenerate, kAutogenerate);
    SetControlId(m_levelList, kLevelList);
    SetControlId(m_labelSettings, kLabelSettings);

    auto* form = new QFormLayout;
    auto row = [this, form](const QString& text, QWidget* field, QWidget* extra = nullptr) {
        zr::mapdlg::AddFormRow(*form, this, text, field, extra);
    };
    row(Tr("Section Grid Layer", "剖面网格图层"), m_gridList);
    row(Tr("Smoothing Option", "光滑选项"), m_smoothing);
    row(Tr("Color Scheme", "颜色方案"), m_colorScheme);
    row(Tr("Color Template", "颜色模板"), m_template, m_browse);
    row(Tr("Color Transform", "颜色变换"), m_transform);
    row(Tr("Number of Grades", "分级数"), m_grades, m_autogenerate);

    auto* listLabel = new QLabel(Tr("List of Contours", "等值线列表"), this);
    listLabel->setBuddy(m_levelList);
    auto* settingsRow = new QHBoxLayout;
    settingsRow->addWidget(m_labelSettings);
    settingsRow->addStretch(1);

    QDialogButtonBox* buttons = zrtool::MakeToolButtons(this, Tr("Build the contours in the section", "在剖面中生成等值线"));
    m_ok = buttons->button(QDialogButtonBox::Ok);
    if (m_ok) {
        m_ok->setText(okText);
        SetControlId(m_ok, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(listLabel);
    layout->addWidget(m_levelList, 1);
    layout->addLayout(settingsRow);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_autogenerate, &QPushButton::clicked, this, [this] { OnAutogenerate(); });
    connect(m_labelSettings, &QPushButton::clicked, this, [this] { OnLabelSettings(); });
    // currentIndexChanged also fires when code changes the index, so a scheme restored from stored
    // values reaches the list as well as one picked by the user.
    connect(m_colorScheme, &QComboBox::currentIndexChanged, this, [this] { OnColorSchemeChange(); });

    SetDefaults();
    // The signal stays silent when the index does not change, so the scheme is copied to the list
    // once directly.
    OnColorSchemeChange();
}

CDlgSectionContourBase::~CDlgSectionContourBase() = default;

// Sets the starting values: no smoothing, template colours, equalized levels and 20 grades. The
// label members and the level rows are left alone, so a caller that wants those renewed must do it
// itself.
void CDlgSectionContourBase::SetDefaults()
{
    m_smoothing->setCurrentIndex(0);
    m_colorScheme->setCurrentIndex(1);
    SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    m_transform->setCurrentIndex(1);
    m_grades->setText(QStringLiteral("20"));
}

// The entry carries the layer's address without owning it. SelectedGrid is the way to read it
// back, because it tests that the layer is still there.
void CDlgSectionContourBase::AddGridEntry(const QString& text, CSectionGrid* grid)
{
    m_gridList->addItem(text, QVariant::fromValue(static_cast<void*>(grid)));
}

// Returns null when no entry is chosen, no page is set or the layer has left the page. The stored
// address is only compared with the page's groups and not followed before a match is found.
CSectionGrid* CDlgSectionContourBase::SelectedGrid() const
{
    const int index = m_gridList->currentIndex();
    if (index < 0)
        return nullptr;
    auto* grid = static_cast<CSectionGrid*>(m_gridList->itemData(index).value<void*>());
    // The entry is only used while its layer is still on the page.
    if (!grid || !m_pSecMap)
        return nullptr;
    for (int i = 0; i < m_pSecMap->GetGroupCount(); ++i) {
        if (m_pSecMap->GetGroupAt(i) == grid)
            return grid;
    }
    return nullptr;
}

// The entry's position is the mode itself: 0 for a single colour, 1 for the template. The two
// entries must therefore keep their order; OnAutogenerate also tests for 1.
void CDlgSectionContourBase::OnColorSchemeChange() { m_levelList->m_colorMode = m_colorScheme->currentIndex(); }

// The edit box shows the file name alone; the folder is kept in m_strTblDir. A cancelled picker
// gives an empty path and changes neither.
void CDlgSectionContourBase::OnBrowseTemplate()
{
    const QString path = ZrFilePicker::GetOpenFileName(Tr("Select Color Template", "选择颜色模板"),
                                                       m_strTblDir + m_strTblName,
                                                       QStringLiteral("Color Template (*.tbl)"), this);
    if (path.isEmpty())
        return;
    SplitTemplatePath(path, m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
}

// Joins the remembered folder with the name now in the edit box, so a typed name counts without
// browsing. It also stores that name in m_strTblName, where the next browse starts.
QString CDlgSectionContourBase::TemplatePath()
{
    m_strTblName = TemplateFileName(m_template->text().trimmed());
    return m_strTblDir + m_strTblName;
}

// Appends one row. The ID shown counts from 1 while rows count from 0: with three rows present the
// new one is row 3 and shows 4. The cells are written to the row that InsertItem reports.
void CDlgSectionContourBase::AddRow(const QString& value, const QString& color, const QString& label,
                                    const QString& width)
{
    const int row = m_levelList->GetItemCount();
    const int at = m_levelList->InsertItem(row, QString::number(row + 1));
    m_levelList->SetItemText(at, kColValue, value);
    m_levelList->SetItemText(at, kColColor, color);
    m_levelList->SetItemText(at, kColLabel, label);
    m_levelList->SetItemText(at, kColWidth, width);
}

// Proposes the level list in three stages: check the inputs, divide the grid's values into
// classes, then write one row for each class. Every failure returns false before the old rows are
// deleted, so a refused or declined proposal leaves the present list as it was.
bool CDlgSectionContourBase::OnAutogenerate()
{
    // CheckForBuild uses the same check set, so it is emptied first. Smoothing is not asked for
    // here because the proposed levels do not depend on it.
    ClearCheckSet();
    AddCheckComboBox(m_gridList, kTextNotEmpty, true);
    AddCheckComboBox(m_colorScheme, kTextNotEmpty, true);
    AddCheckComboBox(m_transform, kTextNotEmpty, true);
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckEditBox(m_grades, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;
    CSectionGrid* grid = SelectedGrid();
    if (!grid)
        return false;
    const bool templateColors = m_colorScheme->currentIndex() == 1;
    const QString path = TemplatePath();
    // The wording of the message comes from the form in use, through the virtual
    // MissingTemplateText.
    if (!QFileInfo(path).isFile()) {
        ZrMessageBox::Show(MissingTemplateText(path), windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    const int count = zr::Atoi(m_grades->text().trimmed());
    // Every grade is a row of the list: very many are asked about first, and
    // beyond any usable list they are refused.
    if (count > kMostGrades) {
        ZrMessageBox::Show(Tr("\"Number of Grades\" must be a whole number from 1 to %1.",
                              "“分级数”必须是1到%1之间的整数。")
                               .arg(QLocale::c().toString(kMostGrades)),
                           windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // The accepted count is remembered, so a repeat with the same or a smaller number is not asked
    // about again, while a larger one is. Build passes it on with the request.
    if (count > zr::contour::kLevelsAskAbove && count > m_levelsAccepted) {
        if (!ZrMessageBox::AskYesNo(ManyLevelsQuestion(count), windowTitle(), this))
            return false;
        m_levelsAccepted = count;
    }
    const CmImage* image = grid->GetImage();
    if (!image)
        return false;
    const CGrdData& data = image->GetGrdData();
    // A grid without an image or without original values has no range to divide, so the proposal
    // ends here without a message.
    if (!data.GetOrigData())
        return false;

    std::vector<zr::ColorRef> colours;
    if (templateColors) {
        const zr::ColorTemplateResult read = zr::ReadColorTemplateFile(path, colours);
        // A file that can be read but holds no colour is refused too, since the rows would have
        // nothing to take their colours from.
        if (!read.Ok() || colours.empty()) {
            const QString why = !read.Ok() ? (IsEnglish() ? read.english : read.chinese)
                                           : Tr("The color template holds no color!\n%1", "颜色模板中没有颜色！\n%1")
                                                 .arg(path);
            ZrMessageBox::Show(why, windowTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
            return false;
        }
        // The colour list is fitted to the number of grades so that row i can simply take colour
        // i.
        zr::ResizeColorList(colours, count);
    }

    std::vector<double> bounds;
    // Linear spacing needs only the smallest and largest value. Equalizing depends on how the
    // values are distributed and so needs all the valid ones.
    if (m_transform->currentIndex() == 0) {
        zr::MakeLinearLevels(data.GetMinData(), data.GetMaxData(), count, bounds);
    } else {
        std::vector<double> values;
        // A negative count is raised to 0 first; converted to an unsigned size it would ask for an
        // enormous reserve.
        values.reserve(static_cast<std::size_t>(std::max(0, data.GetValidDataCount())));
        for (double v : data.Values()) {
            // Invalid nodes must stay out, or they would count as data and shift the equalized
            // levels.
            if (data.IsValidateData(v))
                values.push_back(v);
        }
        zr::MakeEqualizedLevels(values, count, bounds);
    }
    // A level lies between two neighbouring bounds, so fewer than two bounds give no level at all.
    if (bounds.size() < 2)
        return false;

    // Bounds enclose classes, so there is one row fewer than bounds: 21 bounds give 20 rows. If
    // only 8 bounds come back for 20 grades, the list gets 7 rows.
    const std::size_t rows = std::min<std::size_t>(bounds.size() - 1, static_cast<std::size_t>(count));
    // An open cell editor belongs to a row about to be deleted, so it is closed without taking its
    // text. Updates stay off until the list is complete, so it is painted once and not for each
    // row.
    m_levelList->CancelEditor();
    m_levelList->setUpdatesEnabled(false);
    m_levelList->DeleteAllItems();
    const QString single = QString::number(kSingleColor);
    for (std::size_t i = 0; i < rows; ++i) {
        // A row beyond the end of the colour list falls back to the single colour.
        const QString color = templateColors && i < colours.size() ? QString::number(colours[i]) : single;
        // The level is the middle of its class, not its edge: bounds 10 and 20 give 15. New rows
        // start with labels off and a line size of 0.15.
        AddRow(ContourLevelText((bounds[i] + bounds[i + 1]) / 2.0), color, QStringLiteral("0"),
               QStringLiteral("0.15"));
    }
    m_levelList->setUpdatesEnabled(true);
    return true;
}

// The label dialog works on copies of the members. They are copied back only when it is accepted,
// so cancelling changes nothing, and the new values take effect with the next build.
void CDlgSectionContourBase::OnLabelSettings()
{
    CDlgSecContourLabelSet dialog(this);
    dialog.m_dLabelSize = m_dLabelSize;
    dialog.m_strLabelFont = m_strLabelFont;
    dialog.m_nLabelColor = m_nLabelColor;
    dialog.m_nLabelBold = m_nLabelBold;
    dialog.m_nLabelDecimal = m_nLabelDecimal;
    dialog.m_nLabelType = m_nLabelType;
    dialog.OnInitDialog();
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return;
    m_dLabelSize = dialog.m_dLabelSize;
    m_strLabelFont = dialog.m_strLabelFont;
    m_nLabelColor = dialog.m_nLabelColor;
    m_nLabelBold = dialog.m_nLabelBold;
    m_nLabelDecimal = dialog.m_nLabelDecimal;
    m_nLabelType = dialog.m_nLabelType;
}

// Besides the inputs OnAutogenerate checks, this asks for the smoothing option. It looks at the
// controls only; whether the chosen grid is still on the page is tested separately by the callers
// through SelectedGrid.
bool CDlgSectionContourBase::CheckForBuild()
{
    ClearCheckSet();
    AddCheckComboBox(m_gridList, kTextNotEmpty, true);
    AddCheckComboBox(m_smoothing, kTextNotEmpty, true);
    AddCheckComboBox(m_colorScheme, kTextNotEmpty, true);
    AddCheckComboBox(m_transform, kTextNotEmpty, true);
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckEditBox(m_grades, kPositiveInteger, true);
    return CheckControlSet();
}

// Turns the controls into the record the build works from. The four level vectors grow together,
// so the same index in each means the same row of the list.
SectionContourSettings CDlgSectionContourBase::SettingsFromControls()
{
    SectionContourSettings s;
    s.labelSize = m_dLabelSize;
    s.labelFont = m_strLabelFont;
    s.labelColor = m_nLabelColor;
    s.labelBold = m_nLabelBold;
    s.labelDecimal = m_nLabelDecimal;
    s.labelType = m_nLabelType;
    s.smoothing = m_smoothing->currentIndex();
    s.colorScheme = m_colorScheme->currentIndex();
    s.templatePath = TemplatePath();
    s.colorTransform = m_transform->currentIndex();
    s.gradeCount = zr::Atoi(m_grades->text().trimmed());
    // Text still being typed in a cell is taken over here. This must come before the rows are
    // read, or the build would use the cell's previous value.
    m_levelList->CommitEditor();
    const int rows = m_levelList->GetItemCount();
    s.levels.reserve(static_cast<std::size_t>(rows));
    s.colors.reserve(static_cast<std::size_t>(rows));
    s.labels.reserve(static_cast<std::size_t>(rows));
    s.widths.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        s.levels.push_back(zr::Atof(m_levelList->GetItemText(r, kColValue)));
        s.colors.push_back(zr::Atoi(m_levelList->GetItemText(r, kColColor)));
        // The label cell holds a number as text: 0 is off, and anything else counts as on.
        s.labels.push_back(zr::Atoi(m_levelList->GetItemText(r, kColLabel)) != 0);
        s.widths.push_back(zr::Atof(m_levelList->GetItemText(r, kColWidth)));
    }
    return s;
}

// A null argument asks for a new layer; otherwise the given layer is the one being edited. A
// failure is reported here, with the reason on a second line when there is one, so the callers
// have only the closing of the dialog left to decide.
SectionContourOutcome CDlgSectionContourBase::Build(CSectionContour* edited)
{
    SectionContourRequest request;
    request.doc = m_pDoc;
    request.page = m_pSecMap;
    request.grid = SelectedGrid();
    request.edited = edited;
    request.levelsAccepted = m_levelsAccepted;
    request.caption = windowTitle();
    request.parent = this;
    const SectionContourSettings settings = SettingsFromControls();
    const SectionContourOutcome outcome = PlaceSectionContours(request, settings);
    if (outcome.result == SectionContourResult::Failed) {
        QString text = Tr("Failed to create contour!", "生成等值线失败！");
        if (!outcome.why.isEmpty())
            text += QLatin1Char('\n') + outcome.why;
        ZrMessageBox::Show(text, QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, this);
    }
    return outcome;
}

// ---- creation ------------------------------------------------------------

CDlgSectionContour::CDlgSectionContour(QWidget* parent)
    : CDlgSectionContourBase(Tr("OK", "确定"), parent)
{
}

CDlgSectionContour::~CDlgSectionContour() = default;

QString CDlgSectionContour::MissingTemplateText(const QString& path) const
{
    return Tr("Color template file does not exist!\n%1", "颜色模板文件不存在！\n%1").arg(path);
}

// Without a page nothing is filled in. The grid entries come first because the stored grid choice
// is an index into them.
void CDlgSectionContour::OnInitDialog()
{
    if (!m_pSecMap)
        return;
    m_gridList->clear();
    int chosen = -1;
    for (CSectionGrid* grid : SectionGridsOf(*m_pSecMap)) {
        QString text = grid->GetName() + QStringLiteral("<-");
        if (const zr::model::ParentName* view = m_pSecMap->GetViewById(grid->GetViewId())) {
            text += view->strName;
            if (const zr::model::ParentName* parent = m_pSecMap->GetViewById(view->nParentId))
                text += QStringLiteral("<-") + parent->strName;
        }
        // The count before adding is the index the new entry is about to get.
        if (chosen < 0 && grid == m_pGridGroup)
            chosen = m_gridList->count();
        AddGridEntry(text, grid);
    }
    m_gridList->setCurrentIndex(chosen >= 0 ? chosen : (m_gridList->count() > 0 ? 0 : -1));
    // The defaults must come before the stored values, because LoadSettings leaves a control alone
    // when its key holds nothing.
    SetDefaults();
    LoadSettings();
    OnColorSchemeChange();
}

// Takes over each stored value that is not empty and leaves the other controls as they are. The
// level rows are different: they are always replaced, also by an empty list when none are stored.
void CDlgSectionContour::LoadSettings()
{
    if (!m_pSecMap)
        return;
    const ZrIniFile ini(m_pSecMap->GetIniFilePath());
    const QString section = ContourKey(kContourIniSection);
    const auto text = [&ini, &section](const QString& key) { return ini.GetString(section, key).trimmed(); };
    // A stored index that no longer fits its list clears the choice, and the check before the
    // build then asks for one.
    const auto index = [&text](QComboBox* box, const char* key) {
        const QString v = text(ContourKey(key));
        if (!v.isEmpty())
            ContourChoose(box, zr::Atoi(v));
    };
    // The grid the caller chose (the layer the command was given) wins over
    // the remembered entry, which only stands for the last choice.
    if (!m_pGridGroup || SelectedGrid() != m_pGridGroup)
        index(m_gridList, "GridGroup");
    index(m_smoothing, "Smooth");
    index(m_colorScheme, "ColorMode");
    index(m_transform, "LevelMode");
    if (const QString v = text(ContourKey("ColorName")); !v.isEmpty())
        m_template->setText(v);
    if (const QString v = text(ContourKey("LevelCount")); !v.isEmpty())
        m_grades->setText(v);
    if (const QString v = text(ContourKey("LabelSize")); !v.isEmpty())
        m_dLabelSize = zr::Atof(v);
    if (const QString v = text(ContourKey("LabelFont")); !v.isEmpty())
        m_strLabelFont = v;
    if (const QString v = text(ContourKey("labelColor")); !v.isEmpty())
        m_nLabelColor = zr::Atoi(v);
    if (const QString v = text(ContourKey("LabelBold")); !v.isEmpty())
        m_nLabelBold = zr::Atoi(v);
    if (const QString v = text(ContourKey("LabelDecimal")); !v.isEmpty())
        m_nLabelDecimal = zr::Atoi(v);
    if (const QString v = text(ContourKey("LabelType")); !v.isEmpty())
        m_nLabelType = zr::Atoi(v);

    // A damaged file makes no more rows than it holds keys.
    const int stored = zr::Atoi(text(ContourKey("LevelsSize")));
    // The stored count is held between 0 and the number of keys in the section: a count of 1000000
    // in a section of 120 keys makes 120 rows at most, and a negative one makes none.
    const int rows = std::clamp(stored, 0, static_cast<int>(ini.Keys(section).size()));
    m_levelList->CancelEditor();
    m_levelList->setUpdatesEnabled(false);
    m_levelList->DeleteAllItems();
    for (int r = 0; r < rows; ++r)
        AddRow(text(ContourItemKey("ItemValue", r)), text(ContourItemKey("ItemColor", r)), text(ContourItemKey("ItemLabel", r)),
               text(ContourItemKey("ItemWidth", r)));
    m_levelList->setUpdatesEnabled(true);
}

// The keys must match those LoadSettings reads, letter case included as written. The grid is
// remembered by its position in the list, not by name. The cell texts are stored unparsed, so
// loading shows the same rows again.
void CDlgSectionContour::SaveSettings()
{
    if (!m_pSecMap)
        return;
    ZrIniFile ini(m_pSecMap->GetIniFilePath());
    const QString section = ContourKey(kContourIniSection);
    const auto set = [&ini, &section](const QString& key, const QString& value) { ini.SetString(section, key, value); };
    set(ContourKey("GridGroup"), QString::number(m_gridList->currentIndex()));
    set(ContourKey("Smooth"), QString::number(m_smoothing->currentIndex()));
    set(ContourKey("ColorMode"), QString::number(m_colorScheme->currentIndex()));
    set(ContourKey("ColorName"), m_template->text());
    set(ContourKey("LevelMode"), QString::number(m_transform->currentIndex()));
    set(ContourKey("LevelCount"), m_grades->text());
    set(ContourKey("LabelSize"), QString::asprintf("%f", m_dLabelSize));
    set(ContourKey("LabelFont"), m_strLabelFont);
    set(ContourKey("labelColor"), QString::number(m_nLabelColor));
    set(ContourKey("LabelBold"), QString::number(m_nLabelBold));
    set(ContourKey("LabelDecimal"), QString::number(m_nLabelDecimal));
    set(ContourKey("LabelType"), QString::number(m_nLabelType));
    // Item keys of an earlier, longer list are not removed here. LevelsSize marks how many rows
    // belong to the present one.
    const int rows = m_levelList->GetItemCount();
    set(ContourKey("LevelsSize"), QString::number(rows));
    for (int r = 0; r < rows; ++r) {
        set(ContourItemKey("ItemValue", r), m_levelList->GetItemText(r, kColValue));
        set(ContourItemKey("ItemColor", r), m_levelList->GetItemText(r, kColColor));
        set(ContourItemKey("ItemLabel", r), m_levelList->GetItemText(r, kColLabel));
        set(ContourItemKey("ItemWidth", r), m_levelList->GetItemText(r, kColWidth));
    }
    ini.Save();
}

// Runs the form check, the grid check and the build in that order. A failed check or a declined
// build leaves the dialog open with its inputs; a failed build closes it as rejected.
void CDlgSectionContour::OnBnClickedOk()
{
    if (!CheckForBuild())
        return;
    if (!SelectedGrid())
        return;
    const SectionContourOutcome outcome = Build(nullptr);
    switch (outcome.result) {
    case SectionContourResult::Built:
        // The new layer is published before done() ends the dialog, so the caller finds it in
        // m_built. The inputs are remembered only here, after contours were really built.
        m_built = outcome.layer;
        SaveSettings();
        done(QDialog::Accepted);
        return;
    case SectionContourResult::Declined:
        return;
    case SectionContourResult::Failed:
        done(QDialog::Rejected);
        return;
    }
}

// ---- properties ----------------------------------------------------------

CDlgSectionContourProperty::CDlgSectionContourProperty(QWidget* parent)
    : CDlgSectionContourBase(Tr("Apply", "应用"), parent)
{
    // These label values hold only until OnInitDialog copies the layer's own label fields over
    // them.
    m_nLabelColor = CDlgSecContourLabelSet::kLineColor;
    m_nLabelType = 0;
}

CDlgSectionContourProperty::~CDlgSectionContourProperty() = default;

QString CDlgSectionContourProperty::MissingTemplateText(const QString&) const
{
    return Tr("Color template not found!", "未找到颜色模板！");
}

// The page is taken from the layer's owner, so only m_pGroup has to be set beforehand. If there is
// no layer, or its owner is not a section page, the controls stay as constructed.
void CDlgSectionContourProperty::OnInitDialog()
{
    m_pSecMap = m_pGroup ? dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner()) : nullptr;
    if (!m_pSecMap)
        return;
    m_gridList->clear();
    int chosen = -1;
    for (CSectionGrid* grid : SectionGridsOf(*m_pSecMap)) {
        // The layer knows its grid by name, so the entry is found by view and by name without
        // regard to letter case. The view id separates equal names in different views, and the
        // first match wins. If the grid was renamed or removed, the first entry is chosen instead.
        if (chosen < 0 && grid->GetViewId() == m_pGroup->GetViewId()
            && grid->GetName().compare(m_pGroup->GridName, Qt::CaseInsensitive) == 0)
            chosen = m_gridList->count();
        AddGridEntry(QStringLiteral("%1-%2").arg(grid->GetViewName(), grid->GetName()), grid);
    }
    m_gridList->setCurrentIndex(chosen >= 0 ? chosen : (m_gridList->count() > 0 ? 0 : -1));
    SetDefaults();

    const CSectionContour& layer = *m_pGroup;
    m_dLabelSize = layer.LabelSize;
    m_strLabelFont = layer.LabelFont;
    m_nLabelColor = layer.LabelColor;
    m_nLabelBold = layer.LabelBold;
    m_nLabelDecimal = layer.LabelDecimal;
    m_nLabelType = layer.LabelType;
    ContourChoose(m_smoothing, layer.Smoothing);
    ContourChoose(m_colorScheme, layer.ColorScheme);
    ContourChoose(m_transform, layer.ColorTransform);
    // Folder and name both come from the layer, so TemplatePath gives back the layer's own
    // template until the user changes it.
    SplitTemplatePath(layer.ColorTemplate, m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    m_grades->setText(QString::number(layer.GradeCount));
    m_levelList->CancelEditor();
    m_levelList->setUpdatesEnabled(false);
    m_levelList->DeleteAllItems();
    // Levels sets the number of rows, and the other vectors may be shorter. With 5 levels and 3
    // widths, the last two rows get width 0; a missing colour becomes 0 and a missing label is
    // off.
    for (std::size_t i = 0; i < layer.Levels.size(); ++i) {
        const std::int32_t color = i < layer.LevelColors.size() ? layer.LevelColors[i] : 0;
        const bool label = i < layer.LevelLabels.size() && layer.LevelLabels[i];
        const double width = i < layer.LevelWidths.size() ? layer.LevelWidths[i] : 0.0;
        AddRow(ContourLevelText(layer.Levels[i]), QString::number(color), label ? QStringLiteral("1")
                                                                                 : QStringLiteral("0"),
               ContourLevelText(width));
    }
    m_levelList->setUpdatesEnabled(true);
    OnColorSchemeChange();
}

// Rebuilds the edited layer instead of adding one. Unlike the creation form it writes nothing to
// the settings file, as the layer itself holds the values.
void CDlgSectionContourProperty::OnBnClickedOk()
{
    if (!CheckForBuild())
        return;
    if (!SelectedGrid())
        return;
    // Nothing to rebuild: nothing changed.
    if (!m_pGroup || !m_pSecMap || m_pGroup->GetOwner() != m_pSecMap) {
        done(QDialog::Rejected);
        return;
    }
    const SectionContourOutcome outcome = Build(m_pGroup);
    switch (outcome.result) {
    case SectionContourResult::Built:
        // The pointer is renewed from the outcome, so whoever reads m_pGroup after the dialog gets
        // the layer the build returned.
        m_pGroup = outcome.layer;
        done(QDialog::Accepted);
        return;
    case SectionContourResult::Declined:
        // A declined build leaves the layer's dialog open, so the inputs can be changed and
        // applied again.
        return;
    case SectionContourResult::Failed:
        done(QDialog::Rejected);
        return;
    }
}

} // namespace zr::section
