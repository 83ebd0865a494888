// "Draw Section Grid": its controls, remembered inputs, cell-size proposals
// and the build of one section grid per chosen line.
#include "section/dialogs/CDlgSectionGriding.h"

#include "database/pickers/CDlgLineSelection.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionGridJob.h"
#include "section/dialogs/SectionLineInputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// LoadSettings and SaveSettings both open the store with these three strings, so a value saved by
// one is found by the other. Changing one of them leaves earlier remembered inputs unread.
constexpr const char* kRootElement = "Electricity";
constexpr const char* kDialogElement = "Electricity:GridingDlg";
constexpr const char* kPrefix = "SectionGriding:";

// Holds the installed maker in a function-local static, made on the first call. The reference lets
// SetSectionGridJobMaker assign to the same object that MakeSectionGridJob tests, so one maker
// serves the whole process, the properties dialog included.
SectionGridJobMaker& JobMaker()
{
    static SectionGridJobMaker maker;
    return maker;
}

// Brings different spellings of a path to one form before they are compared: a relative path is
// made absolute against the current directory, and "." and ".." parts are folded. The file need
// not exist.
QString CleanPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The grid path itself when no grid layer of the page shows it and no
// earlier line of the run takes it; else the first free "<name>_<n>.<ext>".
QString FreeGridPath(const zr::model::ZrSecBasemap& page, const QString& path, const QSet<QString>& runPaths)
{
    // Works on a copy of the run's paths, so the caller has to add the returned path itself before
    // it asks for the next line.
    QSet<QString> taken = runPaths;
    for (const zr::model::CBaseGroup* group : page.GroupsInDrawOrder()) {
        if (const auto* grid = dynamic_cast<const zr::model::ZrGrid*>(group); grid && !grid->GetGridPath().isEmpty())
            taken.insert(CleanPath(grid->GetGridPath()));
    }
    // The comparison uses the cleaned form, but the path goes back exactly as it was given.
    if (!taken.contains(CleanPath(path)))
        return path;
    // The folder is cut from the text as given, separator included, so a candidate keeps the
    // caller's spelling. For "D:/s/a.b.grd" the folder is "D:/s/", the base name "a.b" and the
    // suffix ".grd", which makes the first candidate "D:/s/a.b_1.grd".
    const QFileInfo info(path);
    const QString folder = path.left(path.size() - info.fileName().size());
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // Ends because the taken set is finite. Only the page's layers and this run's paths count as
    // taken; the disk is not looked at, so the result may name a file that already exists.
    for (long long n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2_%3%4").arg(folder, info.completeBaseName()).arg(n).arg(suffix);
        if (!taken.contains(CleanPath(candidate)))
            return candidate;
    }
}

} // namespace

// Passing an empty function puts the builder's own job back in use.
void SetSectionGridJobMaker(SectionGridJobMaker maker) { JobMaker() = std::move(maker); }

SectionLayerJob MakeSectionGridJob(const SectionGridSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap& page)
{
    // An empty std::function tests false, which is the normal case when no maker has been
    // installed.
    if (JobMaker())
        return JobMaker()(settings, db, page);
    return BuilderSectionGridJob(settings, db, page);
}

// Only stores the database and makes the controls. The lists are filled in OnInitDialog, because
// the caller sets the add-to-view members and the targets between the two.
CDlgSectionGriding::CDlgSectionGriding(ZrDataBase* db, QWidget* parent) : CSectionGridDialogBase(parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Draw Section Grid", "绘制剖面网格"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionGrid.htm"));
    BuildControls();
}

CDlgSectionGriding::~CDlgSectionGriding() = default;

void CDlgSectionGriding::BuildControls()
{
    auto* lineSel = MakeButton(kLineSelection, "Line Selection", "测线选择", Tr("Choose several lines", "选择多条测线"));
    FormParts parts;
    // The lambdas create m_groupName and m_legend when the form calls them to add their rows.
    // OnInitDialog uses both pointers without a null test, so BuildForm has to have run them by
    // then.
    parts.beforeMapName = [this](const RowAdder& addRow) {
        m_groupName = MakeEdit(kGroupName, Tr("Name of the group view that holds the sections", "容纳剖面的组视图名称"));
        addRow(MakeLabel("Group Name", "组名"), m_groupName, nullptr);
    };
    parts.lineLabel = "Draw Line";
    parts.lineLabelChinese = "绘制测线";
    parts.lineTip = Tr("The line to draw, or the lines chosen with Line Selection", "要绘制的测线，或用测线选择选定的测线");
    parts.lineExtra = lineSel;
    parts.xLogLabel = "Log of horizontal Axis";
    parts.afterMethod = [this](const RowAdder& addRow) {
        m_legend = MakeList(kLegend, Tr("Where the colour legend goes", "色标位置"));
        addRow(MakeLabel("Legend Location", "图例位置"), m_legend, nullptr);
    };
    QGridLayout* grid = BuildForm(parts);

    m_newMapButton = MakeButton(kNewMap, "New Map", "新建图", Tr("Draw into a new section map", "绘制到新的剖面图"));
    m_currentMapButton = MakeButton(kCurrentMap, "Current Map", "当前图", Tr("Draw into the current section map", "绘制到当前剖面图"));
    // Enter presses the default button. Cancel gives up auto-default below so that giving it the
    // focus does not make it the default instead.
    m_currentMapButton->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, grid, {m_newMapButton, m_currentMapButton, cancel});

    connect(lineSel, &QPushButton::clicked, this, [this] { OnLineSelection(); });
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgSectionGriding::OnInitDialog()
{
    // Adding to a known view leaves one button. Its click still goes through OnCurrentMap, and
    // Build then changes the target to AddToView.
    if (m_bAddToView == 1) {
        m_newMapButton->hide();
        m_currentMapButton->setText(Tr("OK", "确定"));
    }
    m_groupName->setText(QStringLiteral("Section Grid"));
    m_mapName->setText(QStringLiteral("Section Grid_Lines"));
    if (m_bAddToView == 1) {
        // The callable may be empty, and the map, its page or the view may be absent. In each of
        // these cases the method ends before the lists are filled and the remembered inputs are
        // read.
        std::optional<SectionBuildTarget> target = m_targets.current ? m_targets.current(false) : std::nullopt;
        const zr::model::ParentName* view = target && target->page ? target->page->GetViewById(m_nViewId) : nullptr;
        if (!view)
            return;
        // The sections go into an existing view, so its name is shown but cannot be edited.
        // LoadSettings looks at the disabled state and then leaves the remembered group name out.
        m_groupName->setText(view->strName);
        m_groupName->setEnabled(false);
    }
    m_arrLine.clear();
    ZrLine* current = m_pDataBase ? m_pDataBase->GetCurLine() : nullptr;
    if (!current)
        return;

    // Lines in their sorted order; the item data is the line index.
    FillLineList(true);

    // Channels; an array stands once for all its elements.
    int depthEntry = -1;
    int colorEntry = -1;
    // The entries must exist before the choices below can select among them. The two variables
    // come back with the proposed depth and colour entries.
    FillColumnLists(current, depthEntry, colorEntry);
    if (m_pDataBase->GetXIndex() != -1)
        ChooseEntry(m_xList, m_pDataBase->GetXIndex());
    if (m_pDataBase->GetYIndex() != -1)
        ChooseEntry(m_yCombo, m_pDataBase->GetYIndex());
    ChooseEntry(m_depthList, depthEntry);
    ChooseEntry(m_colorList, colorEntry);

    FillFixedLists();
    m_legend->addItems({Tr("None", "无"), Tr("Vertical", "垂直")});
    // PrepareBuild stores the entry's position as the legend value, so the order of these entries
    // matters: 0 is none and 1 is vertical.
    m_legend->setCurrentIndex(1);
    TakeDefaultFolders();

    // Comes after the lists and defaults are in place, since remembered list choices are kept as
    // positions and need entries to select. The handlers that follow are called directly to bring
    // dependent controls in line with what was loaded.
    LoadSettings();
    OnSelchangeDepthArray();
    OnSelchangeColorArray();
    OnXLog();
    const bool yLog = m_yLog->isChecked();
    m_yLogBase->setEnabled(yLog);
    m_yAxisType->setEnabled(yLog);
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeYSpacing();
    // Runs last, so with a line entry selected the grid file and map name shown are derived from
    // that entry and replace the remembered ones.
    OnSelchangeLine();
}

// Takes remembered inputs over the defaults already in the controls. The values read directly here
// are skipped when empty, so a first run keeps the defaults.
void CDlgSectionGriding::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kRootElement, kDialogElement, kPrefix);
    if (store.IsOpen()) {
        if (m_groupName->isEnabled())
            store.ReadText("GroupName", m_groupName);
        store.ReadText("MapName", m_mapName);
        store.ReadPosition("Line", m_lineList);
        store.ReadPosition("XChannel", m_xList);
        // Stored as text and not as a position, because the field is editable and may hold a
        // constant y instead of a column name.
        if (const QString y = store.Read("YChannel"); !y.isEmpty())
            m_yCombo->setEditText(y);
        store.ReadPosition("Depth", m_depthList);
        store.ReadPosition("Color", m_colorList);
        store.ReadPosition("Offset", m_topoList);
        store.ReadText("XCellSize", m_xSpacing);
        store.ReadText("YCellSize", m_ySpacing);
        if (const QString v = store.Read("PathName"); !v.isEmpty())
            m_strGridFile = v;
        store.ReadPosition("Methods", m_method);
        store.ReadPosition("Rendering", m_transform);
        if (const QString v = store.Read("TblName"); !v.isEmpty())
            m_strTblName = v;
        store.ReadText("MinVal", m_minVal);
        store.ReadText("MaxVal", m_maxVal);
        store.ReadPosition("Legend", m_legend);
        store.ReadAxes({m_xLog, m_yLog, m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType});
        if (const QString v = store.Read("XRad"); !v.isEmpty())
            m_dXRad = zr::Atof(v);
        if (const QString v = store.Read("YRad"); !v.isEmpty())
            m_dYRad = zr::Atof(v);
        if (const QString v = store.Read("HeadSize"); !v.isEmpty())
            m_nHeadSize = zr::Atoi(v);
        if (const QString v = store.Read("powValue"); !v.isEmpty())
            m_dPowValue = zr::Atof(v);
        store.ReadCheck("ShowPoint", m_showPoint);
        zr::section::ReadPointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
    }
    // Stands outside the test for an open store, so the point controls, grid file and template
    // follow the members even when nothing was remembered.
    OnShowPoint();
    m_gridFile->setText(m_strGridFile);
    m_template->setText(m_strTblName);
}

// Build calls this after at least one section was placed, so inputs of a failed run are not
// remembered. Most lists are stored by position, which makes the order of their entries part of
// the stored form.
void CDlgSectionGriding::SaveSettings()
{
    const SectionDialogStore store(m_pDataBase, kRootElement, kDialogElement, kPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.Write("YChannel", m_yCombo->currentText());
    store.WriteNumber("Depth", m_depthList->currentIndex());
    store.WriteNumber("Color", m_colorList->currentIndex());
    store.WriteNumber("Offset", m_topoList->currentIndex());
    store.Write("XCellSize", m_xSpacing->text());
    store.Write("YCellSize", m_ySpacing->text());
    store.Write("PathName", m_strGridFile);
    store.WriteNumber("Methods", m_method->currentIndex());
    store.WriteNumber("Rendering", m_transform->currentIndex());
    store.Write("TblName", m_strTblName);
    store.Write("MinVal", m_minVal->text());
    store.Write("MaxVal", m_maxVal->text());
    store.WriteNumber("Legend", m_legend->currentIndex());
    store.WriteNumber("XLog", m_xLog->isChecked() ? 1 : 0);
    store.Write("XLogBase", m_xLogBase->text());
    store.WriteNumber("YLog", m_yLog->isChecked() ? 1 : 0);
    store.Write("YLogBase", m_yLogBase->text());
    store.WriteNumber("XAxisSet", m_xAxisSet->currentIndex());
    store.WriteNumber("YAxisType", m_yAxisType->currentIndex());
    // "%f" keeps six decimals: a radius of 0.1234567 is stored as 0.123457.
    store.Write("XRad", QString::asprintf("%f", m_dXRad));
    store.Write("YRad", QString::asprintf("%f", m_dYRad));
    store.WriteNumber("HeadSize", m_nHeadSize);
    store.Write("powValue", QString::asprintf("%f", m_dPowValue));
    store.WriteNumber("ShowPoint", m_showPoint->isChecked() ? 1 : 0);
    zr::section::WritePointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
    store.Save();
}

// The check set is emptied first because this runs at each build click; otherwise the checks of
// the previous click would still be in it. A nonzero result of CheckControlSet means the inputs
// pass.
bool CDlgSectionGriding::CheckInputs()
{
    ClearCheckSet();
    AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddSharedChecks();
    return CheckControlSet() != 0;
}

// Entry 0 stands for the lines picked with Line Selection, the later entries for one line each.
// For several lines Build makes the names itself, so the two fields show just the pattern and are
// disabled.
void CDlgSectionGriding::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return;
    if (entry > 0) {
        m_gridFile->setEnabled(true);
        m_mapName->setEnabled(true);
        const QString name = m_lineList->itemText(entry);
        // The file name uses the line name as passed through SectionGridFileNamePart, while the
        // map name below takes the line name unchanged.
        m_gridFile->setText(QStringLiteral("Section Grid_%1.grd").arg(SectionGridFileNamePart(name)));
        m_mapName->setText(QStringLiteral("Section Grid_%1").arg(name));
    } else {
        m_gridFile->setEnabled(false);
        m_mapName->setEnabled(false);
        m_gridFile->setText(QStringLiteral("Section Grid_Line Name.grd"));
        m_mapName->setText(QStringLiteral("Section Grid_Line Name"));
    }
}

void CDlgSectionGriding::OnLineSelection()
{
    CDlgLineSelection picker(m_pDataBase, this);
    // The picker starts from the present selection and its lines are taken back only on
    // acceptance, so cancelling leaves m_arrLine as it was.
    picker.Lines() = m_arrLine;
    if (zr::ZrModalDialog::Run(picker) != QDialog::Accepted)
        return;
    m_arrLine = picker.Lines();
    // Moves to the entry for several lines, so that WorkingLine and PrepareBuild use m_arrLine
    // instead of a single line chosen before.
    m_lineList->setCurrentIndex(0);
    OnSelchangeLine();
}

// The list is sorted, so the line index comes from the item data and not from the entry number.
// Entry 3 with data 7 gives 7; entry 0 gives 4 for a selection of {4, 9} and 0 for an empty one;
// no entry gives -1.
int CDlgSectionGriding::WorkingLine() const
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return -1;
    if (entry > 0)
        return m_lineList->itemData(entry).toInt();
    return m_arrLine.empty() ? 0 : m_arrLine.front();
}

bool CDlgSectionGriding::PrepareBuild(SectionGridSettings& base, QString& groupName)
{
    if (!CheckInputs())
        return false;
    groupName = m_groupName->text();
    const int entry = m_lineList->currentIndex();
    if (entry > 0) {
        // A single line replaces the earlier selection, so the loop in Build handles one line and
        // several in the same way.
        m_arrLine = {m_lineList->itemData(entry).toInt()};
    } else if (m_arrLine.empty()) {
        ZrMessageBox::Show(Tr("Select at least one line", "请至少选择一条测线"), QStringLiteral("Tip!"),
                           QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    ReadInputs(base);
    // The grid file field counts for a single line only. For several, Build makes a path per line
    // from m_strGridDir.
    if (entry > 0 && !ReadGridFile(base.gridPath))
        return false;
    base.legend = m_legend->currentIndex();
    return ReadTemplate(base.templatePath);
}

void CDlgSectionGriding::Build(SectionTarget target)
{
    SectionGridSettings base;
    QString groupName;
    if (!PrepareBuild(base, groupName))
        return;
    const std::optional<SectionBuildTarget> map = FindSectionBuildTarget(m_targets, target);
    // Without a map or page nothing has been built or saved yet, and the dialog stays open.
    if (!map || !map->page)
        return;
    // Changed after the map was looked up: the search uses the target of the button pressed, and
    // the build below gets AddToView.
    if (m_bAddToView == 1)
        target = SectionTarget::AddToView;

    const bool single = m_lineList->currentIndex() > 0;
    std::vector<SectionLayerJob> jobs;
    QSet<QString> runPaths;
    for (int lineIndex : m_arrLine) {
        // Starts from a fresh copy for each line, so the names and path of one line do not carry
        // over to the next.
        SectionGridSettings settings = base;
        settings.line = lineIndex;
        settings.lineName = m_pDataBase ? m_pDataBase->GetLineFullName(lineIndex) : QString();
        if (!single) {
            settings.mapName = QStringLiteral("Section Grid_%1").arg(settings.lineName);
            settings.gridPath = m_strGridDir + QStringLiteral("Section Grid_%1.grd").arg(SectionGridFileNamePart(settings.lineName));
        }
        // A grid file another layer shows is never overwritten.
        settings.gridPath = FreeGridPath(*map->page, settings.gridPath, runPaths);
        // Kept in the cleaned form that FreeGridPath compares with. Two lines whose file name part
        // is "A" then get "Section Grid_A.grd" and "Section Grid_A_1.grd", where they would
        // otherwise share one file.
        runPaths.insert(CleanPath(settings.gridPath));
        settings.frame = *map->page->GetPageRect();
        SectionLayerJob job = MakeSectionGridJob(settings, m_pDataBase, *map->page);
        job.lineName = settings.lineName;
        job.groupName = groupName;
        job.mapName = settings.mapName;
        jobs.push_back(std::move(job));
    }

    m_outcome = RunDialogBuild(*this, *map, m_pDataBase, target, m_nViewId, m_runner, m_busyKey, jobs);
    // One placed section is enough to remember the inputs and close. With none placed the dialog
    // stays open with its inputs, ready for another try.
    if (m_outcome.placed > 0) {
        SaveSettings();
        accept();
    }
}

void CDlgSectionGriding::OnCurrentMap() { Build(SectionTarget::CurrentMap); }

void CDlgSectionGriding::OnNewMap() { Build(SectionTarget::NewMap); }

} // namespace zr::section
