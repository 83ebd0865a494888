/*
 * Drives a dialog that turns columns of a database into a map layer of graded or scaled point
 * symbols. The constructor builds and connects the controls. Initialize then fills them from the
 * database and lays the remembered settings over the defaults, so the database and the settings
 * file have to be set before it runs. Pressing "Draw" goes through accept to OnOK, which checks
 * the controls, collects them with Inputs, has the layer built and placed, then saves the settings
 * and recolours legends already on the page. The grades in m_grades come from the settings or the
 * options dialog, and their count must equal the chosen number of levels before a colour build
 * starts.
 */
#include "map/dialogs/symbols/CDlgColorGradingSymbols.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/items/CColorAndProportional.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/text/ZrText.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using zr::mapdlg::GradeLevel;
using zr::mapdlg::Tr;

namespace {

// The section that holds the keys LoadSettings reads and SaveSettings writes. Renaming it would
// cut users off from their remembered inputs.
const QString kGradedSymbolSection = QStringLiteral("ColorAndProportional");
const char* const kNoXYColumnsText = "The X and Y columns of the database are not specified!";

// The edit box with its "cal" button on the right.
QWidget* GradedEditWithButton(QWidget* parent, QLineEdit* edit, QPushButton* button)
{
    // Adding the edit and the button to the layout makes the row their parent, so they live and
    // die with it. The stretch of 1 gives spare width to the edit, none to the button.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

// A stored number; nothing when the key is empty or unreadable.
std::optional<double> GradedStoredNumber(const zr::mapdlg::MapDialogSettings& settings, const QString& key)
{
    // A text such as "abc" gives nothing rather than 0, so each caller can put its own fallback in
    // place with value_or.
    const QString text = settings.Text(key).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The lists stay empty here because their entries depend on the database, which is set later;
// Initialize fills them. Widgets that no other method needs, such as the two "cal" buttons, are
// locals owned by their Qt parents.
CDlgColorGradingSymbols::CDlgColorGradingSymbols(QWidget* parent) : CZoralDialogEx(parent)
{
    m_colorBox = new QGroupBox(Tr("Color Grading", "颜色分级"), this);
    m_colorBox->setCheckable(true);
    m_colorColumn = new QComboBox(m_colorBox);
    m_levels = new QComboBox(m_colorBox);
    m_colorMask = new QComboBox(m_colorBox);
    m_edgeWeight = new QComboBox(m_colorBox);
    m_colorEdgeButton = new zr::ZrColorButton(m_colorBox);
    m_angle = new QLineEdit(m_colorBox);
    m_optionsButton = new QPushButton(Tr("Grading Options", "分级选项"), m_colorBox);
    m_colorColumn->setMinimumWidth(150);
    auto* colorForm = new QFormLayout(m_colorBox);
    colorForm->addRow(Tr("Data Column", "数据列"), m_colorColumn);
    colorForm->addRow(Tr("Number of Levels", "分级数"), m_levels);
    colorForm->addRow(Tr("Mask Column", "掩码列"), m_colorMask);
    colorForm->addRow(Tr("Edge Weight", "边线粗细"), m_edgeWeight);
    colorForm->addRow(Tr("Edge Line Color", "边线颜色"), m_colorEdgeButton);
    colorForm->addRow(Tr("Rotation Angle", "旋转角度"), m_angle);
    colorForm->addRow(QString(), m_optionsButton);

    m_scaleBox = new QGroupBox(Tr("Scale Grading", "比例分级"), this);
    m_scaleBox->setCheckable(true);
    m_scaleColumn = new QComboBox(m_scaleBox);
    m_start = new QLineEdit(m_scaleBox);
    m_factor = new QLineEdit(m_scaleBox);
    m_scaleMask = new QComboBox(m_scaleBox);
    m_symbolType = new QComboBox(m_scaleBox);
    m_symbolButton = new zr::ZrColorButton(m_scaleBox);
    m_scaleEdgeButton = new zr::ZrColorButton(m_scaleBox);
    m_scaleColumn->setMinimumWidth(150);
    auto* startCal = new QPushButton(QStringLiteral("cal"), m_scaleBox);
    auto* factorCal = new QPushButton(QStringLiteral("cal"), m_scaleBox);
    startCal->setToolTip(Tr("The smallest value of the column", "该列的最小值"));
    factorCal->setToolTip(Tr("A third of the column's standard deviation", "该列标准差的三分之一"));
    // The cap follows the font: the width of the text plus 24 pixels for the frame, so the buttons
    // leave the row to the edit box.
    for (QPushButton* cal : {startCal, factorCal})
        cal->setMaximumWidth(cal->fontMetrics().horizontalAdvance(QStringLiteral("cal")) + 24);
    auto* scaleForm = new QFormLayout(m_scaleBox);
    scaleForm->addRow(Tr("Data Column", "数据列"), m_scaleColumn);
    scaleForm->addRow(Tr("Start Value Draw", "起绘值"), GradedEditWithButton(m_scaleBox, m_start, startCal));
    scaleForm->addRow(Tr("Scale Factor", "比例因子"), GradedEditWithButton(m_scaleBox, m_factor, factorCal));
    scaleForm->addRow(Tr("Mask Column", "掩码列"), m_scaleMask);
    scaleForm->addRow(Tr("Symbol Type", "符号类型"), m_symbolType);
    scaleForm->addRow(Tr("Symbol Color", "符号颜色"), m_symbolButton);
    scaleForm->addRow(Tr("Edge Line Color", "边线颜色"), m_scaleEdgeButton);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* draw = buttons->addButton(Tr("Draw", "绘制"), QDialogButtonBox::AcceptRole);
    draw->setDefault(true);
    buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    // Connected to accept and not straight to the base class, so that OnOK can refuse and keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgColorGradingSymbols::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgColorGradingSymbols::reject);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_colorBox, 1, Qt::AlignTop);
    boxes->addWidget(m_scaleBox, 1, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(buttons);

    // The two mask lists always name the same column.
    connect(m_colorMask, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The comparison ends the echo between the two lists: choosing entry 2 here sets the other
        // list to 2, whose own signal then finds both equal and stops.
        if (m_scaleMask->currentIndex() != index)
            m_scaleMask->setCurrentIndex(index);
    });
    connect(m_scaleMask, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_colorMask->currentIndex() != index)
            m_colorMask->setCurrentIndex(index);
    });
    // Both edge buttons report to SetEdgeColor, so a colour picked on either one shows on both.
    for (zr::ZrColorButton* edgeButton : {m_colorEdgeButton, m_scaleEdgeButton})
        zr::plots::AskColorOnClick(edgeButton, this, m_edgeColor, zr::plots::ColorQuestion::WithNoColor,
                                   [this](std::uint32_t color) { SetEdgeColor(color); });
    zr::plots::AskColorOnClick(m_symbolButton, this, m_symbolColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetSymbolColor(color); });
    connect(m_optionsButton, &QPushButton::clicked, this, [this] { OnGradingOptions(); });
    connect(startCal, &QPushButton::clicked, this, [this] { EstimateStartValue(); });
    connect(factorCal, &QPushButton::clicked, this, [this] { EstimateScaleFactor(); });

    // Gives the dialog a caption, a help topic and both ticks even when the caller does not choose
    // the kinds.
    SetGradingFlags(true, true);
}

CDlgColorGradingSymbols::~CDlgColorGradingSymbols() = default;

// Takes the page from the document as well, so a null document also clears the page. Called after
// SetPage, it replaces the page given there.
void CDlgColorGradingSymbols::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgColorGradingSymbols::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    // Replaces the whole settings object. Controls already filled do not change, so call it before
    // Initialize.
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kGradedSymbolSection, projectFolder);
}

// The caption and help topic follow the arguments, not the boxes: ticking a box by hand later does
// not pass through here. Passing false for both falls into the last branch and gets the combined
// caption.
void CDlgColorGradingSymbols::SetGradingFlags(bool colorGrading, bool scaleGrading)
{
    m_colorBox->setChecked(colorGrading);
    m_scaleBox->setChecked(scaleGrading);
    const QString folder = QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\");
    if (colorGrading && !scaleGrading) {
        setWindowTitle(Tr("Color Grading Symbols", "颜色分级符号"));
        SetHelpPath(folder + QStringLiteral("ColorGradingSymbols.htm"));
    } else if (scaleGrading && !colorGrading) {
        setWindowTitle(Tr("Scale Grading Symbols", "比例分级符号"));
        SetHelpPath(folder + QStringLiteral("ScaleGradingSymbols.htm"));
    } else {
        setWindowTitle(Tr("Color Grading Scale Symbols", "颜色分级比例符号"));
        SetHelpPath(folder + QStringLiteral("ColorScaleGradingSymbols.htm"));
    }
}

// The tick of the group box is the one record of the choice; no member copies it.
bool CDlgColorGradingSymbols::ColorGrading() const
{
    return m_colorBox->isChecked();
}

bool CDlgColorGradingSymbols::ScaleGrading() const
{
    return m_scaleBox->isChecked();
}

// Both kinds of grading share one edge colour, kept in m_edgeColor and stored under a single key,
// so the two buttons must be repainted together.
void CDlgColorGradingSymbols::SetEdgeColor(std::uint32_t color)
{
    m_edgeColor = color;
    m_colorEdgeButton->SetColor(color);
    m_scaleEdgeButton->SetColor(color);
}

void CDlgColorGradingSymbols::SetSymbolColor(std::uint32_t color)
{
    m_symbolColor = color;
    m_symbolButton->SetColor(color);
}

// Everything is emptied first, so a second call does not double the entries, and each early return
// leaves empty lists and no grades. The order matters further down: entries, then defaults, then
// the stored values that override them.
void CDlgColorGradingSymbols::Initialize()
{
    for (QComboBox* list : {m_colorColumn, m_levels, m_colorMask, m_edgeWeight, m_scaleColumn, m_scaleMask,
                            m_symbolType})
        list->clear();
    m_angle->clear();
    m_start->clear();
    m_factor->clear();
    m_grades.clear();
    SetEdgeColor(m_edgeColor);
    SetSymbolColor(m_symbolColor);
    if (!m_db)
        return;
    // A negative index means the column is not specified. Points cannot be placed without both, so
    // the user is told and the lists stay empty; OnOK repeats the test before building.
    if (m_db->GetXIndex() < 0 || m_db->GetYIndex() < 0) {
        zr::ZrMessageBox::Warning(QString::fromLatin1(kNoXYColumnsText), QStringLiteral("Tip!"), this);
        return;
    }
    if (!m_db->GetCurLine())
        return;

    // "None" has to go in before the columns: the mask lists are read as index minus 1, so entry 0
    // gives -1 for no mask and entry 3 gives column 2.
    m_colorMask->addItem(Tr("None", "无"));
    m_scaleMask->addItem(Tr("None", "无"));
    zr::plots::FillColumnList(m_colorColumn, *m_db);
    zr::plots::FillColumnList(m_scaleColumn, *m_db);
    zr::plots::FillColumnList(m_colorMask, *m_db);
    zr::plots::FillColumnList(m_scaleMask, *m_db);
    // The data column lists have no leading entry, so their index is used directly as the database
    // column, unlike that of the mask lists.
    const int firstData = zr::plots::FirstDataColumn(*m_db);
    m_colorColumn->setCurrentIndex(firstData);
    m_scaleColumn->setCurrentIndex(firstData);
    m_colorMask->setCurrentIndex(0);
    // Entries start at 1, which is why the number of levels is read elsewhere as the index plus 1.
    for (int n = 1; n <= zr::symbols::kMaxGradeLevels; ++n)
        m_levels->addItem(QString::number(n));
    // Index 3 is the entry "4", so four levels are the default.
    m_levels->setCurrentIndex(3);
    m_edgeWeight->addItems({Tr("Standard", "标准"), Tr("Thinner", "更细"), Tr("Thin", "细"), Tr("Medium", "中等"),
                            Tr("Thick", "粗"), Tr("thicker", "更粗")});
    m_edgeWeight->setCurrentIndex(0);
    m_symbolType->addItems(zr::PointSymbolNames());
    m_symbolType->setCurrentIndex(0);
    m_angle->setText(QStringLiteral("0"));

    // Has to follow the filling of the lists, since a stored index can only select an entry that
    // exists.
    LoadSettings();
    // LoadSettings writes the two colour members directly, so the buttons still show the old
    // colours until these calls.
    SetEdgeColor(m_edgeColor);
    SetSymbolColor(m_symbolColor);
    // One mask index is stored for both kinds; the scale list takes its value from the colour
    // list.
    if (m_colorMask->currentIndex() >= 0)
        m_scaleMask->setCurrentIndex(m_colorMask->currentIndex());
}

// Reads the keys that SaveSettings writes, so a key changed in one must be changed in the other.
// Lists are remembered by index, not by column name: stored index 5 selects whatever column stands
// there in the present database.
void CDlgColorGradingSymbols::LoadSettings()
{
    using zr::plots::ApplyStoredIndex;
    ApplyStoredIndex(m_settings, m_colorColumn, QStringLiteral("ClrChannel"));
    ApplyStoredIndex(m_settings, m_levels, QStringLiteral("ClrLevels"));
    ApplyStoredIndex(m_settings, m_colorMask, QStringLiteral("ClrMask"));
    ApplyStoredIndex(m_settings, m_edgeWeight, QStringLiteral("ClrSymbolLineWidth"));
    zr::plots::StoredColor(m_settings, QStringLiteral("SymbolLineClr"), m_edgeColor);
    m_settings.ApplyText(m_angle, QStringLiteral("ClrSymbolAngle"));
    ApplyStoredIndex(m_settings, m_scaleColumn, QStringLiteral("PpChannel"));
    m_settings.ApplyText(m_start, QStringLiteral("PpBase"));
    m_settings.ApplyText(m_factor, QStringLiteral("PpCoefficient"));
    ApplyStoredIndex(m_settings, m_symbolType, QStringLiteral("PpSymbolType"));
    zr::plots::StoredColor(m_settings, QStringLiteral("PpSymbolColor"), m_symbolColor);

    // No more grades than "Number of Levels" offers are ever used; a larger
    // stored count is read as that many.
    const int count = std::clamp(static_cast<int>(GradedStoredNumber(m_settings, QStringLiteral("LevelCount")).value_or(0)),
                                 0, zr::symbols::kMaxGradeLevels);
    // The grades are rebuilt from scratch, one for each k below the count: a count of 4 reads
    // LevelVal0 to LevelVal3.
    m_grades.clear();
    for (int k = 0; k < count; ++k) {
        GradeLevel grade;
        // A missing or unreadable maximum becomes the null value, which keeps the grade in its
        // place so that later ones do not move up.
        grade.maximum = GradedStoredNumber(m_settings, QStringLiteral("LevelVal%1").arg(k)).value_or(ZR_NULL_VALUE);
        std::uint32_t color = 0xFFFFFF;
        zr::plots::StoredColor(m_settings, QStringLiteral("LevelColor%1").arg(k), color);
        grade.color = color;
        // The cast drops any fraction, so a stored "2.7" is read as symbol 2; a missing key gives
        // symbol 0.
        grade.symbol = static_cast<int>(GradedStoredNumber(m_settings, QStringLiteral("LevelSymbol%1").arg(k)).value_or(0));
        grade.size = GradedStoredNumber(m_settings, QStringLiteral("LevelSymbolSize%1").arg(k)).value_or(0.15);
        m_grades.push_back(grade);
    }
}

// OnOK calls this after the layer is placed, so inputs of a refused or failed draw are not
// remembered.
void CDlgColorGradingSymbols::SaveSettings()
{
    const auto index = [](const QComboBox* list) { return QString::number(list->currentIndex()); };
    m_settings.SetText(QStringLiteral("ClrChannel"), index(m_colorColumn));
    m_settings.SetText(QStringLiteral("ClrLevels"), index(m_levels));
    m_settings.SetText(QStringLiteral("ClrMask"), index(m_colorMask));
    m_settings.SetText(QStringLiteral("ClrSymbolLineWidth"), index(m_edgeWeight));
    m_settings.SetText(QStringLiteral("SymbolLineClr"), QString::number(m_edgeColor));
    m_settings.SetText(QStringLiteral("ClrSymbolAngle"), m_angle->text());
    m_settings.SetText(QStringLiteral("PpChannel"), index(m_scaleColumn));
    m_settings.SetText(QStringLiteral("PpBase"), m_start->text());
    m_settings.SetText(QStringLiteral("PpCoefficient"), m_factor->text());
    m_settings.SetText(QStringLiteral("PpSymbolType"), index(m_symbolType));
    m_settings.SetText(QStringLiteral("PpSymbolColor"), QString::number(m_symbolColor));
    // The count tells the loader where to stop. Going from 6 grades to 4 rewrites entries 0 to 3
    // and leaves 4 and 5 untouched here, but they are no longer read.
    m_settings.SetText(QStringLiteral("LevelCount"), QString::number(m_grades.size()));
    for (std::size_t k = 0; k < m_grades.size(); ++k) {
        const GradeLevel& g = m_grades[k];
        const int i = static_cast<int>(k);
        // "%f" keeps six decimals, so 0.1234567 is remembered as 0.123457.
        m_settings.SetText(QStringLiteral("LevelVal%1").arg(i), zr::Format("%f", g.maximum));
        m_settings.SetText(QStringLiteral("LevelColor%1").arg(i), QString::number(g.color));
        m_settings.SetText(QStringLiteral("LevelSymbol%1").arg(i), QString::number(g.symbol));
        m_settings.SetText(QStringLiteral("LevelSymbolSize%1").arg(i), zr::Format("%f", g.size));
    }
    m_settings.Write();
}

// Reads the controls as they stand, without checking them; OnOK does that beforehand. A kind that
// is switched off gets fixed neutral values and column -1, whatever its disabled controls still
// show, though its column name is passed on.
zr::symbols::GradedSymbolInputs CDlgColorGradingSymbols::Inputs() const
{
    zr::symbols::GradedSymbolInputs inputs;
    zr::items::ColorAndProportionalParam& p = inputs.param;
    const bool colour = ColorGrading();
    const bool scale = ScaleGrading();
    p.DatabaseName = m_db ? m_db->GetDbName() : QString();
    p.ColorGrading = colour ? 1 : 0;
    p.ClrChannel = m_colorColumn->currentText();
    // A list without a selection has index -1; max turns that into entry 0.
    p.ClrSymbolLineWidth = colour ? std::max(0, m_edgeWeight->currentIndex()) : 1;
    p.ClrSymbolAngle = colour ? zr::Atof(m_angle->text()) : 0.0;
    zr::symbols::SetGradeLevels(p, m_grades);
    p.ScaledSymbols = scale ? 1 : 0;
    p.PpChannel = m_scaleColumn->currentText();
    p.PpBase = scale ? zr::Atof(m_start->text()) : 0.0;
    p.PpCoefficient = scale ? zr::Atof(m_factor->text()) : 1.0;
    p.PpSymbolType = scale ? std::max(0, m_symbolType->currentIndex()) : 0;
    // The cast keeps all 32 bits, so a colour of 0x80000000 or more turns negative here. Compare
    // it as unsigned.
    p.PpSymbolColor = static_cast<std::int32_t>(m_symbolColor);
    p.SymbolLineClr = static_cast<std::int32_t>(m_edgeColor);
    // The mask lists start with "None".
    inputs.columns.colorChannel = colour ? m_colorColumn->currentIndex() : -1;
    // The minus 1 skips "None": entry 0 gives -1, entry 1 gives column 0.
    inputs.columns.colorMask = colour ? m_colorMask->currentIndex() - 1 : -1;
    inputs.columns.scaleChannel = scale ? m_scaleColumn->currentIndex() : -1;
    inputs.columns.scaleMask = scale ? m_scaleMask->currentIndex() - 1 : -1;
    return inputs;
}

// Shows the dialog again after a build that did not succeed, but not if it was hidden to begin
// with, as when it is driven without being shown.
void CDlgColorGradingSymbols::Reappear(bool wasVisible)
{
    if (wasVisible)
        show();
}

// The tests run from the controls to the data and each one returns before the page is touched. On
// success the dialog stays hidden, because accept closes it next; a caller using OnOK directly has
// to show it again if needed.
bool CDlgColorGradingSymbols::OnOK()
{
    const bool colour = ColorGrading();
    const bool scale = ScaleGrading();
    // OnGradingOptions fills the same check set, so entries from there or from an earlier press
    // must go first.
    ClearCheckSet();
    // Every list a build reads must name something: an empty column list
    // (a database of only X and Y) refuses here instead of drawing nothing.
    if (colour) {
        AddCheckComboBox(m_colorColumn, kTextNotEmpty, true, Tr("Data Column", "数据列"));
        AddCheckComboBox(m_levels, kTextNotEmpty, true, Tr("Number of Levels", "分级数"));
        AddCheckComboBox(m_colorMask, kTextNotEmpty, true, Tr("Mask Column", "掩码列"));
        AddCheckComboBox(m_edgeWeight, kTextNotEmpty, true, Tr("Edge Weight", "边线粗细"));
        AddCheckEditBox(m_angle, kReal, false, Tr("Rotation Angle", "旋转角度"));
    }
    if (scale) {
        AddCheckComboBox(m_scaleColumn, kTextNotEmpty, true, Tr("Data Column", "数据列"));
        AddCheckEditBox(m_start, kReal, true, Tr("Start Value Draw", "起绘值"));
        // Must be positive because the size is (value - start) divided by this factor.
        AddCheckEditBox(m_factor, kPositiveReal, true, Tr("Scale Factor", "比例因子"));
        AddCheckComboBox(m_scaleMask, kTextNotEmpty, true, Tr("Mask Column", "掩码列"));
        AddCheckComboBox(m_symbolType, kTextNotEmpty, true, Tr("Symbol Type", "符号类型"));
    }
    if (!CheckControlSet())
        return false;
    // With neither box ticked no check was added above, so this case needs its own test.
    if (!colour && !scale) {
        zr::ZrMessageBox::Info(Tr("Please choose color grading, scale grading or both!",
                                  "请选择颜色分级、比例分级或两者！"),
                               QStringLiteral("Tip!"), this);
        return false;
    }
    // Index 3 means four levels and needs exactly four grades. The test also stops a first draw
    // for which no grades were set, as 4 differs from 0.
    if (colour && m_levels->currentIndex() + 1 != static_cast<int>(m_grades.size())) {
        zr::ZrMessageBox::Info(
            QStringLiteral("The classification level has changed! The classification options need to be reset!"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    // The document may be null, as with a page given by SetPage, but the page and the database are
    // dereferenced below.
    if (!m_page || !m_db) {
        zr::ZrMessageBox::Warning(QStringLiteral("The data pointer is invalid!"), QStringLiteral("Tip!"), this);
        return false;
    }
    // Tested before anything is built or the dialog closes.
    if (m_db->GetXIndex() < 0 || m_db->GetYIndex() < 0) {
        zr::ZrMessageBox::Warning(QString::fromLatin1(kNoXYColumnsText), QStringLiteral("Tip!"), this);
        return false;
    }

    const zr::symbols::GradedSymbolInputs inputs = Inputs();
    // Out of sight while it works; back when it stays open.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::symbols::GradedBuildCounts counts;
    zr::items::CColorAndProportional* placed = nullptr;
    // Any result other than Built leaves m_placed, m_counts, the settings and the legends as they
    // were after the previous draw.
    if (zr::symbols::PlaceGradedSymbols(builder, *m_db, inputs, &counts, &placed) != zr::mapdlg::LayerBuildResult::Built) {
        Reappear(wasVisible);
        return false;
    }
    // A plain pointer to the new layer; the dialog does not delete it.
    m_placed = placed;
    m_counts = counts;
    zr::mapdlg::ReportUnconvertedPoints(counts.unconverted, this);
    SaveSettings();
    // Gets the same inputs the layer was built from, so layer and legends agree.
    RestyleLegends(inputs);
    return true;
}

// The base class closes the dialog, so it is reached after a successful OnOK and skipped
// otherwise.
void CDlgColorGradingSymbols::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Changes colours and shapes of existing legend points in place; positions, sizes and texts are
// left alone. A kind that was not drawn keeps its legend as it is.
void CDlgColorGradingSymbols::RestyleLegends(const zr::symbols::GradedSymbolInputs& inputs)
{
    const zr::items::ColorAndProportionalParam& p = inputs.param;
    // The group is found by name alone. For a column "Au" the names are "Color Bar_Au" and "Scale
    // BarAu", the second without an underscore; a legend of another column is not found and not
    // touched.
    zr::model::CBaseGroup* colourBar =
        p.ColorGrading ? m_page->FindGroup(QStringLiteral("Color Bar_") + p.ClrChannel) : nullptr;
    zr::model::CBaseGroup* scaleBar =
        p.ScaledSymbols ? m_page->FindGroup(QStringLiteral("Scale Bar") + p.PpChannel) : nullptr;
    if (!colourBar && !scaleBar)
        return;
    // Opened after the early return, so nothing is begun when there is no legend to change. Being
    // declared here, it spans both loops and ends with the method; without a document there is
    // none.
    std::optional<zr::MapEditScope> scope;
    if (m_doc)
        scope.emplace(m_doc);
    if (colourBar) {
        // Legend and grades may differ in number: with 6 points and 4 grades the first 4 points
        // change, with 3 points the fourth grade is left out.
        const int n = std::min(colourBar->GetPointCount(), static_cast<int>(m_grades.size()));
        for (int i = 0; i < n; ++i) {
            zr::model::D2PointFeature* point = colourBar->GetPoint(i);
            const GradeLevel& g = m_grades[static_cast<std::size_t>(i)];
            point->lineColor = p.SymbolLineClr;
            point->fillColor = static_cast<std::int32_t>(g.color);
            // Symbol indexes are stored as negative codes: 0 becomes -1 and 3 becomes -4.
            point->symbolCode = -1 - g.symbol;
        }
    }
    // Scale grading varies the size, not the look, so every point gets the same colours and shape.
    if (scaleBar) {
        for (int i = 0; i < scaleBar->GetPointCount(); ++i) {
            zr::model::D2PointFeature* point = scaleBar->GetPoint(i);
            point->lineColor = p.SymbolLineClr;
            point->fillColor = p.PpSymbolColor;
            point->symbolCode = -1 - p.PpSymbolType;
        }
    }
}

// Returns while the options dialog is still open; the new grades arrive later through the
// callback. Until then m_grades holds the old ones.
void CDlgColorGradingSymbols::OnGradingOptions()
{
    ClearCheckSet();
    AddCheckComboBox(m_colorColumn, kTextNotEmpty, false);
    AddCheckComboBox(m_levels, kTextNotEmpty, false);
    AddCheckComboBox(m_colorMask, kTextNotEmpty, false);
    if (!CheckControlSet() || !m_db || m_colorColumn->currentIndex() < 0 || m_levels->currentIndex() < 0)
        return;
    double minimum = 0.0, maximum = 0.0;
    // The options dialog needs the range of the column's values, so an empty range stops here,
    // before any dialog is created.
    if (!zr::symbols::ScanValueRange(*m_db, m_colorColumn->currentIndex(), m_colorMask->currentIndex() - 1, minimum,
                                     maximum)) {
        zr::ZrMessageBox::Info(QStringLiteral("There is no valid data!"), QStringLiteral("Tip!"), this);
        return;
    }
    auto* options = new CDlgGradingOptions(this);
    // The dialog deletes itself on closing, and the QPointer m_options then becomes null without
    // further care.
    options->setAttribute(Qt::WA_DeleteOnClose);
    // Fixed at opening and captured by value. Should the level list change meanwhile, OnOK sees
    // that the count no longer matches.
    const int count = m_levels->currentIndex() + 1;
    options->SetGradeCount(count);
    options->SetDataRange(minimum, maximum);
    // With scale grading on, the size comes from each point's value, so sizes per grade are not
    // offered for editing.
    options->SetSizesEditable(!ScaleGrading());
    options->SetGrades(m_grades);
    options->Initialize();
    m_options = options;
    QPointer<CDlgGradingOptions> guard(options);
    // A cancelled dialog, or one already destroyed when the callback runs, leaves m_grades
    // unchanged.
    zr::ZrOpenDialog::Open(*options, [this, guard, count](int result) {
        if (result != QDialog::Accepted || !guard)
            return;
        // The reference points into a dialog about to be deleted, hence the copy into m_grades on
        // the next step.
        const std::vector<GradeLevel>& edited = guard->Grades();
        // Takes at most count grades: of 6 edited with count 4 the first 4 are kept. With 3 edited
        // all 3 are taken, and OnOK then refuses to draw.
        m_grades.assign(edited.begin(), edited.begin() + std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(edited.size())));
    });
}

// Puts the smallest value of the scale column, read with the chosen mask, into the start box.
// Without a database or a selection it returns false silently and leaves the box alone.
bool CDlgColorGradingSymbols::EstimateStartValue()
{
    if (!m_db || m_scaleColumn->currentIndex() < 0 || m_scaleMask->currentIndex() < 0)
        return false;
    double minimum = 0.0, maximum = 0.0;
    if (!zr::symbols::ScanValueRange(*m_db, m_scaleColumn->currentIndex(), m_scaleMask->currentIndex() - 1, minimum,
                                     maximum)) {
        // Emptied so that an estimate made for another column does not remain; OnOK then asks for
        // a value.
        m_start->clear();
        zr::ZrMessageBox::Info(QStringLiteral("There is no valid data!"), QStringLiteral("Tip!"), this);
        return false;
    }
    // Written with six decimals, so a minimum of 0.05 appears as 0.050000.
    m_start->setText(zr::Format("%lf", minimum));
    return true;
}

bool CDlgColorGradingSymbols::EstimateScaleFactor()
{
    if (!m_db || m_scaleColumn->currentIndex() < 0 || m_scaleMask->currentIndex() < 0)
        return false;
    double factor = 0.0;
    // The qualification is needed: inside this class the bare name means this method, not the
    // function that does the calculation.
    if (!zr::symbols::EstimateScaleFactor(*m_db, m_scaleColumn->currentIndex(), m_scaleMask->currentIndex() - 1,
                                          factor)) {
        // As with the start value, a failed estimate empties the box instead of leaving an old
        // number in it.
        m_factor->clear();
        zr::ZrMessageBox::Info(QStringLiteral("There is no valid data in the data!"), QStringLiteral("Tip!"), this);
        return false;
    }
    m_factor->setText(zr::Format("%lf", factor));
    return true;
}
