/*
 * Runs the two-page wizard that turns a data range, a coordinate system, a paper template and a
 * scale into a laid-out new map page. OnInitDialog must follow construction: it labels the range
 * page, restores the stored entries and scans the database. OnNext checks that page and keeps the
 * typed range, its converted form and the unit name, which the file page uses to propose and check
 * a scale. OnComplete checks the rest, lays out the held page, stores the entries for the next run
 * and accepts, after which TakePage hands the page to the caller. The database, open grids and
 * open maps are reached through callbacks in m_setup, and nested dialogs report back through
 * lambdas that update the same members.
 */
#include "map/dialogs/newmap/CNewMapWizard.h"
#include "map/dialogs/params/CDlgTemplateUnit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "app/project/ZrProjectRecords.h"
#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/CDlgPaperTemplates.h"
#include "map/dialogs/newmap/NewMapFileCheck.h"
#include "map/dialogs/newmap/gridrange/CDlgGetRangeFromGrid.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/model/MapProgress.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::newmap {

using mapdlg::Tr;

namespace {

// Settings section for both pages; InitFilePage and OnInitDialog read what OnComplete and
// SaveRangeSettings wrote under it.
const QString kNewMapSection = QStringLiteral("NEW_MAP");
const QString kRecordTag = QStringLiteral("MapViewNew");
// Stands in the projection box when no coordinate system is known. It is ordinary text, so the
// "projection filled" argument in ValidateRange is true with it, and an XY map can go on without a
// coordinate system.
const QString kUndefined = QStringLiteral("*Undefined");
// Rows 0-3 are the range boxes, 4 is the unit or central location, 5 the projection.
// BuildRangePage places marks 4 and 5 by number, and ValidateRange expects the same order from its
// result.
constexpr int kMarkRows = 6;

// Gives six decimals: 1234.5 becomes "1234.500000", and anything smaller than half a millionth
// shows as zero.
QString WizardFormatF(double v)
{
    return QString::asprintf("%f", v);
}

QString WizardCaption()
{
    return Tr("New Map", "新建地图");
}

// SP_CustomBase serves as "no icon". The parent owns the button, so callers need not delete it.
QPushButton* WizardButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

} // namespace

// The members are read from m_setup, because `setup` has been moved from by the time the body
// runs.
CNewMapWizard::CNewMapWizard(NewMapWizardSetup setup, QWidget* parent)
    : CZoralDialogEx(parent), m_setup(std::move(setup)), m_page(std::make_unique<model::ZrBasemap>()),
      m_templates(std::make_unique<model::PaperTemplateTable>())
{
    setWindowTitle(WizardCaption());
    // MapPath joins folder and name without a separator, so the folder must end in a slash. An
    // empty folder stays empty; otherwise the path would begin with a bare slash.
    m_folder = m_setup.projectFolder.isEmpty() ? QString() : WithTrailingSlash(m_setup.projectFolder);
    m_mapName = m_setup.mapName;
    m_stack = new QStackedWidget(this);
    // The order of adding fixes the page numbers: 0 is the range page, 1 the file page. Both must
    // exist before ShowPage, which touches m_next from the first and m_complete from the second.
    m_stack->addWidget(BuildRangePage());
    m_stack->addWidget(BuildFilePage());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    ShowPage(0);
}

// Defaulted here because destroying the unique_ptr members needs the complete ZrBasemap and
// PaperTemplateTable types.
CNewMapWizard::~CNewMapWizard() = default;

// Builds the widgets without the texts that depend on the mode: range labels, unit label and unit
// list stay empty until OnInitDialog fills them for XY or longitude/latitude.
QWidget* CNewMapWizard::BuildRangePage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout;
    const QPixmap mark = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16);
    for (int r = 0; r < kMarkRows; ++r) {
        m_mark[r] = new QLabel(page);
        m_mark[r]->setPixmap(mark);
        m_mark[r]->setFixedSize(18, 18);
        m_mark[r]->setToolTip(Tr("Check this entry", "请检查此项"));
        m_mark[r]->hide();
        // The row keeps its width when the mark hides.
        QSizePolicy keep = m_mark[r]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        m_mark[r]->setSizePolicy(keep);
    }
    // Box order is minimum x, minimum y, maximum x, maximum y. The settings keys, the labels and
    // the index juggling in OnNext and the scans all rely on it.
    for (int r = 0; r < 4; ++r) {
        m_rangeLabel[r] = new QLabel(page);
        m_rangeEdit[r] = new QLineEdit(page);
        m_rangeLabel[r]->setBuddy(m_rangeEdit[r]);
        grid->addWidget(m_rangeLabel[r], r, 0);
        grid->addWidget(m_rangeEdit[r], r, 1);
        grid->addWidget(m_mark[r], r, 2);
    }
    m_unitLabel = new QLabel(page);
    m_unit = new QComboBox(page);
    m_unitLabel->setBuddy(m_unit);
    grid->addWidget(m_unitLabel, 4, 0);
    grid->addWidget(m_unit, 4, 1);
    grid->addWidget(m_mark[4], 4, 2);
    auto* projLabel = new QLabel(Tr("Projection", "投影"), page);
    m_projection = new QLineEdit(page);
    m_projection->setReadOnly(true);
    m_projection->setToolTip(Tr("The coordinate system of the new map", "新地图的坐标系"));
    projLabel->setBuddy(m_projection);
    grid->addWidget(projLabel, 5, 0);
    grid->addWidget(m_projection, 5, 1);
    grid->addWidget(m_mark[5], 5, 2);
    grid->setColumnStretch(1, 1);
    m_rangeEdit[0]->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 30);

    auto* scan = WizardButton(page, Tr("Scan Data", "扫描数据"),
                              Tr("The range of the selected lines of the database", "数据库中选中测线的范围"),
                              QStyle::SP_BrowserReload);
    auto* scanGrid = WizardButton(page, Tr("Scan Grid", "扫描网格"), Tr("The range of a grid", "网格的范围"),
                                  QStyle::SP_DirOpenIcon);
    auto* proj = WizardButton(page, Tr("Projection", "投影"), Tr("Choose the map's coordinate system", "选择地图坐标系"),
                              QStyle::SP_FileDialogDetailedView);
    auto* side = new QVBoxLayout;
    side->addWidget(scan);
    side->addWidget(scanGrid);
    side->addWidget(proj);
    side->addStretch(1);

    auto* help = WizardButton(page, Tr("Help", "帮助"), Tr("Open the help topic", "打开帮助主题"),
                              QStyle::SP_DialogHelpButton);
    m_next = WizardButton(page, Tr("Next >", "下一步 >"), Tr("Go on to the map file and scale", "继续设置地图文件和比例尺"),
                          QStyle::SP_ArrowForward);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_next);

    auto* body = new QHBoxLayout;
    body->addLayout(grid, 1);
    body->addLayout(side);
    auto* v = new QVBoxLayout(page);
    v->addLayout(body);
    v->addStretch(1);
    v->addLayout(buttons);

    connect(scan, &QPushButton::clicked, this, [this] { OnScanData(); });
    connect(scanGrid, &QPushButton::clicked, this, [this] { OnScanGrid(); });
    connect(proj, &QPushButton::clicked, this, [this] { OnProjection(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
    // The topic is picked at the click, since the range page has a separate help page for each
    // mode.
    connect(help, &QPushButton::clicked, this, [this] {
        SetHelpPath(m_setup.lonLat
                        ? QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\SetDataRange(ByLonLat).htm")
                        : QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\SetDataRange(ByXY).htm"));
        ShowHelp();
    });
    return page;
}

// Builds the file page empty; InitFilePage fills it the first time OnNext succeeds, when the range
// and unit are known.
QWidget* CNewMapWizard::BuildFilePage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout;
    auto* nameLabel = new QLabel(Tr("Map Name", "地图名称"), page);
    m_nameEdit = new QLineEdit(page);
    m_nameEdit->setToolTip(Tr("The file name of the new map", "新地图的文件名"));
    auto* browse = WizardButton(page, Tr("Browse", "浏览"), Tr("Choose the folder and name of the map file", "选择地图文件的文件夹和名称"),
                                QStyle::SP_DirOpenIcon);
    nameLabel->setBuddy(m_nameEdit);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(browse, 0, 2);
    auto* templLabel = new QLabel(Tr("Map Template", "地图模板"), page);
    m_template = new QComboBox(page);
    m_template->setToolTip(Tr("The page template the map is laid out on", "地图所用的图纸模板"));
    auto* templ = WizardButton(page, Tr("Template", "模板"), Tr("Edit the paper templates", "编辑图纸模板"),
                               QStyle::SP_FileDialogListView);
    templLabel->setBuddy(m_template);
    grid->addWidget(templLabel, 1, 0);
    grid->addWidget(m_template, 1, 1);
    grid->addWidget(templ, 1, 2);
    auto* scaleLabel = new QLabel(Tr("Scale", "比例尺"), page);
    m_scaleEdit = new QLineEdit(page);
    m_scaleEdit->setToolTip(Tr("The scale denominator N of 1:N", "比例尺1:N中的N"));
    auto* scale = WizardButton(page, Tr("Scale", "比例尺"), Tr("The scale at which the range fills the template", "使范围充满模板的比例尺"),
                               QStyle::SP_BrowserReload);
    scaleLabel->setBuddy(m_scaleEdit);
    grid->addWidget(scaleLabel, 2, 0);
    grid->addWidget(m_scaleEdit, 2, 1);
    grid->addWidget(scale, 2, 2);
    m_unitTextLabel = new QLabel(page);
    m_unitText = new QLineEdit(page);
    m_unitText->setReadOnly(true);
    grid->addWidget(m_unitTextLabel, 3, 0);
    grid->addWidget(m_unitText, 3, 1);
    grid->setColumnStretch(1, 1);

    auto* help = WizardButton(page, Tr("Help", "帮助"), Tr("Open the help topic", "打开帮助主题"),
                              QStyle::SP_DialogHelpButton);
    auto* back = WizardButton(page, Tr("< Back", "< 上一步"), Tr("Back to the data range", "返回数据范围"),
                              QStyle::SP_ArrowBack);
    m_complete = WizardButton(page, Tr("Complete", "完成"), Tr("Create the map", "创建地图"), QStyle::SP_DialogApplyButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(m_complete);
    auto* v = new QVBoxLayout(page);
    v->addLayout(grid);
    v->addStretch(1);
    v->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(templ, &QPushButton::clicked, this, [this] { OnTemplate(); });
    connect(scale, &QPushButton::clicked, this, [this] { OnEstimateScale(); });
    connect(back, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_complete, &QPushButton::clicked, this, [this] { OnComplete(); });
    // activated fires for a choice by the user, not for setCurrentIndex. FillTemplateList can
    // therefore rebuild the list without this handler running, and code that sets the index itself
    // must record the choice too, as InitFilePage does.
    connect(m_template, &QComboBox::activated, this, [this] { OnTemplateChanged(); });
    connect(help, &QPushButton::clicked, this, [this] {
        SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\NewMapFolder\\CreateANewMap.htm"));
        ShowHelp();
    });
    return page;
}

void CNewMapWizard::ShowPage(int index)
{
    m_stack->setCurrentIndex(index);
    // Enter presses the shown page's own button.
    m_next->setDefault(index == 0);
    m_next->setAutoDefault(index == 0);
    m_complete->setDefault(index == 1);
    m_complete->setAutoDefault(index == 1);
}

int CNewMapWizard::CurrentPage() const
{
    return m_stack->currentIndex();
}

QString CNewMapWizard::MapPath() const
{
    return m_folder + m_mapName;
}

// Ownership passes to the caller, so a second call gives null. Before acceptance, or after a
// cancel, the page stays with the wizard and null is returned.
std::unique_ptr<model::ZrBasemap> CNewMapWizard::TakePage()
{
    return result() == QDialog::Accepted ? std::move(m_page) : nullptr;
}

// Asks isHidden rather than isVisible, because isVisible is also false while the dialog or the
// range page itself is not on screen. A row outside 0-5 answers false.
bool CNewMapWizard::IsMarkShown(int row) const
{
    return row >= 0 && row < kMarkRows && !m_mark[row]->isHidden();
}

void CNewMapWizard::ShowMark(int row, bool shown)
{
    m_mark[row]->setVisible(shown);
}

// ---- first page ---------------------------------------------------------------------

void CNewMapWizard::OnInitDialog()
{
    // The stored texts are a starting point: the scan at the end replaces them when it completes.
    // They remain if there is no database or the user cancels.
    const mapdlg::MapDialogSettings settings(m_setup.settingsIni, kNewMapSection, m_setup.projectFolder);
    const char* keys[4] = {"XMin", "YMin", "XMax", "YMax"};
    for (int r = 0; r < 4; ++r)
        m_rangeEdit[r]->setText(settings.Text(QLatin1String(keys[r])).left(255));
    // SaveRangeSettings writes the same key with the same spelling; changing one side alone would
    // lose the stored choice. An empty value means the first unit.
    const QString unit = settings.Text(QStringLiteral("Uint"));
    m_unitIndex = unit.isEmpty() ? 0 : Atoi(unit);
    const QString proj = settings.Text(QStringLiteral("Projection")).left(255);
    m_projection->setText(proj.isEmpty() ? kUndefined : proj);

    m_unit->clear();
    if (!m_setup.lonLat) {
        const char* labels[4][2] = {{"X Minimum", "X最小值"}, {"Y Minimum", "Y最小值"}, {"X Maximum", "X最大值"},
                                    {"Y Maximum", "Y最大值"}};
        for (int r = 0; r < 4; ++r)
            m_rangeLabel[r]->setText(Tr(labels[r][0], labels[r][1]));
        m_unitLabel->setText(Tr("Unit of Length", "长度单位"));
        // The stored index counts through one list, length units first and angle units after them,
        // so this order must stay the same between runs.
        const CUnitList units;
        for (const ZrUnit& u : units.lengthUnits())
            m_unit->addItem(u.name);
        for (const ZrUnit& u : units.angleUnits())
            m_unit->addItem(u.name);
        // An index outside the list selects nothing, which ValidateRange then passes on as "no
        // unit". This can happen when FollowProjection had appended a unit: with 10 listed units
        // the appended one is saved as 10, while the fresh list ends at 9.
        m_unit->setCurrentIndex(m_unitIndex >= 0 && m_unitIndex < m_unit->count() ? m_unitIndex : -1);
    } else {
        const char* labels[4][2] = {{"Minimum Longitude", "最小经度"}, {"Minimum Latitude", "最小纬度"},
                                    {"Maximum Longitude", "最大经度"}, {"Maximum Latitude", "最大纬度"}};
        for (int r = 0; r < 4; ++r)
            m_rangeLabel[r]->setText(Tr(labels[r][0], labels[r][1]));
        m_unitLabel->setText(Tr("Central Location", "中心定位"));
        m_unit->addItem(Tr("Yes", "是"));
        m_unit->addItem(Tr("No", "否"));
        m_unit->setCurrentIndex(0);
    }
    // Comes last because the scan calls FollowProjection, which selects an entry in the unit list
    // filled above.
    OnScanData();
}

// Brings the projection box and the unit choice in line with m_setup.coordinates; call it after
// changing those. An empty PROJ string counts as method 0 and shows the undefined text, whatever
// csName holds.
void CNewMapWizard::FollowProjection(bool addDegreeWhenMissing)
{
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(m_setup.coordinates.proj4);
    const CUnitList units;
    QString unit;
    const int method = m_setup.coordinates.proj4.isEmpty() ? 0 : analysis.GetProjMethod();
    if (method == 0)
        m_projection->setText(kUndefined);
    else
        m_projection->setText(m_setup.coordinates.csName);
    // The constant is pi/180, the radians in one degree, so a method 1 system is matched to the
    // angle unit of that size. Other systems are matched by the factor from calto_meters.
    if (method == 1)
        unit = units.findUnitnameInGeo(0.017453292519943295);
    else
        unit = units.findUnitnameInProj(analysis.calto_meters());
    if (m_setup.lonLat)
        return; // the list holds "Yes" and "No"
    // Must precede the selection below, which can pick only what the list holds. MatchFixedString
    // ignores case, so a unit listed with other capitals is not added twice. Only a database scan
    // asks for this; a grid range or a chosen projection leaves the list as it is.
    if (method == 1 && addDegreeWhenMissing && !unit.isEmpty() && m_unit->findText(unit, Qt::MatchFixedString) < 0)
        m_unit->addItem(unit);
    SelectUnitByPrefix(*m_unit, unit);
}

// Returns true only when the four boxes were filled from a finished scan. The projection and unit
// are updated before scanning, so they stay changed even if the user then cancels.
bool CNewMapWizard::OnScanData()
{
    ZrDataBase* db = m_setup.database ? m_setup.database() : nullptr;
    if (!db) {
        ZrMessageBox::Warning(Tr("Please open or create a database!", "请打开或创建数据库！"), QStringLiteral("Tip!"),
                              this);
        return false;
    }
    if (!m_setup.coordinates.proj4.isEmpty()) {
        FollowProjection(true);
    } else {
        m_projection->setText(kUndefined);
        // Without a coordinate system a longitude/latitude range is not scanned: the boxes get "*"
        // and the user has to choose a projection first. An XY range needs none, so that mode goes
        // on to the scan.
        if (m_setup.lonLat) {
            for (QLineEdit* e : m_rangeEdit)
                e->setText(QStringLiteral("*"));
            return false;
        }
    }
    RangeScan scan;
    {
        // The inner block ends the progress display before the boxes are filled and before any
        // report on unconverted points appears.
        model::SetGlobalProgressTitle(Tr("Scan Data...", "扫描数据..."));
        model::ScopedGlobalProgress display(500);
        model::StepGlobalProgress(0, 100);
        // The step callback returns StepGlobalProgress's answer to the scan, which is how a cancel
        // can reach the loop over the lines.
        scan = ScanDatabaseRange(*db, m_setup.lonLat,
                                 [](int line, int count) { return model::StepGlobalProgress(line, count); });
        if (!scan.cancelled)
            model::StepGlobalProgress(100, 100);
    }
    // A cancelled scan may have covered part of the data, so its range is dropped and the boxes
    // keep their former texts.
    if (scan.cancelled)
        return false;
    m_rangeEdit[2]->setText(WizardFormatF(scan.xmax));
    m_rangeEdit[0]->setText(WizardFormatF(scan.xmin));
    m_rangeEdit[3]->setText(WizardFormatF(scan.ymax));
    m_rangeEdit[1]->setText(WizardFormatF(scan.ymin));
    mapdlg::ReportUnconvertedPoints(scan.unconverted, this);
    return true;
}

// Open returns without waiting, so the dialog lives on the heap and is released in its closing
// callback. The range is read there first, and deleteLater defers the deletion until control is
// back in the event loop.
void CNewMapWizard::OnScanGrid()
{
    auto* dialog = new mapdlg::CDlgGetRangeFromGrid(m_setup.openGrids ? m_setup.openGrids() : QStringList(),
                                                    m_setup.settingsIni, m_setup.projectFolder, this);
    ZrOpenDialog::Open(*dialog, [this, dialog](int result) {
        if (result == QDialog::Accepted && dialog->HasRange())
            ApplyGridRange(dialog->GetRange(), dialog->CoordinateSystemName(), dialog->Proj4());
        dialog->deleteLater();
    });
}

// Takes over the grid's coordinate system together with its range, because the numbers have
// meaning only in that system. An empty range changes neither.
void CNewMapWizard::ApplyGridRange(const model::D2DBox& range, const QString& csName, const QString& proj4)
{
    if (range.IsEmpty())
        return;
    m_rangeEdit[2]->setText(WizardFormatF(range.xmax));
    m_rangeEdit[0]->setText(WizardFormatF(range.xmin));
    m_rangeEdit[3]->setText(WizardFormatF(range.ymax));
    m_rangeEdit[1]->setText(WizardFormatF(range.ymin));
    m_setup.coordinates.csName = csName;
    m_setup.coordinates.proj4 = proj4;
    FollowProjection(false);
}

// Replaces the coordinate system but neither rescans nor converts the numbers in the range boxes.
// A cancelled chooser leaves everything as it was and returns false.
bool CNewMapWizard::OnProjection()
{
    CoordSystemChooserOptions options;
    options.xName = m_setup.coordinates.xName;
    options.yName = m_setup.coordinates.yName;
    // Longitude/latitude mode offers projected systems only, in keeping with OnNext, which refuses
    // any other method there.
    options.projectedOnly = m_setup.lonLat;
    const auto chosen = ChooseCoordinateSystem({m_setup.coordinates.csName, m_setup.coordinates.proj4}, options, this);
    if (!chosen)
        return false;
    m_setup.coordinates.csName = chosen->name;
    m_setup.coordinates.proj4 = chosen->proj4;
    FollowProjection(false);
    return true;
}

bool CNewMapWizard::ValidateRange()
{
    QString texts[4];
    for (int r = 0; r < 4; ++r)
        texts[r] = m_rangeEdit[r]->text();
    const RangeMarks marks =
        ValidateRangeTexts(texts, m_setup.lonLat, m_unit->currentIndex() >= 0, !m_projection->text().isEmpty());
    // Every mark is set on each check, so a mark from an earlier try disappears once its entry is
    // corrected.
    for (int r = 0; r < kMarkRows; ++r)
        ShowMark(r, marks.row[r]);
    return !marks.Any();
}

bool CNewMapWizard::OnNext()
{
    // A longitude/latitude range needs a projected system to be converted into. The chooser opens
    // at once, but the step still ends with false, so the user presses Next again after choosing.
    if (m_setup.lonLat && gridplace::ProjMethodOf(m_setup.coordinates.proj4) != 2) {
        OnProjection();
        return false;
    }
    if (!ValidateRange())
        return false;
    // The box takes both x limits before the y limits, while the edits alternate, hence 0, 2, 1,
    // 3. Edits reading 100, 20, 110, 30 give x 100 to 110 and y 20 to 30.
    const model::D2DBox typed(Atof(m_rangeEdit[0]->text()), Atof(m_rangeEdit[2]->text()), Atof(m_rangeEdit[1]->text()),
                              Atof(m_rangeEdit[3]->text()));
    model::D2DBox mapRange;
    if (!NewMapRange(typed, m_setup.lonLat, m_setup.coordinates.proj4, mapRange)) {
        ZrMessageBox::Warning(Tr("The range cannot be converted into the map's coordinate system!",
                                 "该范围无法转换到地图坐标系！"),
                              QStringLiteral("Tip!"), this);
        return false;
    }
    // These members change only after every check has passed, so a refused Next leaves the
    // previous values in place. In longitude/latitude mode the combo holds "Yes" and "No", so its
    // text cannot serve as the unit name.
    m_unitName = m_setup.lonLat ? QStringLiteral("m") : m_unit->currentText();
    m_range = typed;
    m_mapRange = mapRange;
    ShowPage(1);
    // The stored name, template and scale are loaded on the first visit alone. Later visits
    // refresh the list and the unit text but keep the name and scale typed before; the Scale
    // button proposes one for a changed range.
    if (!m_fileInit)
        InitFilePage();
    else
        FillTemplateList();
    return true;
}

// Stores the texts as typed rather than the parsed m_range, so the boxes come back exactly as the
// user left them. Does nothing when the settings cannot be opened.
void CNewMapWizard::SaveRangeSettings()
{
    mapdlg::MapDialogSettings settings(m_setup.settingsIni, kNewMapSection, m_setup.projectFolder);
    if (!settings.IsOpen())
        return;
    const char* keys[4] = {"XMin", "YMin", "XMax", "YMax"};
    for (int r = 0; r < 4; ++r)
        settings.SetText(QLatin1String(keys[r]), m_rangeEdit[r]->text());
    settings.SetText(QStringLiteral("Uint"), QString::number(m_unit->currentIndex()));
    settings.Write();
}

// ---- second page ----------------------------------------------------------------------

const model::ZrTemplate* CNewMapWizard::ChosenTemplate() const
{
    // Looks the template up by name on each call rather than holding a pointer, since
    // TemplateChooserClosed reloads the table.
    return m_hasChosen ? m_templates->FindTemplate(m_templateName) : nullptr;
}

// An unknown name is still remembered, but m_hasChosen turns false, so ChosenTemplate gives null
// until FillTemplateList or the user settles on a listed one.
void CNewMapWizard::ChooseTemplateNamed(const QString& name)
{
    const model::ZrTemplate* t = m_templates->FindTemplate(name);
    m_hasChosen = t != nullptr;
    m_templateName = t ? t->name : name;
}

// Later sources override earlier ones: the name from m_setup, then the settings (even an empty
// value, if they are open), then the project's last record.
void CNewMapWizard::InitFilePage()
{
    m_fileInit = true;
    const mapdlg::MapDialogSettings settings(m_setup.settingsIni, kNewMapSection, m_setup.projectFolder);
    const QString storedName = settings.Text(QStringLiteral("FILENAME")).left(255);
    if (settings.IsOpen())
        m_mapName = storedName;
    const QString storedTemplate = settings.Text(QStringLiteral("template")).left(255);
    ChooseTemplateNamed(storedTemplate.isEmpty() ? QStringLiteral("Portrait A4") : storedTemplate);
    // FillTemplateList reads the name back from this box, so it must be filled first or the name
    // just loaded would be lost.
    m_nameEdit->setText(m_mapName);
    FillTemplateList();
    // The last run's record names the map and the template; the scale is
    // then proposed for the template shown.
    QString recordName;
    int recordIndex = -1;
    if (ReadParameterLog(m_setup.projectFile, recordName, recordIndex)) {
        // A null name means the record holds none, and the settings' name stays.
        if (!recordName.isNull())
            m_mapName = recordName;
        // The recorded index is a position in this list and is ignored when the list is now
        // shorter. With 14 templates, 13 is the last one accepted.
        if (recordIndex >= 0 && recordIndex < m_template->count()) {
            m_template->setCurrentIndex(recordIndex);
            // setCurrentIndex does not fire activated, so the choice is recorded by hand.
            OnTemplateChanged();
        }
    }
    m_nameEdit->setText(m_mapName);
    OnEstimateScale();
}

// Rebuilds the list from the table while keeping the typed name and, where it still exists, the
// chosen template. Safe to call repeatedly; it also refreshes the read-only line below, since the
// range page may have changed the unit or projection.
void CNewMapWizard::FillTemplateList()
{
    m_mapName = m_nameEdit->text();
    if (const model::ZrTemplate* t = ChosenTemplate())
        m_templateName = t->name;
    QStringList names;
    m_templates->GetTemplateNames(names);
    m_template->clear();
    m_template->addItems(names);
    // When the remembered name is gone, the first entry starting with "Portrait A4" is taken, and
    // failing that the first entry. For "Landscape A3", "Portrait A4 wide" and a deleted "Mine",
    // index 1 is chosen. An empty list leaves the index at -1 and the old name untouched.
    int taken = names.indexOf(m_templateName);
    if (taken < 0 && !names.isEmpty()) {
        taken = 0;
        for (int i = 0; i < names.size(); ++i) {
            if (names[i].startsWith(QLatin1String("Portrait A4"), Qt::CaseInsensitive)) {
                taken = i;
                break;
            }
        }
    }
    if (taken >= 0) {
        m_template->setCurrentIndex(taken);
        ChooseTemplateNamed(names[taken]);
    }
    if (!m_setup.lonLat) {
        m_unitTextLabel->setText(Tr("Unit of Length", "长度单位"));
        m_unitText->setText(m_unitName);
    } else {
        m_unitTextLabel->setText(Tr("Projection", "投影"));
        m_unitText->setText(m_setup.coordinates.csName);
    }
    m_nameEdit->setText(m_mapName);
}

void CNewMapWizard::OnTemplateChanged()
{
    ChooseTemplateNamed(m_template->currentText());
}

void CNewMapWizard::OnBrowse()
{
    // With no name typed, the picker is opened on ".map", so the path handed to it still carries
    // the extension.
    m_mapName = m_nameEdit->text().trimmed();
    if (m_mapName.isEmpty())
        m_mapName = QStringLiteral(".map");
    const QString chosen = ZrFilePicker::GetSaveFileName(WizardCaption(), m_folder + m_mapName,
                                                         Tr("Map (*.map)", "地图 (*.map)"), this);
    if (!chosen.isEmpty()) {
        // Separators are unified before the path is split. Folder and name change together,
        // because MapPath joins them.
        const QString path = NormalizeSeparators(chosen);
        m_folder = FolderOf(path);
        m_mapName = FileNameOf(path);
    }
    m_nameEdit->setText(m_mapName);
}

void CNewMapWizard::OnBack()
{
    ShowPage(0);
}

// The chooser works on its own copy of the template table and on the file, so the wizard learns of
// changes only when it closes.
void CNewMapWizard::OnTemplate()
{
    auto* manager = new CDlgTemplateManager(this);
    manager->SetCurrentIndex(m_template->currentIndex());
    manager->OnInitDialog();
    ZrOpenDialog::Open(*manager, [this, manager](int) {
        // Whatever the chooser answered, its table may have changed.
        TemplateChooserClosed(manager->CurrentIndex());
        manager->deleteLater();
    });
}

void CNewMapWizard::TemplateChooserClosed(int finalIndex)
{
    m_mapName = m_nameEdit->text();
    // Reload comes before GetAt: finalIndex refers to the table as the chooser left it, and the
    // old copy could give another template or none.
    m_templates->Reload();
    const model::ZrTemplate* t = finalIndex >= 0 ? m_templates->GetAt(finalIndex) : nullptr;
    // If the index finds nothing, the old name is kept and FillTemplateList searches for it,
    // falling back to its default entry.
    m_hasChosen = t != nullptr;
    if (t)
        m_templateName = t->name;
    FillTemplateList();
}

// A proposal of zero or less means none could be made, and the present scale stays.
void CNewMapWizard::OnEstimateScale()
{
    if (m_templateName.isEmpty())
        m_templateName = m_template->currentText();
    const double scale = ProposeScale(m_mapRange, m_templateName, m_unitName);
    if (scale <= 0)
        return;
    m_scale = scale;
    // The box holds two decimals while m_scale keeps them all. OnComplete reads the box, so a
    // proposal of 25000.126 is used as 25000.13.
    m_scaleEdit->setText(QString::asprintf("%0.2f", scale));
}

// Checks the number in the box, not m_scale, so a scale typed after the last proposal is the one
// tested.
bool CNewMapWizard::CheckScale()
{
    if (m_templateName.isEmpty())
        m_templateName = m_template->currentText();
    return CheckTemplateScale(m_mapRange, m_templateName, Atof(m_scaleEdit->text()), m_unitName, this);
}

// Each refusal returns false with the dialog still open. The settings and the project record are
// written only after the layout has succeeded, so a refused attempt does not replace the last
// run's entries.
bool CNewMapWizard::OnComplete()
{
    QString name;
    switch (CheckNewMapName(m_nameEdit->text(), name)) {
    case MapNameCheck::Empty:
        ZrMessageBox::Warning(NoMapNameText(), QStringLiteral("Tip!"), this);
        return false;
    case MapNameCheck::Forbidden:
        ZrMessageBox::Warning(ForbiddenFileNameText(), QStringLiteral("Tip!"), this);
        return false;
    case MapNameCheck::Ok:
        break;
    }
    // The checked name can differ from the typed text, so it goes back into the box for the user
    // to see before the other checks.
    m_mapName = name;
    m_nameEdit->setText(m_mapName);
    if (!CommTools::isNumber(m_scaleEdit->text())) {
        ZrMessageBox::Warning(Tr("The scale entered is not a data type!", "输入的比例尺不是数值！"), QStringLiteral("Tip!"),
                              this);
        return false;
    }
    m_scale = CommTools::toNumber(m_scaleEdit->text());
    // Both are needed: the combo may have no selection, and the remembered name may not be in the
    // table.
    if (m_template->currentIndex() < 0 || !ChosenTemplate()) {
        ZrMessageBox::Warning(Tr("Please choose a map template!", "请选择地图模板！"), QStringLiteral("Tip!"), this);
        return false;
    }
    m_templateName = m_template->currentText();
    if (!CheckScale())
        return false;

    // Only the file itself may be overwritten: an open map of that name in
    // another folder is another map.
    const OpenMapsAccess maps{m_setup.mapNames, m_setup.openMapFiles, m_setup.closeMapFile};
    // Proposed means m_mapName now holds another name; it is shown and the user must press
    // Complete again. Kept returns without any change to the box, and Take goes on with this file.
    switch (ConfirmNewMapFile(m_mapName, m_folder, maps, WizardCaption(), this)) {
    case MapFileDecision::Proposed:
        m_nameEdit->setText(m_mapName);
        return false;
    case MapFileDecision::Kept:
        return false;
    case MapFileDecision::Take:
        break;
    }
    const QString target = MapPath();

    // Carries both the range as typed and its converted form, since in longitude/latitude mode the
    // two are in different coordinates.
    NewMapLayout layout;
    layout.typedRange = m_range;
    layout.mapRange = m_mapRange;
    layout.lonLat = m_setup.lonLat;
    layout.templateName = m_templateName;
    layout.scale = m_scale;
    layout.unitName = m_unitName;
    if (!LayOutNewMap(*m_page, layout))
        return false;
    m_page->SetFilePath(target);

    SaveRangeSettings();
    mapdlg::MapDialogSettings settings(m_setup.settingsIni, kNewMapSection, m_setup.projectFolder);
    if (settings.IsOpen()) {
        settings.SetText(QStringLiteral("template"), m_templateName);
        settings.SetText(QStringLiteral("Scale"), WizardFormatF(m_scale));
        settings.SetText(QStringLiteral("FILENAME"), m_mapName);
        settings.Write();
    }
    // The position in the list is recorded, and InitFilePage prefers it to the template name from
    // the settings. The result is not checked, so a record that cannot be written does not hold up
    // the map.
    WriteParameterLog(m_setup.projectFile, m_mapName, m_template->currentIndex());
    // Sets the result that TakePage tests, so the page must be complete by now.
    accept();
    return true;
}

// Both outputs are reset first, so a caller never sees stale values. True means a record was
// found, yet the name can still be null or the index -1 when the record lacks them.
bool CNewMapWizard::ReadParameterLog(const QString& projectFile, QString& mapName, int& templateIndex)
{
    mapName = QString();
    templateIndex = -1;
    QStringList lines;
    if (!project::ReadLastProjectRecord(projectFile, kRecordTag, lines))
        return false;
    mapName = project::ProjectRecordValue(lines, QStringLiteral("NewFileName"));
    const QString index = project::ProjectRecordValue(lines, QStringLiteral("MapTemplates"));
    if (!index.isNull())
        templateIndex = Atoi(index);
    return true;
}

// Adds a record instead of changing the previous one; ReadParameterLog takes the last. The keys
// are written with the tag as prefix but looked up without it, so a renamed key must be changed in
// both methods.
bool CNewMapWizard::WriteParameterLog(const QString& projectFile, const QString& mapName, int templateIndex)
{
    return project::AppendProjectRecord(projectFile, kRecordTag,
                                        {{QStringLiteral("MapViewNew.NewFileName"), mapName},
                                         {QStringLiteral("MapViewNew.MapTemplates"), QString::number(templateIndex)}});
}

} // namespace zr::newmap
