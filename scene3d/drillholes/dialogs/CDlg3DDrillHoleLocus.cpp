// "3D Drillhole Traces": its controls, the remembered inputs, the checks and
// the build of the drill-hole layers on OK.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocus.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/drillholes/C3DDrillHoleAssay.h"
#include "scene3d/drillholes/C3DDrillHoleLithology.h"
#include "scene3d/drillholes/C3DDrillHoleLocus.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHHeadParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLocusParam.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"
#include "scene3d/drillholes/dialogs/DrillIntervalCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::drillholes::C3DDrillHoleAssay;
using zr::scene3d::drillholes::C3DDrillHoleLithology;
using zr::scene3d::drillholes::C3DDrillHoleLocus;
using zr::scene3d::drillholes::DHLocusParam;
using zr::scene3d::drillholes::DrawingChannelGuesses;
using zr::scene3d::drillholes::DrillDatabaseFileName;
using zr::scene3d::drillholes::DrillHoleChannels;
using zr::scene3d::drillholes::DrillHoleTableBoxes;
using zr::scene3d::drillholes::DrillSettingText;
using zr::scene3d::drillholes::kDHGeoAssaySection;
using zr::scene3d::drillholes::kDHGeoLithySection;
using zr::scene3d::drillholes::kDHLocusParamSection;
using zr::scene3d::drillholes::kDHLocusSection;
using zr::scene3d::drillholes::NoSurveyMessage;

namespace {

// Collects the inputs for drawing drill holes, builds a trace layer with optional lithology and
// assay layers, and puts them in the scene. OnInitDialog fills the controls and three parameter
// blocks from the edited layer or the remembered settings, and the sub-dialogs then change those
// blocks. OnOK checks everything and takes one of two ways: an edited layer is rebuilt in place
// with its old inputs kept for a failure, while a new drawing is built apart and placed once every
// layer succeeded. The interval layers copy the traces, so the traces are always built first.
// Settings are saved only after a successful build.
QString WithoutExtension(const QString& databaseName)
{
    // Cuts the last four characters whatever they are: "Holes.zdb" gives "Holes", and a name of
    // four characters or fewer gives an empty text. The lower bound of 0 matters because
    // QString::left returns the whole text for a negative length.
    return databaseName.left(std::max<qsizetype>(0, databaseName.size() - 4));
}

// A channel index is usable in a table of `count` columns.
bool HasChannel(int channel, int count) { return channel >= 0 && channel < count; }

void ShowDrillMessage(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, parent);
}

QPushButton* MakeDrillButton(QWidget* owner, const QString& text, const QString& tip, int id)
{
    auto* button = new QPushButton(text, owner);
    button->setToolTip(tip);
    // Keeps Enter from pressing a focused side button, which Qt would otherwise treat as
    // auto-default.
    button->setAutoDefault(false);
    CZoralDialogEx::SetControlId(button, id);
    return button;
}

// The trace layer's inputs, copied from one layer to another.
void CopyTraceInputs(const C3DDrillHoleLocus& from, C3DDrillHoleLocus& to)
{
    // The built traces and the layer's name are left out, so the same copy serves to save and
    // restore inputs around a build and to hand them to a layer already in the scene.
    to.DrillHoleDB = from.DrillHoleDB;
    to.SurveyDB = from.SurveyDB;
    to.SetChannels(from.Channels());
    to.DHLocus_Param = from.DHLocus_Param;
}

// Puts a built layer in the scene under its name: a layer of the name and
// kind takes the new contents in place (keeping its place, visibility and
// opacity); one of another kind gives way to it.
template <typename Layer, typename Adopt>
Layer* PlaceDrillLayer(zr::scene3d::Zr3DBase& scene, std::unique_ptr<Layer> built, Adopt adopt)
{
    zr::scene3d::C3DLayer* existing = scene.FindLayer(built->GetName());
    // Both the type tag and the C++ type have to agree before contents are moved across; if either
    // differs, the old layer is removed below.
    if (existing && existing->LayerType == built->LayerType)
        if (auto* same = dynamic_cast<Layer*>(existing)) {
            // The scene keeps its own layer object, so pointers to it stay valid; the emptied
            // `built` is destroyed on return.
            adopt(*same, *built);
            return same;
        }
    // Removed before the new layer is added, so that the scene does not hold two layers of one
    // name.
    if (existing)
        scene.RemoveLayer(existing);
    // The pointer is taken before the move, which leaves `built` null.
    Layer* placed = built.get();
    scene.AddLayer(std::move(built));
    return placed;
}

} // namespace

namespace zr::scene3d::drillholes {

// The suffixes differ, so layers drawn from one database do not replace each other: "Holes.zdb"
// gives "Holes_Drillhole Trace", "Holes_Drillhole Lithology" and "Holes_Assay".
QString DrillTraceLayerName(const QString& databaseName)
{
    return WithoutExtension(databaseName) + QStringLiteral("_Drillhole Trace");
}

QString DrillLithologyLayerName(const QString& databaseName)
{
    return WithoutExtension(databaseName) + QStringLiteral("_Drillhole Lithology");
}

QString DrillAssayLayerName(const QString& databaseName)
{
    return WithoutExtension(databaseName) + QStringLiteral("_Assay");
}

QString DrillElevationText(double value) { return zr::FormatTrimmed(value, 6); }

} // namespace zr::scene3d::drillholes

// Only creates, lays out and connects the controls; the databases, the layer and the remembered
// values are applied in OnInitDialog.
CDlg3DDrillHoleLocus::CDlg3DDrillHoleLocus(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Drillhole Traces", "三维钻孔轨迹"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DDrillhole.htm"));
    // Has to exist before the layout below, which takes its collar and survey groups.
    m_tables = new DrillHoleTableBoxes(this, DrawingChannelGuesses(), Tr("Dip", "倾角"));

    m_lithologyCheck = new QCheckBox(this);
    m_lithologyCheck->setToolTip(Tr("Draw the lithology intervals as patterned tubes", "将岩性区间绘制为花纹管"));
    SetControlId(m_lithologyCheck, kLithologyCheck);
    m_lithologyDrawing = MakeDrillButton(this, Tr("Lithology Drawing", "岩性绘制"),
                                         Tr("Choose the lithology table, its columns and the style of each code",
                                            "选择岩性表、其列及各岩性代码的样式"),
                                         kLithologyDrawing);
    m_assayCheck = new QCheckBox(this);
    m_assayCheck->setToolTip(Tr("Draw the assay intervals as tubes sized by their grades", "按品位大小绘制化验区间管"));
    SetControlId(m_assayCheck, kAssayCheck);
    m_assayDrawing = MakeDrillButton(this, Tr("Assay Data Drawing", "化验数据绘制"),
                                     Tr("Choose the assay table, its columns and the elements to draw",
                                        "选择化验表、其列及要绘制的元素"),
                                     kAssayDrawing);
    m_collarSettings = MakeDrillButton(this, Tr("Collar Settings", "孔口设置"),
                                       Tr("The collar symbol and the hole labels", "孔口符号和钻孔标注"), kCollarSettings);
    m_traceParameters = MakeDrillButton(this, Tr("Traces Parameters", "轨迹参数"),
                                        Tr("The trace line and the depth labels", "轨迹线和深度标注"), kTraceParameters);

    auto* tables = new QHBoxLayout;
    tables->addWidget(m_tables->m_collarGroup);
    tables->addWidget(m_tables->m_surveyGroup);
    auto* drawing = new QGridLayout;
    drawing->addWidget(m_lithologyCheck, 0, 0);
    drawing->addWidget(m_lithologyDrawing, 0, 1);
    drawing->addWidget(m_assayCheck, 0, 2);
    drawing->addWidget(m_assayDrawing, 0, 3);
    drawing->addWidget(m_collarSettings, 0, 4);
    drawing->addWidget(m_traceParameters, 0, 5);
    drawing->setColumnStretch(6, 1);
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Draw the drill holes", "绘制钻孔"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(tables);
    outer->addLayout(drawing);
    outer->addWidget(buttons);

    // clicked fires only on a user's click, not on setChecked, so OnInitDialog calls both check
    // handlers itself after setting the ticks.
    connect(m_lithologyCheck, &QCheckBox::clicked, this, [this] { OnLithologyCheck(); });
    connect(m_assayCheck, &QCheckBox::clicked, this, [this] { OnAssayCheck(); });
    connect(m_lithologyDrawing, &QPushButton::clicked, this, [this] { OnLithologyDrawing(); });
    connect(m_assayDrawing, &QPushButton::clicked, this, [this] { OnAssayDrawing(); });
    connect(m_collarSettings, &QPushButton::clicked, this, [this] { OnCollarSettings(); });
    connect(m_traceParameters, &QPushButton::clicked, this, [this] { OnTraceParameters(); });
}

CDlg3DDrillHoleLocus::~CDlg3DDrillHoleLocus() = default;

// Starts from empty blocks and no result, so nothing from an earlier run of the same dialog object
// carries over. A given layer then supplies the values; otherwise the settings do.
void CDlg3DDrillHoleLocus::OnInitDialog()
{
    m_resultTraces = nullptr;
    DHLocus_Param = DHLocusParam{};
    DHGeoLithyParam = zr::scene3d::drillholes::DHGeoLithyParam{};
    DHGeoAssayParam = zr::scene3d::drillholes::DHGeoAssayParam{};
    // The databases have to be listed before one can be selected by its file name below.
    m_tables->SetDatabases(m_databases);
    m_lithologyCheck->setChecked(false);
    m_assayCheck->setChecked(false);
    if (m_layer) {
        DrillHoleTableBoxes& t = *m_tables;
        // The database goes before its columns, because the column lists take their entries from
        // it; the survey table below follows the same order.
        t.SelectCollarDatabase(DrillDatabaseFileName(m_layer->DrillHoleDB));
        DrillHoleTableBoxes::SelectChannel(t.m_collarId, m_layer->DrillHoleID);
        DrillHoleTableBoxes::SelectChannel(t.m_collarX, m_layer->DrillHoleX);
        DrillHoleTableBoxes::SelectChannel(t.m_collarY, m_layer->DrillHoleY);
        // -1 means that no column holds the elevation and one typed value serves for the holes, so
        // the number is shown as text instead of a column being selected.
        if (m_layer->DrillHoleZ == -1) {
            // Deselecting comes first, since on an editable combo box setCurrentIndex(-1) also
            // clears the text and would wipe the value.
            t.m_elevation->setCurrentIndex(-1);
            t.m_elevation->setEditText(zr::scene3d::drillholes::DrillElevationText(m_layer->DrillHoleZValue));
        } else {
            DrillHoleTableBoxes::SelectChannel(t.m_elevation, m_layer->DrillHoleZ);
        }
        DrillHoleTableBoxes::SelectChannel(t.m_totalDepth, m_layer->DrillHoleDepth);
        t.SelectSurveyDatabase(DrillDatabaseFileName(m_layer->SurveyDB));
        DrillHoleTableBoxes::SelectChannel(t.m_surveyId, m_layer->SurveyID);
        DrillHoleTableBoxes::SelectChannel(t.m_surveyTo, m_layer->SurveyExtend);
        DrillHoleTableBoxes::SelectChannel(t.m_azimuth, m_layer->SurveyAzimuth);
        DrillHoleTableBoxes::SelectChannel(t.m_dip, m_layer->SurveyDip);
        // A copy, so the two style dialogs do not touch the layer before OK.
        DHLocus_Param = m_layer->DHLocus_Param;
        // The interval layers are edited through their own Properties.
        for (QWidget* w : std::initializer_list<QWidget*>{m_lithologyCheck, m_lithologyDrawing, m_assayCheck,
                                                          m_assayDrawing})
            w->hide();
    } else {
        // Only a new drawing starts from the remembered inputs; for an edited layer they would
        // overwrite the layer's own.
        LoadSettings();
    }
    // Brings the two drawing buttons in line with the ticks set above.
    OnLithologyCheck();
    OnAssayCheck();
}

void CDlg3DDrillHoleLocus::OnCollarDatabaseChanged() { m_tables->OnCollarDatabaseChanged(); }

void CDlg3DDrillHoleLocus::OnSurveyDatabaseChanged() { m_tables->OnSurveyDatabaseChanged(); }

void CDlg3DDrillHoleLocus::OnLithologyCheck() { m_lithologyDrawing->setEnabled(m_lithologyCheck->isChecked()); }

void CDlg3DDrillHoleLocus::OnAssayCheck() { m_assayDrawing->setEnabled(m_assayCheck->isChecked()); }

// The sub-dialog works on its own values and writes them back only when accepted, so a Cancel
// leaves DHLocus_Param alone. An edited layer sees the change only on this dialog's OK.
void CDlg3DDrillHoleLocus::OnCollarSettings()
{
    CDlg3DDHHeadParam dialog(this);
    dialog.TakeFrom(DHLocus_Param);
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) == QDialog::Accepted)
        dialog.PutInto(DHLocus_Param);
}

// Shares DHLocus_Param with the collar settings, so it has to be read afresh at each opening to
// include what the other dialog has put there.
void CDlg3DDrillHoleLocus::OnTraceParameters()
{
    CDlg3DDHLocusParam dialog(this);
    dialog.TakeFrom(DHLocus_Param);
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) == QDialog::Accepted)
        dialog.PutInto(DHLocus_Param);
}

void CDlg3DDrillHoleLocus::OnLithologyDrawing() { zr::scene3d::drillholes::RunLithologyColumnsDialog(this, DHGeoLithyParam, m_databases); }

void CDlg3DDrillHoleLocus::OnAssayDrawing() { zr::scene3d::drillholes::RunAssayColumnsDialog(this, DHGeoAssayParam, m_databases); }

// Tells whether the lithology block can be built from. BuildNewDrawing relies on it, using the
// block's database without a further test.
bool CDlg3DDrillHoleLocus::CheckLithologyParams()
{
    const zr::scene3d::drillholes::DHGeoLithyParam& p = DHGeoLithyParam;
    if (!p.database) {
        ShowDrillMessage(Tr("The lithology parameters are not set!", "岩性参数未设置！"), this);
        // Takes the user straight to the missing input but still returns false, so OK has to be
        // pressed again once it is set.
        OnLithologyDrawing();
        return false;
    }
    // The columns are tested against the table as it is now, since stored indices may date from
    // when it had more. With 5 columns 0 to 4 pass, and 5 or -1 fails.
    const int count = p.database->GetChannelCount();
    const struct {
        int channel;
        const char* english;
        const char* chinese;
    } checks[] = {
        {p.LithyID, "The core lithology parameters: hole ID does not exist!", "岩性参数：钻孔编号列不存在！"},
        {p.LithyFrom, "The core lithology parameters: from point does not exist!", "岩性参数：起始深度列不存在！"},
        {p.LithyTo, "The core lithology parameters: to point does not exist!", "岩性参数：终止深度列不存在！"},
        {p.LithyGeoID, "The core lithology parameters: geology ID does not exist!", "岩性参数：岩性代码列不存在！"},
    };
    // Stops at the first missing column, so the user gets one message at a time.
    for (const auto& c : checks)
        if (!HasChannel(c.channel, count)) {
            ShowDrillMessage(Tr(c.english, c.chinese), this);
            return false;
        }
    return true;
}

// Works as CheckLithologyParams does, for the assay block and its hole, from and to columns.
bool CDlg3DDrillHoleLocus::CheckAssayParams()
{
    const zr::scene3d::drillholes::DHGeoAssayParam& p = DHGeoAssayParam;
    if (!p.database) {
        ShowDrillMessage(Tr("Assay data is not set!", "化验数据未设置！"), this);
        OnAssayDrawing();
        return false;
    }
    // As with the lithology, remembered column indices have to fit the table's present size.
    const int count = p.database->GetChannelCount();
    const struct {
        int channel;
        const char* english;
        const char* chinese;
    } checks[] = {
        {p.AssayID, "The assay data parameters: hole ID does not exist!", "化验数据参数：钻孔编号列不存在！"},
        {p.AssayFrom, "The assay data parameters: from point does not exist!", "化验数据参数：起始深度列不存在！"},
        {p.AssayTo, "The assay data parameters: to point does not exist!", "化验数据参数：终止深度列不存在！"},
    };
    for (const auto& c : checks)
        if (!HasChannel(c.channel, count)) {
            ShowDrillMessage(Tr(c.english, c.chinese), this);
            return false;
        }
    return true;
}

// A false return keeps the dialog open with its inputs. The cheap checks come before the build,
// and the settings are written only after it, so a failed drawing is not remembered.
bool CDlg3DDrillHoleLocus::OnOK()
{
    if (!m_scene)
        return false;
    ClearCheckSet();
    m_tables->RegisterChecks(*this);
    if (!CheckControlSet())
        return false;
    // In edit mode both boxes are unticked and hidden, so the interval checks are passed over
    // there.
    if (m_lithologyCheck->isChecked() && !CheckLithologyParams())
        return false;
    if (m_assayCheck->isChecked() && !CheckAssayParams())
        return false;
    // Read once after the checks, so both ways below work from the same set of columns.
    const DrillHoleChannels channels = m_tables->Channels();
    const bool done = m_layer ? ApplyToEditedLayer(channels) : BuildNewDrawing(channels);
    if (!done)
        return false;
    SaveSettings();
    accept();
    return true;
}

// Changes the live layer directly instead of building a second one, which is why its inputs are
// saved first.
bool CDlg3DDrillHoleLocus::ApplyToEditedLayer(const DrillHoleChannels& channels)
{
    ZrDataBase* collar = m_tables->CollarDatabase();
    ZrDataBase* survey = m_tables->SurveyDatabase();
    // The layer keeps its inputs until the new traces are there: a table
    // that cannot give them leaves the layer as it was.
    C3DDrillHoleLocus saved;
    CopyTraceInputs(*m_layer, saved);
    m_layer->DrillHoleDB = collar ? collar->GetDbPath() : QString();
    m_layer->SurveyDB = survey ? survey->GetDbPath() : QString();
    m_layer->SetChannels(channels);
    m_layer->DHLocus_Param = DHLocus_Param;
    QStringList withoutSurvey;
    bool built = false;
    {
        // The inner block ends the context scope before any message box below opens its own event
        // loop.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        built = m_layer->CreateTraces(collar, survey, &withoutSurvey);
    }
    if (!built) {
        // Only the inputs need putting back here, so that they describe the traces the layer still
        // shows.
        CopyTraceInputs(saved, *m_layer);
        zr::ZrMessageBox::Warning(m_layer->LastError(), CMainFrame::AppTitle(), this);
        return false;
    }
    // Holes without survey data are reported but do not make the build fail.
    if (!withoutSurvey.isEmpty())
        ShowDrillMessage(NoSurveyMessage(withoutSurvey), this);
    // Run3DDrillHoleDialog counts an accepted dialog as a success only when this is set.
    m_resultTraces = m_layer;
    return true;
}

// Runs in three stages: names and questions, building, then placing in the scene. A return before
// the last stage leaves the scene as it was.
bool CDlg3DDrillHoleLocus::BuildNewDrawing(const DrillHoleChannels& channels)
{
    ZrDataBase* collar = m_tables->CollarDatabase();
    ZrDataBase* survey = m_tables->SurveyDatabase();
    if (!collar)
        return false;
    const bool lithology = m_lithologyCheck->isChecked();
    const bool assay = m_assayCheck->isChecked();

    // Names and questions first: No changes nothing.
    const QString traceName = zr::scene3d::drillholes::DrillTraceLayerName(collar->GetDbName());
    // The database pointer is known to be set because OnOK lets a ticked box through only after
    // CheckLithologyParams; the assay name below relies on CheckAssayParams in the same way.
    const QString lithologyName = lithology ? zr::scene3d::drillholes::DrillLithologyLayerName(DHGeoLithyParam.database->GetDbName()) : QString();
    const QString assayName = assay ? zr::scene3d::drillholes::DrillAssayLayerName(DHGeoAssayParam.database->GetDbName()) : QString();
    // An unticked kind has an empty name and is passed over: no question is asked and a layer of
    // that kind already in the scene stays. With all three names taken, the user is asked up to
    // three times.
    for (const QString& name : {traceName, lithologyName, assayName})
        if (!name.isEmpty() && m_scene->FindLayer(name) && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;

    // Every layer is built apart from the scene; the scene changes only when
    // all of them built.
    zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
    // Declared after the context scope, so an early return destroys the unfinished layers first,
    // while that scope is still in force.
    auto traces = std::make_unique<C3DDrillHoleLocus>();
    traces->SetName(traceName);
    traces->DrillHoleDB = collar->GetDbPath();
    // The survey table is optional here, unlike the collar table; without one the path is empty
    // and CreateTraces gets a null.
    traces->SurveyDB = survey ? survey->GetDbPath() : QString();
    traces->SetChannels(channels);
    traces->DHLocus_Param = DHLocus_Param;
    QStringList withoutSurvey;
    if (!traces->CreateTraces(collar, survey, &withoutSurvey)) {
        zr::ZrMessageBox::Warning(traces->LastError(), CMainFrame::AppTitle(), this);
        return false;
    }
    if (!withoutSurvey.isEmpty())
        ShowDrillMessage(NoSurveyMessage(withoutSurvey), this);

    std::unique_ptr<C3DDrillHoleLithology> lithologyLayer;
    if (lithology) {
        const zr::scene3d::drillholes::DHGeoLithyParam& p = DHGeoLithyParam;
        lithologyLayer = std::make_unique<C3DDrillHoleLithology>();
        lithologyLayer->SetName(lithologyName);
        lithologyLayer->LithyDB = p.LithyDB;
        lithologyLayer->LithyID = p.LithyID;
        lithologyLayer->LithyFrom = p.LithyFrom;
        lithologyLayer->LithyTo = p.LithyTo;
        lithologyLayer->LithyDiameter = p.LithyDiameter;
        lithologyLayer->LithyGeoID = p.LithyGeoID;
        lithologyLayer->Patterns = p.Patterns;
        // Copied and not moved, because the assay layer needs the same traces and the trace layer
        // itself still has to go into the scene.
        lithologyLayer->Traces = traces->Traces;
        if (!lithologyLayer->CreateIntervals(p.database)) {
            zr::ZrMessageBox::Warning(lithologyLayer->LastError(), CMainFrame::AppTitle(), this);
            // The trace layer built above is dropped with this return, since nothing has been
            // handed to the scene yet.
            return false;
        }
    }
    std::unique_ptr<C3DDrillHoleAssay> assayLayer;
    if (assay) {
        const zr::scene3d::drillholes::DHGeoAssayParam& p = DHGeoAssayParam;
        assayLayer = std::make_unique<C3DDrillHoleAssay>();
        assayLayer->SetName(assayName);
        assayLayer->AssayDB = p.AssayDB;
        assayLayer->AssayID = p.AssayID;
        assayLayer->AssayFrom = p.AssayFrom;
        assayLayer->AssayTo = p.AssayTo;
        assayLayer->AssayMinDiameter = p.AssayMinDiameter;
        assayLayer->AssayMaxDiameter = p.AssayMaxDiameter;
        assayLayer->AssayIsLog = p.AssayIsLog;
        assayLayer->Elements = p.Elements;
        // Taken from the trace layer while `traces` still owns it; after the placing below the
        // pointer is empty.
        assayLayer->Traces = traces->Traces;
        if (!assayLayer->CreateIntervals(p.database)) {
            zr::ZrMessageBox::Warning(assayLayer->LastError(), CMainFrame::AppTitle(), this);
            return false;
        }
    }

    // Placing starts only here, after the last step that can fail. The result is the layer now in
    // the scene, which is the older object when one of the same name and kind was refilled.
    m_resultTraces = PlaceDrillLayer(*m_scene, std::move(traces), [](C3DDrillHoleLocus& into, C3DDrillHoleLocus& built) {
        // AdoptTraces is given only the traces, so the inputs are copied separately; otherwise a
        // refilled layer would show the new holes but keep the old databases and columns.
        CopyTraceInputs(built, into);
        into.AdoptTraces(std::move(built.Traces));
    });
    if (lithologyLayer)
        PlaceDrillLayer(*m_scene, std::move(lithologyLayer),
                        [](C3DDrillHoleLithology& into, C3DDrillHoleLithology& built) {
                            into.ReplaceContents(std::move(built));
                        });
    if (assayLayer)
        PlaceDrillLayer(*m_scene, std::move(assayLayer), [](C3DDrillHoleAssay& into, C3DDrillHoleAssay& built) {
            into.ReplaceContents(std::move(built));
        });
    return true;
}

// Reads four sections: the tables with the two ticks, the trace style, and the lithology and assay
// blocks. OnInitDialog has reset the blocks and listed the databases before this runs.
void CDlg3DDrillHoleLocus::LoadSettings()
{
    {
        const zr::mapdlg::MapDialogSettings s = Settings(kDHLocusSection);
        m_tables->LoadSettings(s);
        // A missing entry leaves the box unticked as OnInitDialog set it; a stored "0" clears it
        // and any other number ticks it.
        if (const QString tick = DrillSettingText(s, QStringLiteral("GeoDoc")); !tick.isEmpty())
            m_lithologyCheck->setChecked(zr::Atoi(tick) != 0);
        if (const QString tick = DrillSettingText(s, QStringLiteral("GeoAssay")); !tick.isEmpty())
            m_assayCheck->setChecked(zr::Atoi(tick) != 0);
    }
    zr::scene3d::drillholes::LoadLocusParamSettings(Settings(kDHLocusParamSection), DHLocus_Param);
    // The tick and the block are remembered apart, so a ticked box may come with a block that has
    // no open database; CheckLithologyParams catches that on OK.
    zr::scene3d::drillholes::LoadLithySettings(Settings(kDHGeoLithySection), DHGeoLithyParam, m_databases);
    zr::scene3d::drillholes::LoadAssaySettings(Settings(kDHGeoAssaySection), DHGeoAssayParam, m_databases);
}

// Runs after the drawing has succeeded, so sections that cannot be opened only mean that nothing
// is remembered.
void CDlg3DDrillHoleLocus::SaveSettings()
{
    zr::mapdlg::MapDialogSettings locus = Settings(kDHLocusSection);
    if (!locus.IsOpen())
        return;
    m_tables->SaveSettings(locus);
    locus.SetText(QStringLiteral("GeoDoc"), m_lithologyCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    locus.SetText(QStringLiteral("GeoAssay"), m_assayCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    locus.Write();
    zr::mapdlg::MapDialogSettings style = Settings(kDHLocusParamSection);
    zr::scene3d::drillholes::SaveLocusParamSettings(style, DHLocus_Param);
    style.Write();
    // An unticked kind leaves its section alone, so the columns and patterns used last time are
    // there again when the box is next ticked.
    if (m_lithologyCheck->isChecked()) {
        zr::mapdlg::MapDialogSettings lithy = Settings(kDHGeoLithySection);
        zr::scene3d::drillholes::SaveLithySettings(lithy, DHGeoLithyParam);
        lithy.Write();
    }
    if (m_assayCheck->isChecked()) {
        zr::mapdlg::MapDialogSettings assay = Settings(kDHGeoAssaySection);
        zr::scene3d::drillholes::SaveAssaySettings(assay, DHGeoAssayParam);
        assay.Write();
    }
}

namespace zr::scene3d::drillholes {

// A null `edit` asks for a new drawing, otherwise that layer is edited. True means that the dialog
// was accepted and a trace layer came out of it.
bool Run3DDrillHoleDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleLocus* edit)
{
    CDlg3DDrillHoleLocus dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    // Without a main frame the dialog still opens, but no open databases are handed to it.
    if (CMainFrame* frame = Overlay3DMainFrame(parent)) {
        std::vector<ZrDataBase*> databases;
        frame->GetOpenDatabases(databases);
        dialog.SetOpenDatabases(databases);
    }
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    // With no project folder the settings file is not set, so the dialog has no project settings
    // to work with.
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    // Comes after all the setters, because it reads the layer, the databases and the settings file
    // to fill the controls.
    dialog.OnInitDialog();
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultTraces() != nullptr;
}

} // namespace zr::scene3d::drillholes
