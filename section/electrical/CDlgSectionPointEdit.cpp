// "Single Point Array Section Curve Editing": stepping through the
// soundings, the chart's configuration and cache, the write-back and the
// build of the chart layer.
#include "section/electrical/CDlgSectionPointEdit.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CSecChartPointEdit.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionPointJob.h"
#include "section/electrical/SectionPointSync.h"
#include "section/electrical/SoundingChartFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QSizePolicy>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Walks the soundings of a database's lines, shows each as an editable curve, and sends results
// either back to the database or into a section map. Form inputs reach the chart through
// OnRefresh, which copies channels, logarithm settings and styles; stepping to another sounding
// keeps that configuration and loads another record through ShowCurve. The sync writes the curves
// cached in the chart, using the chart's own channel lists, while a map display builds its job
// from the form and the database. OnInitDialog has to run before use, since it fills the lists
// that the other methods read.
constexpr const char* kPointRootElement = "SectionDraw";
constexpr const char* kPointDialogElement = "SectionDraw:SectionPointEdit";
constexpr const char* kPointPrefix = "SectionPointEdit:";

// The reference lines of the chart keep their own colour; the mesh colour
// button is the layer's.
constexpr std::uint32_t kChartMinorGridColor = 0xFFFF14;

// Points of a line entry (0 for a line the database does not have).
int EntryPointCount(ZrDataBase* db, const QComboBox* lines, int entry)
{
    // An entry is a position in the list, while its item data is the database line index, so the
    // two may differ. The range check comes first because entry is -1 when nothing is chosen.
    ZrLine* line = db && entry >= 0 && entry < lines->count() ? db->GetLine(lines->itemData(entry).toInt()) : nullptr;
    return line ? line->GetPointCount() : 0;
}

// Whether any of the channels holds a positive value at the record.
bool AnyPositiveValue(ZrLine& line, const std::vector<int>& channels, int point)
{
    // An index outside the line's channels counts as a null value and is passed over. One positive
    // value is enough: -5, null, 3 gives true, while -5, -10 or an empty channel list gives false.
    for (int c : channels) {
        const ZrChannel* channel = c >= 0 && c < line.GetChannelCount() ? line.GetChannel(c) : nullptr;
        const double v = channel ? channel->GetValue(point) : ZR_NULL_VALUE;
        if (v != ZR_NULL_VALUE && v > 0.0)
            return true;
    }
    return false;
}

// Where the dialog's inputs are remembered.
SectionDialogStore PointStore(ZrDataBase* db)
{
    return SectionDialogStore(db, kPointRootElement, kPointDialogElement, kPointPrefix);
}

// What the dialog remembers.
std::vector<SectionDialogStore::Field> StoredFields(CDlgSectionPointEdit& dialog)
{
    // Reading and writing both use this list, so a field added here is saved and restored alike.
    return SoundingChartFields(dialog, {"Point", dialog.m_pointList}, {}, {{"ReferGrid", dialog.m_meshMode}});
}

} // namespace

// Builds the controls and layouts and connects the buttons, but reads no lines or channels from
// the database; that waits for OnInitDialog.
CDlgSectionPointEdit::CDlgSectionPointEdit(ZrDataBase* db, QWidget* parent)
    : SectionPointForm(Kind::Editor, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Single Point Array Section Curve Editing", "单点阵列剖面曲线编辑"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SinglePointArrayProfileCurveEditing.htm"));

    m_caption = new QLabel(QStringLiteral("Line|Point"), this);
    SetControlId(m_caption, kCaption);
    m_caption->setAlignment(Qt::AlignCenter);
    m_chart = new CSecChartPointEdit(this);
    SetControlId(m_chart, kChart);
    m_chart->setMinimumSize(320, 240);
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto button = [this](int id, QStyle::StandardPixmap icon, const QString& text, const QString& tip) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, this);
        SetControlId(b, id);
        b->setToolTip(tip);
        // Qt makes push buttons in a dialog auto-default, so Enter could press whichever has the
        // focus. Switching that off leaves Enter to the one default button set below.
        b->setAutoDefault(false);
        return b;
    };
    m_lastButton = button(kLastPoint, QStyle::SP_ArrowLeft, Tr("Last Point", "上一点"),
                          Tr("The previous sounding, across lines", "上一个测点（可跨测线）"));
    m_nextButton = button(kNextPoint, QStyle::SP_ArrowRight, Tr("Next Point", "下一点"),
                          Tr("The next sounding, across lines", "下一个测点（可跨测线）"));
    m_refreshButton = button(kRefresh, QStyle::SP_BrowserReload, Tr("Refresh", "刷新"),
                             Tr("Draw the sounding with these settings", "按这些设置绘制测点曲线"));
    auto* help = button(kHelp, QStyle::SP_DialogHelpButton, Tr("Help", "帮助"), Tr("Help on this dialog", "本对话框的帮助"));
    m_displayButton = button(kDisplay, QStyle::SP_FileIcon, Tr("Display to Section Map", "显示到剖面图"),
                             Tr("Draw the sounding's chart into a section map", "将测点曲线图绘制到剖面图"));
    m_syncButton = button(kSync, QStyle::SP_DialogSaveButton, Tr("Sync to Database", "同步到数据库"),
                          Tr("Write the edited curves into the database", "将编辑过的曲线写入数据库"));
    // Enter therefore starts the sync, which still asks its question before it writes.
    m_syncButton->setDefault(true);
    auto* close = button(0, QStyle::SP_DialogCloseButton, Tr("Close", "关闭"),
                         Tr("Close; edits not synchronised are lost", "关闭；未同步的编辑将丢失"));

    // The form at the left, the chart taking the rest, its stepping buttons
    // under it; the dialog's buttons below both.
    auto* left = new QVBoxLayout;
    left->addLayout(Form());
    left->addStretch(1);
    auto* steps = new QHBoxLayout;
    steps->addWidget(m_lastButton);
    steps->addWidget(m_nextButton);
    steps->addStretch(1);
    steps->addWidget(m_refreshButton);
    auto* right = new QVBoxLayout;
    right->addWidget(m_caption);
    // The stretch of 1 gives the chart the spare height, and the same factor on the right column
    // gives it the spare width.
    right->addWidget(m_chart, 1);
    right->addLayout(steps);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 0);
    body->addSpacing(8);
    body->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_displayButton);
    buttons->addWidget(m_syncButton);
    buttons->addWidget(close);
    auto* all = new QVBoxLayout(this);
    all->addLayout(body, 1);
    all->addLayout(buttons);
    resize(1180, 620);

    connect(m_lastButton, &QPushButton::clicked, this, [this] { OnLastPoint(); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { OnNextPoint(); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(m_displayButton, &QPushButton::clicked, this, [this] { OnDisplayToMap(); });
    connect(m_syncButton, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(m_meshColor, &QPushButton::clicked, this, [this] { OnMeshColor(); });
    // Closing this way does not pass through SaveSettings, so the remembered inputs stay as they
    // were.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSectionPointEdit::~CDlgSectionPointEdit() = default;

// Fills the lists, restores the remembered inputs over them, then brings the dependent state up to
// date and draws if both axes are chosen. Returns false without a database.
bool CDlgSectionPointEdit::OnInitDialog()
{
    m_groupName->setText(QStringLiteral("Single Point Section Curve Map"));
    m_mapName->setText(QStringLiteral("Single Point Section Curve_Line|Point"));
    if (!m_pDataBase)
        return false;
    FillDatabaseLines(m_pDataBase, m_lineList, false);
    if (m_lineList->count() > 0)
        m_lineList->setCurrentIndex(0);
    FillFixedLists();
    m_clrMesh = 0xFFFF14;
    m_meshColor->SetColor(m_clrMesh);
    // Without a current line the dialog still opens, but the axis lists are not filled here, no
    // settings are loaded and m_bInitialized stays false.
    if (!m_pDataBase->GetCurLine())
        return true;
    FillAxisLists();

    m_bInitialized = true;
    // Settings come after the lists are filled, because a remembered choice can be selected only
    // in a list that already holds it. The handlers that follow then work from the restored
    // values.
    LoadSettings();
    OnSelchangeLine();
    OnSelchangeXAxis();
    OnSelchangeYAxis();
    OnXLog();
    OnYLog();

    // Open on a curve rather than an empty chart: the remembered axes, else
    // the line's first two arrays, each on a linear axis when the sounding
    // has no value a logarithm could show (depths below the surface).
    if ((m_xList->currentIndex() < 0 || m_yList->currentIndex() < 0) && m_xList->count() >= 2) {
        ZrLine* first = m_pDataBase->GetLine(ChosenLine());
        // Gives an axis a default entry, leaving a remembered one alone. X takes entry 0 and Y
        // entry 1, which is why at least two arrays are required above.
        auto pick = [this, first](QComboBox* list, int entry, QCheckBox* log, std::vector<int>& channels) {
            if (list->currentIndex() >= 0)
                return;
            list->setCurrentIndex(entry);
            // The channels must be fetched before the test below, which looks at the values of
            // exactly these elements.
            ArrayEntryChannels(m_pDataBase, list, list == m_xList ? m_xUnit : m_yUnit, channels);
            // The logarithm is only ever switched off here, not on. For depths of -5, -10 and -20
            // no value is positive, so the box is cleared; a single value of 3 would leave it as
            // it was.
            if (first && m_nPoint >= 0 && !AnyPositiveValue(*first, channels, m_nPoint))
                log->setChecked(false);
        };
        pick(m_xList, 0, m_xLog, m_arrXChannel);
        pick(m_yList, 1, m_yLog, m_arrYChannel);
        // Run again because the defaults above may have cleared a logarithm box after the first
        // calls.
        OnXLog();
        OnYLog();
    }
    if (m_xList->currentIndex() >= 0 && m_yList->currentIndex() >= 0)
        OnRefresh();
    return true;
}

void CDlgSectionPointEdit::LoadSettings()
{
    ReadSoundingChart(PointStore(m_pDataBase), *this, StoredFields(*this));
}

// Called once a display has succeeded, so inputs from a cancelled or failed display are not
// remembered.
void CDlgSectionPointEdit::SaveSettings() { WriteSoundingChart(PointStore(m_pDataBase), StoredFields(*this)); }

// Copies the list positions into the members before drawing, since ShowCurve reads m_nPoint and
// not the list. m_nLineSel holds the list entry, not the database line index.
void CDlgSectionPointEdit::PointChosen()
{
    m_nLineSel = m_lineList->currentIndex();
    m_nPoint = m_pointList->currentIndex();
    ShowCurve();
}

void CDlgSectionPointEdit::ShowCurve()
{
    const int line = ChosenLine();
    // Either index is -1 when nothing is chosen; the chart and caption then keep what they show.
    if (!m_pDataBase || line < 0 || m_nPoint < 0)
        return;
    m_chart->LoadCurve(m_pDataBase, line, m_nPoint);
    // Records count from 0 but are shown from 1, so record 0 of a line L1 reads "L1|1".
    m_caption->setText(QStringLiteral("%1|%2").arg(m_pDataBase->GetLineFullName(line)).arg(m_nPoint + 1));
}

// Moves to another line's sounding and keeps lists, members and chart in step. The stepping
// methods first make sure that the entry has points, so a false return is not expected from them.
bool CDlgSectionPointEdit::StepTo(int entry, int point)
{
    m_lineList->setCurrentIndex(entry);
    // The sounding list still holds the previous line's points until it is refilled, so this must
    // come before a point is chosen.
    if (!FillPoints(ChosenLine()) || m_pointList->count() == 0)
        return false;
    // With 12 soundings, -1 selects position 11, the last one.
    m_pointList->setCurrentIndex(point < 0 ? m_pointList->count() - 1 : point);
    m_nLineSel = entry;
    m_nPoint = m_pointList->currentIndex();
    ShowCurve();
    return true;
}

void CDlgSectionPointEdit::OnLastPoint()
{
    const int entry = m_lineList->currentIndex();
    const int point = m_pointList->currentIndex();
    if (entry < 0 || point < 0)
        return;
    if (point > 0) {
        // Within a line just the point changes, so m_nLineSel needs no update.
        m_pointList->setCurrentIndex(point - 1);
        m_nPoint = point - 1;
        ShowCurve();
        return;
    }
    // The last sounding of the nearest earlier line that has any.
    for (int e = entry - 1; e >= 0; --e) {
        // Lines without points are skipped. With 5, 0 and 8 points, stepping back from the first
        // sounding of the third line passes entry 1 and lands on entry 0 at position 4. If no
        // earlier line has points, nothing changes.
        if (EntryPointCount(m_pDataBase, m_lineList, e) > 0) {
            StepTo(e, -1);
            return;
        }
    }
}

void CDlgSectionPointEdit::OnNextPoint()
{
    const int entry = m_lineList->currentIndex();
    const int point = m_pointList->currentIndex();
    if (entry < 0 || point < 0)
        return;
    // With 8 soundings the last position is 7, where 7 + 1 < 8 fails and the search moves on to
    // later lines.
    if (point + 1 < m_pointList->count()) {
        m_pointList->setCurrentIndex(point + 1);
        m_nPoint = point + 1;
        ShowCurve();
        return;
    }
    // The first sounding of the nearest later line that has any.
    for (int e = entry + 1; e < m_lineList->count(); ++e) {
        if (EntryPointCount(m_pDataBase, m_lineList, e) > 0) {
            StepTo(e, 0);
            return;
        }
    }
}

// Gathers the rules for what the chart needs and reports whether the controls meet them. The set
// is cleared first because CheckDisplay fills the same one, and its rules would otherwise still
// apply here.
bool CDlgSectionPointEdit::CheckRefresh()
{
    ClearCheckSet();
    AddSoundingChecks(false);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
    AddCheckComboBox(kPointType, kTextNotEmpty, true);
    AddCheckComboBox(kMeshMode, kTextNotEmpty, true);
    return CheckControlSet() != 0;
}

// Validates the inputs, drops cached curves that no longer fit, copies the form into the chart,
// then loads and draws the chosen sounding.
void CDlgSectionPointEdit::OnRefresh()
{
    if (!m_pDataBase || !CheckRefresh())
        return;
    const int line = ChosenLine();
    m_nPoint = m_pointList->currentIndex();
    CSecChartPointEdit& chart = *m_chart;
    // Edits are kept only for curves of the same elements: a curve of other
    // channels (or of fewer) would be written to the wrong cells.
    const bool xChanged = m_arrXChannel != chart.m_arrXChannel || (m_arrXChannel.empty() && chart.m_arrXChannel.empty());
    // Both comparisons must run before the chart's channel lists are overwritten below; afterwards
    // they would match and outdated curves would stay. Going from elements 4, 5, 6 to 4, 5 counts
    // as a change.
    const bool yChanged = m_arrYChannel != chart.m_arrYChannel || (m_arrYChannel.empty() && chart.m_arrYChannel.empty());
    if (xChanged || yChanged) {
        // A change on one axis drops whole curves, since each holds its X and Y values together.
        chart.m_vecCurves.clear();
        // The current index would otherwise point into the emptied cache.
        chart.m_nCurCurve = -1;
    }
    chart.m_strTitle = m_mapName->text();
    chart.m_arrXChannel = m_arrXChannel;
    chart.m_nXLog = m_xLog->isChecked() ? 1 : 0;
    // With the logarithm off the base text is not parsed, and the chart gets 10.
    chart.m_dXLogBase = chart.m_nXLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    chart.m_arrYChannel = m_arrYChannel;
    chart.m_nYLog = m_yLog->isChecked() ? 1 : 0;
    chart.m_dYLogBase = chart.m_nYLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    chart.m_clrCurve = m_clrCurve;
    chart.m_dCurveWidth = zr::Atof(m_curveWidth->text());
    chart.m_nPointType = m_pointType->currentIndex();
    chart.m_dPointSize = zr::Atof(m_pointSize->text());
    chart.m_clrPoint = m_clrPoint;
    // The list position itself is the chart's value, so the order of the list's entries matters.
    chart.m_nMinorGrid = m_meshMode->currentIndex();
    chart.m_clrMinorGrid = kChartMinorGridColor;
    // Scales worked out for the previous channels or logarithm settings no longer hold, so they
    // are discarded before the curve is loaded.
    chart.InvalidateScales();
    if (line >= 0 && m_nPoint >= 0) {
        chart.LoadCurve(m_pDataBase, line, m_nPoint);
        m_caption->setText(QStringLiteral("%1|%2").arg(m_pDataBase->GetLineFullName(line)).arg(m_nPoint + 1));
    }
    // Runs even when no sounding is chosen, so that a changed style or an emptied cache still
    // shows.
    chart.Render();
}

void CDlgSectionPointEdit::OnMeshColor() { PickPlainColor(m_clrMesh, m_meshColor, this); }

// Hands every curve in the chart's cache to the write, not just the one on view, and leaves the
// dialog open afterwards.
void CDlgSectionPointEdit::OnBnClickedOk()
{
    const QMessageBox::StandardButton answer =
        ZrMessageBox::Show(QStringLiteral("Whether to sync the modified data in the preview map to the database?"),
                           QStringLiteral("Sync to database"), QMessageBox::Ok | QMessageBox::Cancel,
                           QMessageBox::Question, this);
    if (answer != QMessageBox::Ok || !m_pDataBase)
        return;
    std::vector<PointCurveWrite> writes;
    writes.reserve(m_chart->m_vecCurves.size());
    // Each entry points at the curve's own vectors, so the cache must not change until the write
    // has returned.
    for (const CSecChartPointEdit::PointCurve& curve : m_chart->m_vecCurves)
        writes.push_back({curve.nLine, curve.nPoint, &curve.vecX, &curve.vecY});
    // The channels come from the chart, not the form: the form's axes may have changed since the
    // last refresh, and the cached curves belong to the chart's elements.
    const PointSyncResult result =
        WritePointCurves(*m_pDataBase, m_chart->m_arrXChannel, m_chart->m_arrYChannel, writes);
    // The callback is optional and is skipped when no line was written.
    if (!result.lines.empty() && m_linesWritten)
        m_linesWritten(result.lines);
    TellPlain(QStringLiteral("Successfully modify database!"), this);
}

void CDlgSectionPointEdit::OnDisplayToMap()
{
    const QMessageBox::StandardButton answer =
        ZrMessageBox::Show(QStringLiteral("Load to current map or new map? \n   Yes: Current map\tNo: New map. "),
                           QStringLiteral("Load into section map"),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, this);
    if (answer == QMessageBox::Yes)
        DisplayInCurrentMap();
    else if (answer == QMessageBox::No)
        DisplayInNewMap();
}

// Asks for more than a refresh does, because the names and the mesh size matter to a map layer but
// not to the editing chart.
bool CDlgSectionPointEdit::CheckDisplay()
{
    ClearCheckSet();
    AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    AddSoundingChecks(true);
    AddCheckComboBox(kPointType, kTextNotEmpty, true);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
    AddCheckComboBox(kMeshMode, kTextNotEmpty, true);
    AddCheckEditBox(kMeshSize, kPositiveReal, true);
    return CheckControlSet() != 0;
}

// Checks the form, gathers its settings, settles the target map and builds the layer. Each early
// return leaves the dialog open and the remembered inputs untouched.
void CDlgSectionPointEdit::Display(SectionTarget target)
{
    if (!m_pDataBase || !CheckDisplay())
        return;
    SectionPointSettings settings;
    settings.dbPath = m_pDataBase->GetDbPath();
    settings.lineName = m_lineList->currentText();
    settings.xChannels = m_arrXChannel;
    settings.yChannels = m_arrYChannel;
    CollectParam(settings.param);
    // Set after CollectParam so that the colour chosen in this dialog is the one the job receives.
    settings.param.clrGrid = m_clrMesh;
    // Settled before the job is made, because settings.frame is passed here and the job is then
    // made from the same settings. Without a map nothing is built.
    const std::optional<SectionBuildTarget> map = ChartMap(target, settings.frame);
    if (!map)
        return;
    SectionLayerJob job = MakeSectionPointJob(settings, m_pDataBase);
    if (BuildChart(*this, m_pDataBase, *map, target, std::move(job),
                   {settings.lineName, m_groupName->text(), settings.param.strMapName})) {
        // Saved only once the build has succeeded, and before the dialog closes.
        SaveSettings();
        accept();
    }
}

void CDlgSectionPointEdit::DisplayInCurrentMap() { Display(SectionTarget::CurrentMap); }

void CDlgSectionPointEdit::DisplayInNewMap() { Display(SectionTarget::NewMap); }

void CDlgSectionPointEdit::resizeEvent(QResizeEvent* event)
{
    SectionPointForm::resizeEvent(event);
    // The layout has stretched the chart; its scales follow the new size.
    if (m_bInitialized && m_chart)
        m_chart->InvalidateScales();
}

} // namespace zr::section
