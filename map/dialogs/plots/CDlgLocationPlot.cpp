/*
 * Lets the user choose a column, symbol, size, edge and two colours, then draws point symbols from
 * a database onto a map page. The database, the page and the settings file have to be handed over
 * before Initialize, which fills the controls from defaults and then from remembered values. OnOK
 * turns the controls into a parameter record through Param, checks it, and passes it to a layer
 * builder. Only a finished build updates the placed layer, the counts and the stored settings. The
 * colours live in fields beside their buttons, and the two setters keep both in step.
 */
#include "map/dialogs/plots/CDlgLocationPlot.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {

// CDlgPosting also uses a MaskChannel key but counts its list from a leading "None" entry, so the
// two dialogs need separate sections.
const QString kLocationPlotSection = QStringLiteral("LocationPlot");

} // namespace

CDlgLocationPlot::CDlgLocationPlot(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Point Position Symbol Drawing", "点位符号绘制"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\PointsSymbols.htm"));

    m_column = new QComboBox(this);
    m_symbol = new QComboBox(this);
    m_size = new QLineEdit(this);
    m_edge = new QComboBox(this);
    m_symbolButton = new zr::ZrColorButton(this);
    m_fillButton = new zr::ZrColorButton(this);
    m_column->setMinimumWidth(180);
    m_column->setToolTip(Tr("Symbols are drawn only where this column holds a value",
                            "仅在该列有值的点位绘制符号"));

    auto* form = new QFormLayout;
    form->addRow(Tr("Draw Column", "绘制列"), m_column);
    form->addRow(Tr("Symbol Shape", "符号形状"), m_symbol);
    form->addRow(Tr("Symbol Size(mm)", "符号大小(mm)"), m_size);
    form->addRow(Tr("Symbol Edge Thickness", "符号边线粗细"), m_edge);
    form->addRow(Tr("Symbol Color", "符号颜色"), m_symbolButton);
    form->addRow(Tr("Fill Color", "填充颜色"), m_fillButton);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw a symbol at every point of the selected lines",
                                                     "在所选测线的每个点位绘制符号"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The chosen colour comes back through the setter, so the field that Param reads and the
    // button change together.
    zr::plots::AskColorOnClick(m_symbolButton, this, m_symbolColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetSymbolColor(color); });
    zr::plots::AskColorOnClick(m_fillButton, this, m_fillColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetFillColor(color); });
}

CDlgLocationPlot::~CDlgLocationPlot() = default;

// Replaces the page as well, and a null document clears it. A page given through SetPage therefore
// has to be set after this call.
void CDlgLocationPlot::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

// Swaps the whole settings object without touching the controls; Initialize has to run afterwards
// for the remembered values to show.
void CDlgLocationPlot::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kLocationPlotSection, projectFolder);
}

void CDlgLocationPlot::SetSymbolColor(std::uint32_t color)
{
    m_symbolColor = color;
    m_symbolButton->SetColor(color);
}

void CDlgLocationPlot::SetFillColor(std::uint32_t color)
{
    m_fillColor = color;
    m_fillButton->SetColor(color);
}

// Can be run again: the lists are emptied first, so their entries do not double. Items go in
// before an index is chosen, and defaults before stored values, so a missing key leaves the
// default standing.
void CDlgLocationPlot::Initialize()
{
    m_column->clear();
    m_symbol->clear();
    m_edge->clear();
    m_size->clear();
    if (!m_db || !m_db->GetCurLine())
        return;
    zr::plots::FillColumnList(m_column, *m_db);
    m_column->setCurrentIndex(zr::plots::FirstDataColumn(*m_db));
    m_symbol->addItems(zr::PointSymbolNames());
    m_symbol->setCurrentIndex(0);
    m_size->setText(QStringLiteral("2.0"));
    m_edge->addItems({Tr("Standard", "标准"), Tr("Thinner", "更细"), Tr("Thin", "细"), Tr("Medium", "中等"),
                      Tr("Thick", "粗"), Tr("thicker", "更粗")});
    m_edge->setCurrentIndex(0);
    m_symbolColor = 0;
    m_fillColor = 255;

    zr::plots::ApplyStoredIndex(m_settings, m_column, QStringLiteral("MaskChannel"));
    zr::plots::ApplyStoredIndex(m_settings, m_symbol, QStringLiteral("SymbolType"));
    m_settings.ApplyText(m_size, QStringLiteral("SymbolSize"));
    zr::plots::ApplyStoredIndex(m_settings, m_edge, QStringLiteral("SymbolWidth"));
    zr::plots::StoredColor(m_settings, QStringLiteral("SymbolColor"), m_symbolColor);
    zr::plots::StoredColor(m_settings, QStringLiteral("FillColor"), m_fillColor);
    // The stored values went into the fields only; going through the setters brings the buttons
    // into line with them.
    SetSymbolColor(m_symbolColor);
    SetFillColor(m_fillColor);
}

// Reads without checking. Size text that is no number converts to 0, which the range test in OnOK
// then refuses.
zr::plots::PointPositionParam CDlgLocationPlot::Param() const
{
    zr::plots::PointPositionParam p;
    p.maskChannel = m_column->currentIndex();
    p.symbolIndex = m_symbol->currentIndex();
    p.size = m_size->text().trimmed().toDouble();
    p.edgeIndex = m_edge->currentIndex();
    p.symbolColor = static_cast<std::int32_t>(m_symbolColor);
    p.fillColor = static_cast<std::int32_t>(m_fillColor);
    return p;
}

void CDlgLocationPlot::Reappear(bool wasVisible)
{
    if (wasVisible)
        show();
}

// Runs from cheap checks to the build, and each failure returns false before anything is
// remembered.
bool CDlgLocationPlot::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    AddCheckComboBox(m_symbol, kTextNotEmpty, true);
    AddCheckEditBox(m_size, kPositiveReal, true);
    AddCheckComboBox(m_edge, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const zr::plots::PointPositionParam param = Param();
    // Written as a negated range so that a NaN, for which every comparison is false, is refused
    // too.
    if (!(param.size >= zr::plots::kMinSymbolSize && param.size <= zr::plots::kMaxSymbolSize)) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The symbol size setting is incorrect, please enter a number between 0.0001 and 100.0!"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    // Has to come before the builder is made, because that dereferences the page.
    if (!m_page || !m_db) {
        zr::ZrMessageBox::Warning(QStringLiteral("The data pointer is invalid!"), QStringLiteral("Tip!"), this);
        return false;
    }
    if (m_db->GetXIndex() < 0 || m_db->GetYIndex() < 0) {
        zr::ZrMessageBox::Warning(QStringLiteral("The X and Y columns of the database are not specified!"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }

    // Out of sight while it works; back when it stays open.
    const bool wasVisible = isVisible();
    // A dialog that was never shown, as when OnOK is called directly, is neither hidden here nor
    // brought up by Reappear.
    if (wasVisible)
        hide();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::plots::PointBuildCounts counts;
    zr::model::CBaseGroup* placed = nullptr;
    const zr::mapdlg::LayerBuildResult result =
        zr::plots::PlacePointSymbols(builder, *m_db, m_column->currentText(), param, &counts, &placed);
    // Any other result leaves m_placed and m_counts describing the last successful build.
    if (result != zr::mapdlg::LayerBuildResult::Built) {
        Reappear(wasVisible);
        return false;
    }
    m_placed = placed;
    m_counts = counts;
    zr::mapdlg::ReportUnconvertedPoints(counts.unconverted, this);

    // Lists are stored by index and the size as typed, so Initialize can restore the same text.
    // The keys must match the ones read there.
    m_settings.SetText(QStringLiteral("MaskChannel"), QString::number(m_column->currentIndex()));
    m_settings.SetText(QStringLiteral("SymbolType"), QString::number(m_symbol->currentIndex()));
    m_settings.SetText(QStringLiteral("SymbolSize"), m_size->text());
    m_settings.SetText(QStringLiteral("SymbolWidth"), QString::number(m_edge->currentIndex()));
    m_settings.SetText(QStringLiteral("SymbolColor"), QString::number(m_symbolColor));
    m_settings.SetText(QStringLiteral("FillColor"), QString::number(m_fillColor));
    m_settings.Write();
    return true;
}

// The base class closes the dialog only after OnOK succeeds, so a refused input or an unfinished
// build leaves it open.
void CDlgLocationPlot::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
