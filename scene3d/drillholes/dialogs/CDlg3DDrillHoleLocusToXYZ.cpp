// "Extract 3D Coordinate of Drillhole Trace": its controls, guesses,
// remembered inputs and the run on OK.
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocusToXYZ.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/drillholes/DrillHoleTables.h"
#include "scene3d/drillholes/DrillTraceExtract.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLithology.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QVBoxLayout>

#include <array>

using zr::mapdlg::Tr;
using zr::scene3d::drillholes::DrillHoleTableBoxes;

namespace {

// The list starts empty; OnInitDialog fills it. An editable list also accepts a name that is not
// among its items, which is how an output column can be new.
QComboBox* MakeExtractList(QWidget* owner, const QString& tip, int id, bool editable = false)
{
    auto* list = new QComboBox(owner);
    list->setEditable(editable);
    list->setToolTip(tip);
    list->setMinimumContentsLength(16);
    // The width follows the 16-character minimum instead of the longest item, so a target with
    // very long column names does not stretch the dialog.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CZoralDialogEx::SetControlId(list, id);
    return list;
}

// The label is made the list's buddy so that label and list belong together for keyboard focus.
// The form is already installed on the sample group, so adding the row also moves both widgets
// into that group.
void AddExtractRow(QFormLayout* form, const QString& label, QComboBox* list)
{
    auto* text = new QLabel(label, list->parentWidget());
    text->setBuddy(list);
    form->addRow(text, list);
}


} // namespace

namespace zr::scene3d::drillholes {

QString OverwriteColumnQuestion(const QString& name)
{
    return Tr("Column %1 exists. Overwrite its values?", "列 %1 已存在。是否覆盖其数值？").arg(name);
}

} // namespace zr::scene3d::drillholes

CDlg3DDrillHoleLocusToXYZ::CDlg3DDrillHoleLocusToXYZ(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Extract 3D Coordinate of Drillhole Trace", "提取钻孔轨迹三维坐标"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\Extract3DCoordinateOfDrillholeTrace.htm"));
    // Must exist before the outer layout is filled below, which takes the collar and survey groups
    // from it.
    m_tables = new DrillHoleTableBoxes(this, zr::scene3d::drillholes::ExtractionChannelGuesses(),
                                       Tr("Inclination", "倾角"));

    m_sampleGroup = new QGroupBox(Tr("Extract Coordinate Parameters", "坐标提取参数"), this);
    m_sampleId = MakeExtractList(this, Tr("The column of the samples' hole identifiers", "样品的钻孔编号列"), kSampleId);
    m_sampleFrom = MakeExtractList(this, Tr("The column of the samples' top depths", "样品起始深度列"), kSampleFrom);
    m_sampleTo = MakeExtractList(this, Tr("The column of the samples' bottom depths", "样品终止深度列"), kSampleTo);
    m_location = MakeExtractList(this, Tr("Which depth of each sample is placed", "取样品的哪个深度"), kLocation);
    m_xColumn = MakeExtractList(this, Tr("The column that receives X (a new name makes a new column)",
                                         "写入X的列（新名称将新建列）"),
                                kXColumn, true);
    m_yColumn = MakeExtractList(this, Tr("The column that receives Y (a new name makes a new column)",
                                         "写入Y的列（新名称将新建列）"),
                                kYColumn, true);
    m_zColumn = MakeExtractList(this, Tr("The column that receives Z (a new name makes a new column)",
                                         "写入Z的列（新名称将新建列）"),
                                kZColumn, true);
    auto* form = new QFormLayout(m_sampleGroup);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    AddExtractRow(form, Tr("Hole ID", "钻孔编号"), m_sampleId);
    AddExtractRow(form, Tr("From", "起始深度"), m_sampleFrom);
    AddExtractRow(form, Tr("To", "终止深度"), m_sampleTo);
    AddExtractRow(form, Tr("Coordinate Location", "坐标位置"), m_location);
    AddExtractRow(form, Tr("X Coordinate Column", "X坐标列"), m_xColumn);
    AddExtractRow(form, Tr("Y Coordinate Column", "Y坐标列"), m_yColumn);
    AddExtractRow(form, Tr("Z Coordinate Column", "Z坐标列"), m_zColumn);

    // OnOK calls accept itself on the paths that end the dialog; a failed check only returns
    // false.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Write the samples' 3-D coordinates", "写入样品的三维坐标"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_tables->m_collarGroup);
    outer->addWidget(m_tables->m_surveyGroup);
    outer->addWidget(m_sampleGroup);
    outer->addWidget(buttons);

    // The activated signal comes only from a choice by the user, not from setCurrentIndex.
    // LoadSettings can therefore restore the location without the default names being written over
    // the output columns.
    connect(m_location, &QComboBox::activated, this, [this](int) { OnLocationChanged(); });
}

CDlg3DDrillHoleLocusToXYZ::~CDlg3DDrillHoleLocusToXYZ() = default;

// Fills the dialog in layers: the target's columns, then the guessed sample columns and default
// output names, then the remembered inputs on top. The target, databases and settings file must be
// set before this call.
void CDlg3DDrillHoleLocusToXYZ::OnInitDialog()
{
    m_tables->SetDatabases(m_databases, false);
    for (QComboBox* list : {m_sampleId, m_sampleFrom, m_sampleTo, m_location, m_xColumn, m_yColumn, m_zColumn})
        list->clear();
    // Without a current line the target offers no column: OK then asks for them.
    const QStringList names = zr::scene3d::drillholes::CurrentLineChannelNames(m_target);
    // This return also leaves the location list empty and skips the remembered inputs, so no
    // stored index is applied to an empty list.
    if (names.isEmpty())
        return;
    for (QComboBox* list : {m_sampleId, m_sampleFrom, m_sampleTo, m_xColumn, m_yColumn, m_zColumn}) {
        list->addItems(names);
        // Adding items to an empty combo box selects the first one. Clearing the selection keeps
        // the first column from passing as a choice, and leaves the editable lists without text
        // until names are set.
        list->setCurrentIndex(-1);
    }
    const zr::scene3d::drillholes::DrillIntervalGuess guess =
        zr::scene3d::drillholes::GuessDrillIntervalColumns(names, false);
    // The guess holds positions in names, and the lists were filled from names in the same order,
    // so a position serves directly as a list index.
    m_sampleId->setCurrentIndex(guess.holeId);
    m_sampleFrom->setCurrentIndex(guess.from);
    m_sampleTo->setCurrentIndex(guess.to);
    m_location->addItems({Tr("Start Position", "起始位置"), Tr("Central Location", "中心位置"),
                          Tr("Cut-off Position", "终止位置")});
    // Index 1 is the central location. Setting it in code does not fire activated, hence the
    // explicit OnLocationChanged below, which gives X_Mid, Y_Mid and Z_Mid.
    m_location->setCurrentIndex(1);
    OnLocationChanged();
    OnCollarDatabaseChanged();
    OnSurveyDatabaseChanged();
    // Kept last so that remembered inputs replace the guesses and default names instead of being
    // replaced by them.
    LoadSettings();
}

void CDlg3DDrillHoleLocusToXYZ::OnCollarDatabaseChanged() { m_tables->OnCollarDatabaseChanged(); }

void CDlg3DDrillHoleLocusToXYZ::OnSurveyDatabaseChanged() { m_tables->OnSurveyDatabaseChanged(); }

// Renames all three output columns to match the chosen depth, replacing whatever was typed there.
// For example, index 2 gives X_Bottom, Y_Bottom and Z_Bottom.
void CDlg3DDrillHoleLocusToXYZ::OnLocationChanged()
{
    // The order must match the items OnInitDialog adds to the location list: start, central,
    // cut-off.
    static const std::array<const char*, 3> kSuffixes = {"_Top", "_Mid", "_Bottom"};
    const int location = m_location->currentIndex();
    // An empty location list has index -1; the names then stay as they are.
    if (location < 0 || location >= int(kSuffixes.size()))
        return;
    const QString suffix = QString::fromLatin1(kSuffixes[size_t(location)]);
    m_xColumn->setEditText(QStringLiteral("X") + suffix);
    m_yColumn->setEditText(QStringLiteral("Y") + suffix);
    m_zColumn->setEditText(QStringLiteral("Z") + suffix);
}

// The sample columns and the location come back as list positions, the output columns as text,
// because an output name need not be among the list's items.
void CDlg3DDrillHoleLocusToXYZ::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    m_tables->LoadSettings(settings);
    settings.ApplyIndex(m_sampleId, QStringLiteral("XYZID"));
    settings.ApplyIndex(m_sampleFrom, QStringLiteral("XYZFrom"));
    settings.ApplyIndex(m_sampleTo, QStringLiteral("XYZTo"));
    settings.ApplyIndex(m_location, QStringLiteral("XYZLocal"));
    const auto text = [&settings](QComboBox* list, const char* key) {
        const QString value = zr::scene3d::drillholes::DrillSettingText(settings, QString::fromLatin1(key));
        // A missing or empty entry keeps the default name set by OnLocationChanged.
        if (!value.isEmpty())
            list->setEditText(value);
    };
    text(m_xColumn, "X");
    text(m_yColumn, "Y");
    text(m_zColumn, "Z");
}

// Called only after a committed extraction, so cancelled or failed runs do not change the
// remembered inputs. Keys and forms must stay in step with LoadSettings.
void CDlg3DDrillHoleLocusToXYZ::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    m_tables->SaveSettings(settings);
    settings.SetText(QStringLiteral("XYZID"), QString::number(m_sampleId->currentIndex()));
    settings.SetText(QStringLiteral("XYZFrom"), QString::number(m_sampleFrom->currentIndex()));
    settings.SetText(QStringLiteral("XYZTo"), QString::number(m_sampleTo->currentIndex()));
    settings.SetText(QStringLiteral("XYZLocal"), QString::number(m_location->currentIndex()));
    settings.SetText(QStringLiteral("X"), m_xColumn->currentText());
    settings.SetText(QStringLiteral("Y"), m_yColumn->currentText());
    settings.SetText(QStringLiteral("Z"), m_zColumn->currentText());
    settings.Write();
}

// Returns false as soon as one column is protected or the user declines. It needs a non-null
// target and runs before OnOK opens its run, so a refusal leaves nothing to undo.
bool CDlg3DDrillHoleLocusToXYZ::ConfirmOutputColumns()
{
    for (QComboBox* list : {m_xColumn, m_yColumn, m_zColumn}) {
        const QString name = list->currentText().trimmed();
        // The column the tool frame's OutputColumn will write into.
        const int existing = m_target->GetChannelIndex(name);
        // No column has this name yet, so there are no values to overwrite and nothing to ask.
        if (existing < 0)
            continue;
        // Tested before the question, so the user is not asked about overwriting a column that is
        // refused anyway.
        if (zrtool::RefuseProtectedColumns(*m_target, {existing}, this))
            return false;
        if (zr::ZrMessageBox::Show(zr::scene3d::drillholes::OverwriteColumnQuestion(name), CMainFrame::AppTitle(),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this)
            != QMessageBox::Yes)
            return false;
    }
    return true;
}

// Returns true when the dialog has closed, which includes a cancelled extraction; false leaves it
// open for another try. The order matters: checks, traces and questions come first, and the target
// is changed only inside the run.
bool CDlg3DDrillHoleLocusToXYZ::OnOK()
{
    using namespace zr::scene3d::drillholes;
    if (!m_target)
        return false;
    // The dialog can stay open after a failed OK, so the checks are registered afresh each time
    // rather than added to the previous ones.
    ClearCheckSet();
    m_tables->RegisterChecks(*this);
    for (QComboBox* list : {m_sampleId, m_sampleFrom, m_sampleTo, m_location, m_xColumn, m_yColumn, m_zColumn})
        AddCheckComboBox(list, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;

    // The traces first: a table that cannot give them changes nothing.
    const DrillHoleChannels channels = m_tables->Channels();
    std::vector<DrillHoleTrace> traces;
    QStringList withoutSurvey;
    const DrillTableResult read =
        ComputeDrillHoleTraces(m_tables->CollarDatabase(), m_tables->SurveyDatabase(), channels, traces, &withoutSurvey);
    if (!read) {
        zr::ZrMessageBox::Warning(read.message, CMainFrame::AppTitle(), this);
        return false;
    }
    // Holes without survey are only reported; the extraction goes on.
    if (!withoutSurvey.isEmpty())
        zr::ZrMessageBox::Show(NoSurveyMessage(withoutSurvey), CMainFrame::AppTitle(), QMessageBox::Ok,
                               QMessageBox::Information, this);

    if (!ConfirmOutputColumns())
        return false;

    DrillTraceExtractInput input;
    input.sampleID = m_sampleId->currentIndex();
    input.sampleFrom = m_sampleFrom->currentIndex();
    input.sampleTo = m_sampleTo->currentIndex();
    // The cast relies on the enumeration having the same order as the location list. The checks
    // above have already refused an empty choice, so the index is not -1.
    input.location = static_cast<DrillSampleLocation>(m_location->currentIndex());

    // One run: whatever happens below, the target is either complete or as
    // it was (the user's earlier unsaved edits included).
    zrtool::ZrToolRun run(*m_target, m_busyKey);
    // The pointers let one loop store each column's index in its own field of input, pairing
    // outputs[i] with names[i].
    int* outputs[3] = {&input.xChannel, &input.yChannel, &input.zChannel};
    const QComboBox* names[3] = {m_xColumn, m_yColumn, m_zColumn};
    for (int i = 0; i < 3; ++i) {
        *outputs[i] = zrtool::OutputColumn(*m_target, names[i]->currentText());
        if (*outputs[i] < 0) {
            // Cancelling also takes back columns made earlier in the loop: if X and Y were created
            // and Z fails, neither remains.
            run.Cancel();
            zrtool::ToolMessage(Tr("Column %1 could not be created.", "无法创建列 %1。")
                                    .arg(names[i]->currentText().trimmed()),
                                this);
            return false;
        }
    }

    // The dialog can be driven without being shown, so it is hidden, and later shown again, only
    // if it was visible.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    // The run shows the global progress and answers its Cancel.
    const DrillTraceExtractResult result = ExtractDrillTraceCoordinates(m_target, traces, input);
    switch (result.status) {
    case DrillExtractStatus::Done:
        // Commit comes before saving and closing, so the inputs are remembered only once the
        // coordinates are kept.
        run.Commit();
        SaveSettings();
        accept();
        return true;
    case DrillExtractStatus::Cancelled:
        // The user stopped it: the target is as it was, and the dialog closes.
        run.Cancel();
        accept();
        return true;
    case DrillExtractStatus::Failed:
        break;
    }
    // The target is restored before the dialog returns and the warning waits for the user.
    run.Cancel();
    if (wasVisible)
        show();
    zr::ZrMessageBox::Warning(result.message, CMainFrame::AppTitle(), this);
    return false;
}

namespace zr::scene3d::drillholes {

// Returns true when the dialog was accepted, which covers a cancelled extraction as well as a
// finished one. Without a frame no databases are offered, and the settings inputs are looked up
// from the parent instead.
bool RunDrillTraceExtractDialog(QWidget* parent, ZrDataBase& target, CMainFrame* frame, const void* busyKey)
{
    CDlg3DDrillHoleLocusToXYZ dialog(parent);
    dialog.SetTarget(&target);
    dialog.SetBusyKey(busyKey);
    if (frame) {
        std::vector<ZrDataBase*> databases;
        frame->GetOpenDatabases(databases);
        dialog.SetOpenDatabases(databases);
    }
    const Frame3DInputs inputs = MainFrame3DInputs(frame ? static_cast<QWidget*>(frame) : parent);
    // Without a project folder the dialog gets no settings file.
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    // Has to follow all the setters, since it reads the target, the databases and the remembered
    // inputs.
    dialog.OnInitDialog();
    // Opened, not executed: it hides while it works.
    return zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted;
}

} // namespace zr::scene3d::drillholes
