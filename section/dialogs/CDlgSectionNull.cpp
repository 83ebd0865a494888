// "Create Section Map by Coordinates" and "Select Database": the controls,
// the remembered inputs, the creation of an empty section through the shared
// creation path and its rebuild in place as the layer's properties.
#include "section/dialogs/CDlgSectionNull.h"

#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/dialogs/SectionLineFields.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionNullBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

constexpr const char* kNullRootElement = "Drawing";
constexpr const char* kNullDialogElement = "Drawing:SectionNull";
constexpr const char* kNullPrefix = "SectionNull:";

// The lists here are wider than the other section dialogs' lists.
constexpr int kNullListLength = 16;

// What the worker reads into and the page half lays out.
struct NullBuildRun {
    SectionNullRequest request;
    SectionNullData data;
};

// Derives the request through a temporary layer, so the reader gets its input by the same
// conversion, ApplySectionNullSettings, that fills the layer laid out later. A field added there
// reaches both.
SectionNullRequest NullRequestOf(const SectionNullSettings& s)
{
    CSectionNull layer;
    ApplySectionNullSettings(s, layer);
    return SectionNullRequest::FromLayer(layer);
}

// The worker half of a build and of a rebuild alike: reads the line into
// `run` without touching any page.
std::function<bool(ZrDataBase*, QString&)> NullReader(const std::shared_ptr<NullBuildRun>& run, const QString& lineName)
{
    // The shared pointer is captured by value, so the run lives as long as either half of the job
    // holds it, even after the function that made the job has returned.
    return [run, lineName](ZrDataBase* database, QString& why) {
        const SectionNullStatus status =
            CollectSectionNull(database, run->request, run->data, [database](int done, int all) {
                // Without a database there is no worker to report to and the callback answers
                // true; otherwise the answer of WorkerStep is passed on to the collecting code.
                return !database || zrtool::WorkerStep(*database, done, all);
            });
        if (status == SectionNullStatus::Ok)
            return true;
        why = SectionNullStatusText(status, lineName);
        return false;
    };
}

// The page half: lays the section out from what was read.
std::function<bool(zr::model::CBaseGroup&, zr::model::ZrSecBasemap&, QString&)>
NullPlacer(const std::shared_ptr<NullBuildRun>& run)
{
    // Expects the reader to have filled run->data already. On failure the layer's own build
    // message becomes the reason; a layer of another type fails with an empty one.
    return [run](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
        auto* section = dynamic_cast<CSectionNull*>(&layer);
        if (section && section->PlaceSectionNull(run->data))
            return true;
        why = section ? section->GetBuildMessage() : QString();
        return false;
    };
}

// Reads the rectangle from the layer itself, so the answer depends on when it is asked: makeLayer
// first sets it to the page area. A layer of another type gives a default box.
zr::model::D2DBox NullLayoutRect(const zr::model::CBaseGroup& layer)
{
    const auto* section = dynamic_cast<const CSectionNull*>(&layer);
    return section ? section->LayoutRect : zr::model::D2DBox();
}

} // namespace

// Leaves FirstBuild to the callers, because creation and rebuild share this function but set that
// field differently: 1 in MakeSectionNullJob, 0 in RebuildLayer.
void ApplySectionNullSettings(const SectionNullSettings& s, CSectionNull& layer)
{
    WriteLineFields(s, layer);
    layer.ArrayName = s.arrayName;
    layer.DepthChannels.assign(s.channels.begin(), s.channels.end());
}

// Packs the creation into callbacks: `read` fills the shared run, `makeLayer` makes the layer,
// `place` lays it out from the run. Settings and page rectangle are captured as copies, so the job
// does not depend on the dialog's controls or on the caller's variables.
SectionLayerJob MakeSectionNullJob(const SectionNullSettings& settings, const zr::model::D2DBox& pageRect)
{
    auto run = std::make_shared<NullBuildRun>();
    run->request = NullRequestOf(settings);
    SectionLayerJob job;
    job.lineName = settings.lineName;
    job.groupName = settings.groupName;
    job.mapName = settings.mapName;
    job.read = NullReader(run, settings.lineName);
    job.makeLayer = [settings, pageRect]() -> std::unique_ptr<zr::model::CBaseGroup> {
        auto layer = std::make_unique<CSectionNull>();
        ApplySectionNullSettings(settings, *layer);
        layer->FirstBuild = 1;
        layer->LayoutRect = pageRect;
        return layer;
    };
    job.place = NullPlacer(run);
    // The view takes the section's frame rectangle.
    job.layerRect = NullLayoutRect;
    return job;
}

// ---- CDlgSectionNull ---------------------------------------------------------------

CDlgSectionNull::CDlgSectionNull(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Create Section Map by Coordinates"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\CreateSectionbyCoordinates.htm"));
    BuildControls();
}

CDlgSectionNull::~CDlgSectionNull() = default;

// Creates the controls and connects them, without filling in values; OnInitDialog does that. The
// ids set here matter later, because CheckInputs names the controls it checks by id and not by
// pointer.
void CDlgSectionNull::BuildControls()
{
    m_grid = new QGridLayout;
    int row = 0;
    auto label = [this](const char* text) { return new QLabel(QString::fromLatin1(text), this); };
    auto edit = [this](int id) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        return e;
    };
    auto list = [this](int id, bool editable = false) {
        QComboBox* b = MakeDropList(this, editable, kNullListLength);
        SetControlId(b, id);
        return b;
    };
    auto button = [this](int id, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
        // focus. Switching it off here leaves Enter to the default button, which is the current
        // map button.
        b->setAutoDefault(false);
        return b;
    };
    // Advances the shared `row`, so rows appear in the order of the calls. Without an extra widget
    // the control spans columns 1 and 2; with one it keeps column 1 and the extra takes column 2.
    auto addRow = [this, &row](QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        l->setBuddy(w);
        m_grid->addWidget(l, row, 0);
        m_grid->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra)
            m_grid->addWidget(extra, row, 2);
        ++row;
    };

    m_groupName = edit(kGroupName);
    m_groupName->setToolTip(QStringLiteral("Name of the group view that holds the section"));
    addRow(label("Group Name"), m_groupName);
    m_mapName = edit(kMapName);
    m_mapName->setToolTip(QStringLiteral("Name of the section view, its layer and its title"));
    addRow(label("Map Name"), m_mapName);
    m_lineList = list(kLineList);
    m_lineList->setToolTip(QStringLiteral("The survey line the section is laid along"));
    m_selectDatabase = button(kSelectDatabase, "Select Database");
    m_selectDatabase->setToolTip(QStringLiteral("Read the line from another open database"));
    // Kept because OnInitDialog lays the line list out again in this row when a section is
    // created. With the group and map names above it the value is 2.
    m_lineRow = row;
    addRow(label("Select Line"), m_lineList, m_selectDatabase);
    m_xList = list(kXList);
    m_xList->setToolTip(QStringLiteral("Column of the points' X coordinates"));
    addRow(label("Points X Column"), m_xList);
    m_yCombo = list(kYCombo, true);
    m_yCombo->setToolTip(QStringLiteral("Column of the points' Y coordinates, or a fixed Y"));
    addRow(label("Points Y Column"), m_yCombo);
    m_xAxisSet = list(kXAxisSet);
    m_xAxisSet->setToolTip(QStringLiteral("Where the horizontal positions start"));
    addRow(label("Horizontal Axis Starting Point"), m_xAxisSet);
    m_arrayList = list(kArrayList);
    m_arrayList->setToolTip(QStringLiteral("Channel or array whose values span the vertical axis"));
    m_arrayUnit = button(kArrayUnit, "Array Unit");
    m_arrayUnit->setToolTip(QStringLiteral("Choose the elements of the array"));
    addRow(label("Vertical Axis Array"), m_arrayList, m_arrayUnit);
    m_yAxisType = list(kYAxisType);
    m_yAxisType->setToolTip(QStringLiteral("How the vertical logarithm treats the values"));
    addRow(label("Vertical Axis Type"), m_yAxisType);

    m_xLog = new QCheckBox(QStringLiteral("Logarithm of Horizontal Axis "), this);
    SetControlId(m_xLog, kXLog);
    m_xLogBase = edit(kXLogBase);
    m_xLogBase->setToolTip(QStringLiteral("Base of the horizontal logarithm"));
    auto* xBaseLabel = label("Log");
    xBaseLabel->setBuddy(m_xLogBase);
    auto* xBase = new QHBoxLayout;
    xBase->addWidget(xBaseLabel);
    xBase->addWidget(m_xLogBase);
    // The check box takes columns 0 and 1 and the base column 2 of the same row; `row` moves on
    // only with the second call. The vertical pair below follows the same pattern.
    m_grid->addWidget(m_xLog, row, 0, 1, 2);
    m_grid->addLayout(xBase, row++, 2);
    m_yLog = new QCheckBox(QStringLiteral("Logarithm of Vertical Axis"), this);
    SetControlId(m_yLog, kYLog);
    m_yLogBase = edit(kYLogBase);
    m_yLogBase->setToolTip(QStringLiteral("Base of the vertical logarithm"));
    auto* yBaseLabel = label("Log");
    yBaseLabel->setBuddy(m_yLogBase);
    auto* yBase = new QHBoxLayout;
    yBase->addWidget(yBaseLabel);
    yBase->addWidget(m_yLogBase);
    m_grid->addWidget(m_yLog, row, 0, 1, 2);
    m_grid->addLayout(yBase, row++, 2);

    m_newMapButton = button(kNewMap, "New Map");
    m_newMapButton->setToolTip(QStringLiteral("Create the section in a new section map"));
    m_currentMapButton = button(kCurrentMap, "Current Map");
    m_currentMapButton->setToolTip(QStringLiteral("Create the section in the current section map"));
    m_currentMapButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    cancel->setToolTip(QStringLiteral("Close without changes"));
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, m_grid, {m_newMapButton, m_currentMapButton, cancel});

    // `activated` and `clicked` are sent for the user's actions, not for setCurrentIndex or
    // setChecked. Code that changes these controls therefore has to call the handlers itself, as
    // OnInitDialog and OnSelectDatabase do.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(m_arrayUnit, &QPushButton::clicked, this, [this] { OnArrayUnit(); });
    connect(m_arrayList, &QComboBox::activated, this, [this] { OnSelchangeArray(); });
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnYLog(); });
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(m_selectDatabase, &QPushButton::clicked, this, [this] { OnSelectDatabase(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the lists from the current line of m_pDataBase. Without a database it returns before
// clearing, so the lists stay as they are; a database without a current line leaves them empty.
void CDlgSectionNull::FillLists()
{
    if (!m_pDataBase)
        return;
    m_lineList->clear();
    m_xList->clear();
    m_yCombo->clear();
    m_arrayList->clear();
    ZrLine* current = m_pDataBase->GetCurLine();
    if (!current)
        return;

    // Lines in their sorted order; the item data is the line index.
    m_pDataBase->ReSortLine();
    for (int i = 0; i < m_pDataBase->GetLineCount(); ++i) {
        const int index = m_pDataBase->GetSortLineIndex(i);
        m_lineList->addItem(m_pDataBase->GetLineFullName(index), index);
        if (index == m_pDataBase->GetIndex())
            m_lineList->setCurrentIndex(m_lineList->count() - 1);
    }

    // Channels; an array stands once for all its elements.
    QStringList labels;
    int depthEntry = -1;
    // The X and Y lists get one entry per channel, an empty one for a null channel too, so that
    // position equals channel index; ReadInputs relies on this for X. The array list is shorter:
    // channels X, Y and two elements of an array Rho give four entries there but only three here,
    // X and Y with data 0 and Rho with data 1.
    for (int c = 0; c < current->GetChannelCount(); ++c) {
        const ZrChannel* channel = current->GetChannel(c);
        const QString name = channel ? channel->GetChannelName() : QString();
        m_xList->addItem(name);
        m_yCombo->addItem(name);
        const QString label = channel ? channel->GetChannelArrayLabel() : QString();
        if (label.isEmpty()) {
            m_arrayList->addItem(name, 0);
        } else if (!labels.contains(label, Qt::CaseInsensitive)) {
            labels << label;
            m_arrayList->addItem(label, 1);
            // The first array labelled "depth", in whatever case, becomes the default vertical
            // axis; depthEntry stays -1 when there is none.
            if (depthEntry < 0 && label.compare(QStringLiteral("depth"), Qt::CaseInsensitive) == 0)
                depthEntry = m_arrayList->count() - 1;
        }
    }
    // Qt selects the first item added to an empty combo box by itself. Resetting to -1 keeps the
    // first channel from passing as a choice when the database names no X or Y channel.
    m_xList->setCurrentIndex(-1);
    m_yCombo->setCurrentIndex(-1);
    m_yCombo->setEditText(QString());
    m_arrayList->setCurrentIndex(-1);
    if (m_pDataBase->GetXIndex() != -1)
        ChooseEntry(m_xList, m_pDataBase->GetXIndex());
    if (m_pDataBase->GetYIndex() != -1)
        ChooseEntry(m_yCombo, m_pDataBase->GetYIndex());
    ChooseEntry(m_arrayList, depthEntry);
}

// m_pGroup decides the mode: set, the dialog edits that layer; null, it creates a section. Fixed
// defaults come first, then the lists, and only then the layer's values or the remembered inputs,
// because those select entries that must already exist.
void CDlgSectionNull::OnInitDialog()
{
    const bool property = m_pGroup != nullptr;
    if (property) {
        m_newMapButton->hide();
        m_currentMapButton->setText(QStringLiteral("OK"));
    }
    m_groupName->setText(QStringLiteral("Section Map"));
    m_mapName->setText(QStringLiteral("Empty Section Map"));
    m_xLog->setChecked(false);
    m_yLog->setChecked(false);
    m_xLogBase->setText(QStringLiteral("10"));
    m_yLogBase->setText(QStringLiteral("10"));
    m_xAxisSet->clear();
    m_xAxisSet->addItems({QStringLiteral("Starting calculation point is 0"),
                          QStringLiteral("Starting calculation point is X"),
                          QStringLiteral("Starting calculation point is X(logarithm of horizontal axis)")});
    m_xAxisSet->setCurrentIndex(0);
    FillChoices(m_yAxisType, {QStringLiteral("Regular Array"), QStringLiteral("Depth Array")}, 0);

    if (property) {
        m_groupName->setEnabled(false);
        m_pDataBase = nullptr;
        // The layer stores the path of its database, which is matched without regard to case. If
        // that database is not open, m_pDataBase stays null and ReadInputs refuses until
        // OnSelectDatabase supplies one.
        for (ZrDataBase* db : m_openDatabases) {
            if (db && db->GetDbPath().compare(m_pGroup->DatabasePath, Qt::CaseInsensitive) == 0) {
                m_pDataBase = db;
                break;
            }
        }
    } else {
        // The line list takes the row alone.
        m_selectDatabase->hide();
        // With the button hidden its column would stay empty, so the list is taken out and put
        // back spanning columns 1 and 2.
        m_grid->removeWidget(m_lineList);
        m_grid->addWidget(m_lineList, m_lineRow, 1, 1, 2);
    }

    FillLists();

    if (property && m_pDataBase) {
        const CSectionNull& layer = *m_pGroup;
        // The layer keeps a line index, so the entry's data is compared; the position follows the
        // sorting.
        for (int i = 0; i < m_lineList->count(); ++i) {
            if (m_lineList->itemData(i).toInt() == layer.Line)
                m_lineList->setCurrentIndex(i);
        }
        m_mapName->setText(layer.MapName);
        ChooseEntry(m_xList, layer.XChannel);
        // A channel of -1 means that Y is a constant, shown as typed text. ReadInputs reverses
        // this: the text "250" is no channel name, so it gives yIndex -1 and yValue 250 again.
        if (layer.YChannel == -1) {
            m_yCombo->setCurrentIndex(-1);
            m_yCombo->setEditText(PlainNumberText(layer.YConstant));
        } else {
            ChooseEntry(m_yCombo, layer.YChannel);
        }
        m_arrayList->setCurrentIndex(m_arrayList->findText(layer.ArrayName, Qt::MatchExactly));
        m_vecColumnIndex.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
        m_xLog->setChecked(layer.XLog != 0);
        m_yLog->setChecked(layer.YLog != 0);
        m_xLogBase->setText(QString::asprintf("%0.2lf", layer.XLogBase));
        m_yLogBase->setText(QString::asprintf("%0.2lf", layer.YLogBase));
        ChooseEntry(m_xAxisSet, layer.XAxisSet);
        ChooseEntry(m_yAxisType, layer.YAxisType);
        // The element indexes come from the layer above, so OnSelchangeArray is not called here;
        // it would derive them from the list entry instead. The button's state is therefore set
        // directly, on for an array entry (data 1) and off for a plain channel.
        if (m_arrayList->currentIndex() >= 0)
            m_arrayUnit->setEnabled(m_arrayList->itemData(m_arrayList->currentIndex()).toInt() == 1);
    } else if (!property) {
        // Loading moves the lists without sending `activated`, so both handlers are called by
        // hand: the first sets the element channels for the loaded array, the second names the map
        // after the loaded line, in place of the loaded name.
        LoadSettings();
        OnSelchangeArray();
        OnSelchangeLine();
    }

    OnXLog();
    // Only the enabled state is set here, which leaves the axis type and base as they were filled
    // in above.
    const bool yLog = m_yLog->isChecked();
    m_yLogBase->setEnabled(yLog);
    m_yAxisType->setEnabled(yLog);
}

// Reads the keys SaveSettings writes, so the two must change together. When the store is not open,
// the defaults set by OnInitDialog and FillLists remain.
void CDlgSectionNull::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kNullRootElement, kNullDialogElement, kNullPrefix);
    if (!store.IsOpen())
        return;
    store.ReadText("GroupName", m_groupName);
    store.ReadText("MapName", m_mapName);
    store.ReadPosition("Line", m_lineList);
    store.ReadPosition("XChannel", m_xList);
    // Y is stored as text because it may be a channel name or a number. A name in the list is
    // selected, other text goes into the edit field, and an empty value keeps the database's own Y
    // channel.
    if (const QString y = store.Read("YChannel"); !y.isEmpty()) {
        const int entry = m_yCombo->findText(y, Qt::MatchExactly);
        m_yCombo->setCurrentIndex(entry);
        if (entry < 0)
            m_yCombo->setEditText(y);
    }
    store.ReadPosition("Depth", m_arrayList);
    store.ReadAxes({m_xLog, m_yLog, m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType});
}

void CDlgSectionNull::SaveSettings()
{
    const SectionDialogStore store(m_pDataBase, kNullRootElement, kNullDialogElement, kNullPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    // The line, the X channel and the array are stored as list positions, not as line indexes or
    // names, to match ReadPosition in LoadSettings.
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.Write("YChannel", m_yCombo->currentText());
    store.WriteNumber("Depth", m_arrayList->currentIndex());
    store.WriteAxes({m_xLog, m_yLog, m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType});
    store.Save();
}

// Starts from an empty check set because it runs on every attempt. The axis checks depend on which
// logarithms are ticked. The line is not checked here; ReadInputs refuses when none is chosen.
bool CDlgSectionNull::CheckInputs()
{
    ClearCheckSet();
    AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    AddCheckComboBox(kXList, kInteger, true);
    AddCheckComboBox(kArrayList, kInteger, true);
    AddAxisChecks(*this, m_xLog->isChecked(), m_yLog->isChecked());
    return CheckControlSet() != 0;
}

// Copies the controls into `s`. False, with `s` untouched, means no database or no chosen line,
// and both callers then stop without building.
bool CDlgSectionNull::ReadInputs(SectionNullSettings& s) const
{
    const int entry = m_lineList->currentIndex();
    if (!m_pDataBase || entry < 0)
        return false;
    s.groupName = m_groupName->text();
    s.mapName = m_mapName->text();
    s.dbPath = m_pDataBase->GetDbPath();
    s.line = m_lineList->itemData(entry).toInt();
    s.lineName = m_lineList->itemText(entry);
    // Position and channel index are the same in this list, as FillLists adds one entry per
    // channel.
    s.xIndex = m_xList->currentIndex();
    const QString y = m_yCombo->currentText();
    // Y has three cases. Empty text gives index -1 and value 0. A channel name gives that
    // channel's index in the current line, with ZR_NULL_VALUE as the value. Other text is read as
    // a fixed number. The name is tried first, so a channel called "100" is taken as a channel.
    s.yIndex = -1;
    s.yValue = 0.0;
    if (!y.isEmpty()) {
        if (m_pDataBase->ExistChannelName(y)) {
            ZrLine* line = m_pDataBase->GetCurLine();
            s.yIndex = line ? line->GetChannelIndex(y) : -1;
            s.yValue = ZR_NULL_VALUE;
        } else {
            s.yValue = zr::Atof(y);
        }
    }
    s.arrayName = m_arrayList->currentText();
    s.channels = m_vecColumnIndex;
    s.xLog = m_xLog->isChecked() ? 1 : 0;
    s.yLog = m_yLog->isChecked() ? 1 : 0;
    s.xLogBase = zr::Atof(m_xLogBase->text());
    s.yLogBase = zr::Atof(m_yLogBase->text());
    s.xAxisSet = m_xAxisSet->currentIndex();
    s.yAxisType = m_yAxisType->currentIndex();
    return true;
}

// Choosing a line overwrites the map name, a typed one included: line "L1" gives "Section Map_L1".
// With no line chosen the name stays.
void CDlgSectionNull::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry >= 0)
        m_mapName->setText(QStringLiteral("Section Map_%1").arg(m_lineList->itemText(entry)));
}

void CDlgSectionNull::OnXLog()
{
    FollowXLog(m_xLog, m_xLogBase, m_xAxisSet);
}

void CDlgSectionNull::OnYLog()
{
    FollowYLog(m_yLog, m_yLogBase, m_yAxisType);
}

void CDlgSectionNull::OnSelchangeArray()
{
    // A plain channel is matched by its exact name here.
    ArrayEntryChannels(m_pDataBase, m_arrayList, m_arrayUnit, m_vecColumnIndex, Qt::CaseSensitive);
}

void CDlgSectionNull::OnArrayUnit()
{
    const int entry = m_arrayList->currentIndex();
    // Only an entry with data 1 stands for an array, so a plain channel has no elements to choose.
    if (entry < 0 || m_arrayList->itemData(entry).toInt() != 1)
        return;
    // The picker works on a copy, so cancelling it leaves the earlier choice of elements in place.
    std::vector<int> chosen = m_vecColumnIndex;
    if (CDlgDrawArraySelect::Choose(m_pDataBase, m_arrayList->itemText(entry), chosen))
        m_vecColumnIndex = std::move(chosen);
}

// Switches the dialog to another open database. Cancelling the picker returns before anything
// changes. After OK the lists have to be refilled first, because OnSelchangeArray works from the
// new array entry.
void CDlgSectionNull::OnSelectDatabase()
{
    CDlgSecSelDatabase picker;
    picker.SetOpenDatabases(m_openDatabases);
    picker.m_pDataBase = m_pDataBase;
    picker.OnInitDialog();
    if (zr::ZrModalDialog::Run(picker) != QDialog::Accepted)
        return;
    m_pDataBase = picker.m_pDataBase;
    FillLists();
    // The element channels follow the new database's vertical axis entry:
    // the old indexes name columns of another database.
    m_vecColumnIndex.clear();
    OnSelchangeArray();
}

// Builds one section through the shared creation path. Bad input or a missing target page returns
// with the dialog open, and so does a run that placed nothing. The inputs are remembered and the
// dialog closed only when m_outcome counts a placed section.
void CDlgSectionNull::Create(SectionTarget target)
{
    SectionNullSettings settings;
    if (!CheckInputs() || !ReadInputs(settings))
        return;
    const std::optional<SectionBuildTarget> map = FindSectionBuildTarget(m_targets, target);
    if (!map || !map->page)
        return;

    std::vector<SectionLayerJob> jobs;
    // The page's whole rectangle is passed by value and becomes the new layer's first LayoutRect.
    jobs.push_back(MakeSectionNullJob(settings, *map->page->GetPageRect()));

    m_outcome = RunDialogBuild(*this, *map, m_pDataBase, target, -1, m_runner, m_busyKey, jobs);
    if (m_outcome.placed > 0) {
        SaveSettings();
        accept();
    }
}

// Applies the inputs to the existing layer instead of making a new one. The inputs are not written
// to the dialog's store here, so the remembered values remain those of the last creation.
void CDlgSectionNull::RebuildLayer()
{
    m_rebuildError.clear();
    SectionNullSettings settings;
    if (!CheckInputs() || !ReadInputs(settings))
        return;
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner());
    // A layer that is no longer on a section page has nothing to be rebuilt in, so the dialog just
    // closes.
    if (!page) {
        accept();
        return;
    }

    // The line is read on the worker with the new settings; the layer, the
    // clone the undo record leaves on the page, gets them and is laid out.
    auto run = std::make_shared<NullBuildRun>();
    run->request = NullRequestOf(settings);
    SectionPropertyJob job;
    job.newName = settings.mapName;
    job.read = NullReader(run, settings.lineName);
    // Works on the layer it is handed and not on m_pGroup, because the two can be different
    // objects by then. The static_cast relies on the job being run for a CSectionNull, which
    // m_pGroup is.
    job.write = [settings](zr::model::CBaseGroup& layer) {
        auto& section = static_cast<CSectionNull&>(layer);
        ApplySectionNullSettings(settings, section);
        section.FirstBuild = 0;
    };
    job.rebuild = NullPlacer(run);
    job.layerRect = NullLayoutRect;

    SectionLayerProperty property(m_layerDoc, *page, m_pDataBase, this);
    if (m_runner)
        property.SetRunner(m_runner);
    property.SetBusyKey(m_busyKey);
    // Passed as a local and read back after the run, because the object on the page may have been
    // replaced. m_pGroup must follow it, or a second OK after a failure would work on the wrong
    // object. A null result stays null through the cast.
    zr::model::CBaseGroup* layer = m_pGroup;
    const SectionPropertyResult result = property.Run(layer, job);
    m_pGroup = dynamic_cast<CSectionNull*>(layer);
    switch (result) {
    case SectionPropertyResult::Applied:
    case SectionPropertyResult::Gone:
        accept();
        return;
    // A failure keeps the dialog open with the reason in m_rebuildError; a cancelled run keeps it
    // open with that text empty.
    case SectionPropertyResult::Failed:
        m_rebuildError = property.Why();
        return;
    case SectionPropertyResult::Cancelled:
        return;
    }
}

// The same button serves both modes: it reads "OK" and rebuilds when a layer is being edited,
// otherwise it creates a section in the current map.
void CDlgSectionNull::OnCurrentMap()
{
    if (m_pGroup)
        RebuildLayer();
    else
        Create(SectionTarget::CurrentMap);
}

void CDlgSectionNull::OnNewMap()
{
    // The button is hidden while a layer is edited; the check also makes a direct call do nothing
    // then.
    if (!m_pGroup)
        Create(SectionTarget::NewMap);
}

// ---- CDlgSecSelDatabase ----------------------------------------------------------------

CDlgSecSelDatabase::CDlgSecSelDatabase(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(QStringLiteral("Select Database"));
    auto* grid = new QGridLayout;
    m_databaseList = MakeDropList(this, false, kNullListLength);
    SetControlId(m_databaseList, kDatabaseList);
    m_databaseList->setToolTip(QStringLiteral("The open databases"));
    auto* listLabel = new QLabel(QStringLiteral("Database"), this);
    listLabel->setBuddy(m_databaseList);
    m_databasePath = new QLineEdit(this);
    SetControlId(m_databasePath, kDatabasePath);
    m_databasePath->setReadOnly(true);
    m_databasePath->setMinimumWidth(320);
    m_databasePath->setToolTip(QStringLiteral("Where the chosen database is stored"));
    auto* pathLabel = new QLabel(QStringLiteral("Database Path"), this);
    pathLabel->setBuddy(m_databasePath);
    grid->addWidget(listLabel, 0, 0);
    grid->addWidget(m_databaseList, 0, 1);
    grid->addWidget(pathLabel, 1, 0);
    grid->addWidget(m_databasePath, 1, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    ok->setToolTip(QStringLiteral("Use the chosen database"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    SetControlId(cancel, 2);
    cancel->setAutoDefault(false);
    cancel->setToolTip(QStringLiteral("Keep the database as it was"));
    LayOutFormAndButtons(this, grid, {ok, cancel});

    connect(m_databaseList, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSecSelDatabase::~CDlgSecSelDatabase() = default;

void CDlgSecSelDatabase::OnInitDialog()
{
    m_databaseList->clear();
    int chosen = -1;
    for (ZrDataBase* db : m_openDatabases) {
        if (!db)
            continue;
        // The pointer travels as void* inside the QVariant, and both handlers below read it back
        // as void* before casting to ZrDataBase*. The three places must keep the same type, or
        // value<void*>() gives null.
        m_databaseList->addItem(db->GetDbName(), QVariant::fromValue(static_cast<void*>(db)));
        if (db == m_pDataBase)
            chosen = m_databaseList->count() - 1;
    }
    // Falls back to the first database when the caller's is null or not in the list; with an empty
    // list the index stays -1.
    if (chosen < 0 && m_databaseList->count() > 0)
        chosen = 0;
    m_databaseList->setCurrentIndex(chosen);
    // setCurrentIndex does not send `activated`, so the path is filled in by a direct call.
    OnSelchangeDatabase();
}

void CDlgSecSelDatabase::OnSelchangeDatabase()
{
    const int entry = m_databaseList->currentIndex();
    auto* db = entry >= 0 ? static_cast<ZrDataBase*>(m_databaseList->itemData(entry).value<void*>()) : nullptr;
    if (db)
        m_databasePath->setText(db->GetDbPath());
}

// m_pDataBase changes only here, so after Cancel the caller still finds its own database in it.
// With nothing chosen, OK does nothing and the dialog stays open.
void CDlgSecSelDatabase::OnBnClickedOk()
{
    const int entry = m_databaseList->currentIndex();
    auto* db = entry >= 0 ? static_cast<ZrDataBase*>(m_databaseList->itemData(entry).value<void*>()) : nullptr;
    if (!db)
        return;
    m_pDataBase = db;
    accept();
}

} // namespace zr::section
