/*
 * Fills a form from a database's columns and two sections of a settings file, checks the input,
 * and builds a symbol layer and optionally a legend layer on the map page. The database, the page
 * and the settings file are handed in first; Initialize then fills the lists, restores the stored
 * choices and takes the legend's range from the data. Draw arrives through accept, which closes
 * the dialog only when OnDraw reports success. OnDraw saves the settings, reads the template and
 * class boundaries if a gradient is wanted, and passes one snapshot from Param to both builds.
 * List positions carry meaning throughout: they are what is stored, tested and handed to the
 * builders.
 */
#include "map/dialogs/symbols/CDlgColorSymbol.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using zr::mapdlg::Tr;

namespace {

// Symbols and legend are kept in separate sections of the same file, each with its own settings
// object, so either can be written without naming the other's keys.
const QString kColorSymbolSection = QStringLiteral("ZONECOLORED");
const QString kColorSymbolLegendSection = QStringLiteral("ZONECOLORED_LEGEND");
const QString kColorSymbolCaption = QStringLiteral("Tip!");

// The program's colour template folder; where the program holds none, the
// folder of the default template the program provides.
QString ColorSymbolTemplateFolder()
{
    // The file name is later appended directly to the folder, so what is returned here has to end
    // with a separator, as "tbl/" does.
    const QString own = ProcessTools::m_strExePATH + QStringLiteral("tbl/");
    // With an empty program path the test would look for "tbl/" relative to the current working
    // directory, so that case goes straight to the default template's folder.
    if (!ProcessTools::m_strExePATH.isEmpty() && QFileInfo(own).isDir())
        return own;
    QString folder, name;
    ZoralTools::SplitPathCString(ZoralTools::GetDefaultTblColor(), folder, name);
    return folder;
}

// Puts a field and its button into one widget, because a form row takes a single field. The
// stretch of 1 gives spare width to the field, and the zero margins keep the row aligned with the
// plain ones. The layout makes both widgets children of the returned box.
QWidget* ColorSymbolFieldWithButton(QWidget* field, QPushButton* button, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(field, 1);
    row->addWidget(button);
    return box;
}

// A number as C's text-to-double reads it (leading part; 0 when none).
double ColorSymbolNumber(const QString& text)
{
    // The byte array needs a name: strtod reads through its pointer, which must stay valid during
    // the call. "1.5 mm" gives 1.5, "abc" and an empty text give 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

} // namespace

CDlgColorSymbol::CDlgColorSymbol(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Color Symbols", "彩色符号"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ColorSymbols.htm"));

    m_data = new QComboBox(this);
    m_mask = new QComboBox(this);
    m_symbol = new QComboBox(this);
    m_sizeMode = new QComboBox(this);
    m_size = new QLineEdit(this);
    m_base = new QLineEdit(this);
    m_factor = new QLineEdit(this);
    m_baseEstimate = new QPushButton(Tr("Estimate", "估算"), this);
    m_factorEstimate = new QPushButton(Tr("Estimate", "估算"), this);
    m_fillMode = new QComboBox(this);
    m_fillButton = new zr::ZrColorButton(this);
    m_edgeMode = new QComboBox(this);
    m_edgeButton = new zr::ZrColorButton(this);
    m_template = new QLineEdit(this);
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_transform = new QComboBox(this);
    m_edgeWeight = new QComboBox(this);
    m_legendCheck = new QCheckBox(Tr("Legend", "图例"), this);
    m_legendButton = new QPushButton(Tr("Legend...", "图例..."), this);
    m_data->setMinimumWidth(200);
    m_mask->setToolTip(Tr("Points where this column holds no value are left out",
                          "该列无值的点不绘制"));
    m_template->setToolTip(Tr("The colour template (.tbl) of the gradient colours", "渐变颜色使用的颜色模板（.tbl）"));
    m_legendButton->setToolTip(Tr("Set the legend's values and place it on the map", "设置图例参数并在地图上定位"));

    // The selection starts at entry 0, so a list position is also the position in PointSymbolNames
    // and can be used as the symbol index unchanged.
    m_symbol->addItems(zr::PointSymbolNames().mid(0, kSymbolChoices));
    // The order of the entries in this and the following lists is fixed: position 1 is tested
    // elsewhere as proportional, gradient or equalized, and the positions are written to the
    // settings file. Inserting or reordering entries would change what stored settings mean.
    m_sizeMode->addItems({Tr("Fixed Size", "固定大小"), Tr("Proportional Scaling", "按比例缩放")});
    m_fillMode->addItems({Tr("Fixed Fill Color", "固定填充色"), Tr("Gradient Fill Color", "渐变填充色")});
    m_edgeMode->addItems({Tr("Fixed Edge Color", "固定边线色"), Tr("Gradient Edge Color", "渐变边线色")});
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_edgeWeight->addItems({Tr("Standard", "标准"), Tr("Thinner", "更细"), Tr("Thin", "细"), Tr("Medium", "中等"),
                            Tr("Thick", "粗"), Tr("Thicker", "更粗")});

    auto* form = new QFormLayout;
    form->addRow(Tr("Data Column", "数据列"), m_data);
    form->addRow(Tr("Mask Column", "掩码列"), m_mask);
    form->addRow(Tr("Symbol Type", "符号类型"), m_symbol);
    form->addRow(Tr("Symbol Size Setting", "符号大小设置"), m_sizeMode);
    form->addRow(Tr("Fixed Symbol Size (mm)", "固定符号大小(mm)"), m_size);
    form->addRow(Tr("Scaled Base Value", "缩放基值"), ColorSymbolFieldWithButton(m_base, m_baseEstimate, this));
    form->addRow(Tr("Scale Factor of Variation", "变化比例因子"), ColorSymbolFieldWithButton(m_factor, m_factorEstimate, this));
    form->addRow(Tr("Filled Color Method", "填充色方式"), m_fillMode);
    form->addRow(Tr("Fixed Filled Color", "固定填充色"), m_fillButton);
    form->addRow(Tr("Edge Color Method", "边线色方式"), m_edgeMode);
    form->addRow(Tr("Fixed Edge Color", "固定边线色"), m_edgeButton);
    form->addRow(Tr("Color Template", "颜色模板"), ColorSymbolFieldWithButton(m_template, m_browse, this));
    form->addRow(Tr("Transform", "变换"), m_transform);
    form->addRow(Tr("Edge Line Weight", "边线粗细"), m_edgeWeight);
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(m_legendCheck);
    legendRow->addStretch(1);
    legendRow->addWidget(m_legendButton);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the symbols (and the legend) on the map",
                                                     "在地图上绘制符号（及图例）"));
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
        ok->setText(Tr("Draw", "绘制"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(legendRow);
    layout->addWidget(buttons);

    // Fires for changes made by code as well as by the user, so restoring a stored size mode also
    // updates the fields, provided the position really changes.
    connect(m_sizeMode, &QComboBox::currentIndexChanged, this, [this] { UpdateSizeMode(); });
    connect(m_legendCheck, &QCheckBox::toggled, m_legendButton, &QWidget::setEnabled);
    // The activated signal comes only from a choice by the user, so filling the list or restoring
    // its position does not scan the data here. With the legend off the scan is skipped.
    connect(m_data, &QComboBox::activated, this, [this] {
        if (m_legendCheck->isChecked())
            UpdateLegendRange();
    });
    connect(m_baseEstimate, &QPushButton::clicked, this, [this] { EstimateBase(); });
    connect(m_factorEstimate, &QPushButton::clicked, this, [this] { EstimateFactor(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_legendButton, &QPushButton::clicked, this, [this] { OnLegendButton(); });
    zr::plots::AskColorOnClick(m_fillButton, this, m_fillColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetFillColor(color); });
    zr::plots::AskColorOnClick(m_edgeButton, this, m_edgeColor, zr::plots::ColorQuestion::WithNoColor,
                               [this](std::uint32_t color) { SetEdgeColor(color); });
    // Stands only until LoadSettings runs, which puts in 2 or the remembered size.
    m_size->setText(QStringLiteral("1.5"));
    SetFillColor(m_fillColor);
    SetEdgeColor(m_edgeColor);
    // The size mode list got its first position before the signal was connected, so the fields
    // have to be set once by hand.
    UpdateSizeMode();
}

CDlgColorSymbol::~CDlgColorSymbol() = default;

// Also replaces the page, with null when there is no document. A page given through SetPage
// therefore has to be set after this call to last.
void CDlgColorSymbol::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgColorSymbol::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kColorSymbolSection, projectFolder);
    m_legendSettings = zr::mapdlg::MapDialogSettings(iniPath, kColorSymbolLegendSection, projectFolder);
}

// Keeps the stored value and the button's display in step. Param and SaveSettings read the field,
// not the button.
void CDlgColorSymbol::SetFillColor(std::uint32_t color)
{
    m_fillColor = color;
    m_fillButton->SetColor(color);
}

void CDlgColorSymbol::SetEdgeColor(std::uint32_t color)
{
    m_edgeColor = color;
    m_edgeButton->SetColor(color);
}

// Replaces all legend values but leaves the check box alone. The box has the last word: OnDraw and
// OnLegendButton copy its state over the "on" flag.
void CDlgColorSymbol::SetLegend(const zr::colorsym::ColorLegendParam& legend)
{
    m_legend = legend;
}

// Position 1 of the size mode is proportional: base, factor and their estimate buttons become
// usable and the fixed size is locked; otherwise the reverse. Locked fields keep their text.
void CDlgColorSymbol::UpdateSizeMode()
{
    const bool proportional = m_sizeMode->currentIndex() == 1;
    m_size->setEnabled(!proportional);
    m_base->setEnabled(proportional);
    m_factor->setEnabled(proportional);
    m_baseEstimate->setEnabled(proportional);
    m_factorEstimate->setEnabled(proportional);
}

// The order matters: stored positions can only be applied to lists that are already filled, and
// the legend range needs the restored data and mask columns. The range comes last on purpose of
// the data, so the legend start read from the settings is replaced, and the increment too when the
// legend count is above 0.
void CDlgColorSymbol::Initialize()
{
    // A folder set beforehand or chosen by browsing is kept when the dialog is initialized again.
    if (m_templateFolder.isEmpty())
        m_templateFolder = ColorSymbolTemplateFolder();
    m_data->clear();
    m_mask->clear();
    if (m_db) {
        ZrLine* line = m_db->GetCurLine();
        if (!line)
            return;
        const int count = line->GetChannelCount();
        for (int i = 0; i < count; ++i) {
            const ZrChannel* c = line->GetChannel(i);
            // A missing channel still gets an entry with an empty name. Skipping it would shift
            // the later entries, and the list position would no longer equal the channel index.
            const QString name = c ? c->GetChannelName() : QString();
            m_data->addItem(name);
            m_mask->addItem(name);
        }
        // "None" takes the position one past the last channel: with 5 channels (0 to 4) it is 5.
        // That number is passed on as the mask channel as it stands.
        m_mask->addItem(Tr("None", "无"));
    }
    LoadSettings();
    // The toggled signal comes only when the check box changes, so the button is set here for the
    // case where the stored state equals the current one.
    m_legendButton->setEnabled(m_legendCheck->isChecked());
    UpdateLegendRange();
    UpdateSizeMode();
}

// Puts every list, the size and the colours to a default first and then lays the stored values
// over them, so a key that gives nothing usable leaves the default. An empty column list gets
// position -1. Base and factor have no default here and keep their present text.
void CDlgColorSymbol::LoadSettings()
{
    m_data->setCurrentIndex(m_data->count() > 0 ? 0 : -1);
    m_mask->setCurrentIndex(m_mask->count() > 0 ? 0 : -1);
    m_symbol->setCurrentIndex(0);
    m_sizeMode->setCurrentIndex(0);
    m_size->setText(QStringLiteral("2"));
    m_fillMode->setCurrentIndex(0);
    m_edgeMode->setCurrentIndex(0);
    m_edgeWeight->setCurrentIndex(0);
    m_transform->setCurrentIndex(0);
    m_fillColor = 255;
    m_edgeColor = 0;

    zr::plots::ApplyStoredIndex(m_settings, m_data, QStringLiteral("DataChannel"));
    zr::plots::ApplyStoredIndex(m_settings, m_mask, QStringLiteral("MaskChannel"));
    const QString tbl = m_settings.Text(QStringLiteral("tblName"));
    // A stored name without ".tbl" in it, in any letter case, is not taken: an empty text or
    // "rainbow" gives the default template name, "Rainbow.TBL" is kept.
    m_template->setText(tbl.contains(QStringLiteral(".tbl"), Qt::CaseInsensitive)
                            ? tbl
                            : ZoralTools::GetDefaultTblColorName());
    zr::plots::ApplyStoredIndex(m_settings, m_symbol, QStringLiteral("SymbolType"));
    // Despite the key's name this is the list position: 0 is fixed size, 1 is proportional.
    zr::plots::ApplyStoredIndex(m_settings, m_sizeMode, QStringLiteral("SymbolSizeFixed"));
    m_settings.ApplyText(m_size, QStringLiteral("SymbolSize"));
    m_settings.ApplyText(m_base, QStringLiteral("Base"));
    m_settings.ApplyText(m_factor, QStringLiteral("Coefficierant"));
    zr::plots::ApplyStoredIndex(m_settings, m_fillMode, QStringLiteral("FillClrMode"));
    zr::plots::ApplyStoredIndex(m_settings, m_edgeMode, QStringLiteral("EdgeClrMode"));
    zr::plots::ApplyStoredIndex(m_settings, m_edgeWeight, QStringLiteral("EdgeWidth"));
    zr::plots::ApplyStoredIndex(m_settings, m_transform, QStringLiteral("ColorMode"));
    // Colours are read in C notation: decimal, "0x" hexadecimal or octal.
    const auto storedColor = [this](const QString& key, std::uint32_t& color) {
        // Base 0 makes the prefix decide: "255" and "0xFF" both give 255, "010" gives 8. Values
        // beyond 32 bits are held at 0xFFFFFFFF, since a plain cast would wrap 4294967296 to 0.
        // Text that is no number leaves the default set above.
        bool ok = false;
        const qulonglong v = m_settings.Text(key).toULongLong(&ok, 0);
        if (ok)
            color = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
    };
    storedColor(QStringLiteral("FillColor"), m_fillColor);
    storedColor(QStringLiteral("EdgeColor"), m_edgeColor);
    // The values were read straight into the fields, so the setters are called to bring the
    // buttons up to date.
    SetFillColor(m_fillColor);
    SetEdgeColor(m_edgeColor);
    LoadLegendSettings();
}

// Reads into the present m_legend; a value that is empty or does not parse leaves the member as it
// was. The largest value is not stored, as it is taken from the data.
void CDlgColorSymbol::LoadLegendSettings()
{
    const auto text = [this](const char* key) { return m_legendSettings.Text(QString::fromLatin1(key)); };
    const auto real = [&](const char* key, double& out) {
        bool ok = false;
        // Qt accepts "inf" and "nan" as valid numbers, so a successful parse alone is not enough;
        // such values would spoil the legend's position and steps.
        const double v = text(key).toDouble(&ok);
        if (ok && std::isfinite(v))
            out = v;
    };
    const auto whole = [&](const char* key, int& out) {
        bool ok = false;
        const int v = text(key).toInt(&ok);
        if (ok)
            out = v;
    };
    zr::colorsym::ColorLegendParam& l = m_legend;
    // The legend counts as on unless the settings hold a whole number equal to 0.
    int on = 1;
    whole("bIsLegend", on);
    l.on = on != 0;
    if (!text("Title").isEmpty())
        l.title = text("Title");
    real("XLocation", l.x);
    real("YLocation", l.y);
    real("FontSize", l.fontSize);
    whole("SymbolNum", l.count);
    real("Min", l.start);
    real("Fid", l.increment);
    real("Space", l.spacing);
    whole("Decimals", l.decimals);
    whole("Round", l.rounding);
    m_legendCheck->setChecked(l.on);
}

// Stores the columns by position, not by name, and the colours as decimal numbers, which
// LoadSettings reads back. Nothing is checked here; OnDraw calls it after the control checks.
void CDlgColorSymbol::SaveSettings()
{
    m_settings.SetText(QStringLiteral("DataChannel"), QString::number(m_data->currentIndex()));
    m_settings.SetText(QStringLiteral("MaskChannel"), QString::number(m_mask->currentIndex()));
    m_settings.SetText(QStringLiteral("tblName"), m_template->text().trimmed());
    m_settings.SetText(QStringLiteral("SymbolType"), QString::number(m_symbol->currentIndex()));
    m_settings.SetText(QStringLiteral("SymbolSizeFixed"), QString::number(m_sizeMode->currentIndex()));
    // Only the fields of the active size mode are set. Drawing with a fixed size therefore does
    // not overwrite the stored base and factor, and the reverse.
    if (m_sizeMode->currentIndex() == 1) {
        m_settings.SetText(QStringLiteral("Base"), m_base->text());
        m_settings.SetText(QStringLiteral("Coefficierant"), m_factor->text());
    } else {
        m_settings.SetText(QStringLiteral("SymbolSize"), m_size->text());
    }
    m_settings.SetText(QStringLiteral("FillClrMode"), QString::number(m_fillMode->currentIndex()));
    m_settings.SetText(QStringLiteral("FillColor"), QString::number(m_fillColor));
    m_settings.SetText(QStringLiteral("EdgeClrMode"), QString::number(m_edgeMode->currentIndex()));
    m_settings.SetText(QStringLiteral("EdgeColor"), QString::number(m_edgeColor));
    m_settings.SetText(QStringLiteral("EdgeWidth"), QString::number(m_edgeWeight->currentIndex()));
    m_settings.SetText(QStringLiteral("ColorMode"), QString::number(m_transform->currentIndex()));
    m_settings.Write();

    const zr::colorsym::ColorLegendParam& l = m_legend;
    const bool on = m_legendCheck->isChecked();
    m_legendSettings.SetText(QStringLiteral("bIsLegend"), QString::number(on ? 1 : 0));
    // With the legend off only the flag is set, so the title, position and look are not
    // overwritten.
    if (on) {
        // Fixed notation with six decimals limits what survives: 0.1234567 is stored as 0.123457,
        // and 0.0000004 as 0.000000.
        const auto real = [](double v) { return QString::number(v, 'f', 6); };
        m_legendSettings.SetText(QStringLiteral("Title"), l.title);
        m_legendSettings.SetText(QStringLiteral("XLocation"), real(l.x));
        m_legendSettings.SetText(QStringLiteral("YLocation"), real(l.y));
        m_legendSettings.SetText(QStringLiteral("FontSize"), real(l.fontSize));
        m_legendSettings.SetText(QStringLiteral("SymbolNum"), QString::number(l.count));
        m_legendSettings.SetText(QStringLiteral("Min"), real(l.start));
        m_legendSettings.SetText(QStringLiteral("Fid"), real(l.increment));
        m_legendSettings.SetText(QStringLiteral("Space"), real(l.spacing));
        m_legendSettings.SetText(QStringLiteral("Decimals"), QString::number(l.decimals));
        m_legendSettings.SetText(QStringLiteral("Round"), QString::number(l.rounding));
    }
    m_legendSettings.Write();
}

// Takes a snapshot of the controls. Numbers are read leniently, so an empty size becomes 0;
// checking is left to OnDraw. Colours and boundaries are those held at the time, so OnDraw calls
// this only after filling them. A missing choice of symbol or edge weight becomes 0, while the
// data and mask positions keep their -1.
zr::colorsym::ColorSymbolParam CDlgColorSymbol::Param() const
{
    zr::colorsym::ColorSymbolParam p;
    p.dataChannel = m_data->currentIndex();
    p.maskChannel = m_mask->currentIndex();
    p.symbolIndex = std::max(0, m_symbol->currentIndex());
    p.proportional = m_sizeMode->currentIndex() == 1;
    p.fixedSize = ColorSymbolNumber(m_size->text());
    p.base = ColorSymbolNumber(m_base->text());
    p.factor = ColorSymbolNumber(m_factor->text());
    p.gradientFill = m_fillMode->currentIndex() == 1;
    p.gradientEdge = m_edgeMode->currentIndex() == 1;
    p.fillColor = m_fillColor;
    p.edgeColor = m_edgeColor;
    p.edgeIndex = std::max(0, m_edgeWeight->currentIndex());
    p.boundaries = m_boundaries;
    p.colours = m_colours;
    return p;
}

// Takes the extremes of the data column under the chosen mask, or 0 for both without a database or
// column.
void CDlgColorSymbol::UpdateLegendRange()
{
    if (!m_db || m_data->currentIndex() < 0) {
        m_legend.start = 0.0;
        m_legend.largest = 0.0;
    } else {
        const zr::colorsym::ColumnExtremes e =
            zr::colorsym::MaskedColumnExtremes(*m_db, m_data->currentIndex(), m_mask->currentIndex());
        m_legend.start = e.minimum;
        m_legend.largest = e.maximum;
    }
    // The range is divided evenly by the legend count: values from 10 to 60 with a count of 5 give
    // an increment of 10. A count of 0 or less keeps the old increment and avoids a division by
    // zero.
    if (m_legend.count > 0)
        m_legend.increment = (m_legend.largest - m_legend.start) / m_legend.count;
}

// Proposes the smallest value of the column under the mask, or 0 without data. With the size taken
// as (value - base) / factor, as in CheckData, the smallest value then gets size 0 and no other
// falls below it for a positive factor.
void CDlgColorSymbol::EstimateBase()
{
    double minimum = 0.0;
    if (m_db && m_data->currentIndex() >= 0)
        minimum = zr::colorsym::MaskedColumnExtremes(*m_db, m_data->currentIndex(), m_mask->currentIndex()).minimum;
    m_base->setText(QString::number(minimum, 'f', 6));
}

// Proposes a third of the column's standard deviation, so a value one deviation further from the
// base is 3 units larger: a deviation of 6 gives a factor of 2, and 6 / 2 = 3. The mask column is
// not used. Without data the result is 0, which CheckData refuses in proportional mode.
void CDlgColorSymbol::EstimateFactor()
{
    double spread = 0.0;
    if (m_db && m_data->currentIndex() >= 0 && m_db->GetLineCount() > 0)
        spread = zr::colorsym::ColumnStdDev(*m_db, m_data->currentIndex());
    m_factor->setText(QString::number(spread / 3.0, 'f', 6));
}

void CDlgColorSymbol::OnBrowse()
{
    const QString name = m_template->text().trimmed();
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Color Template", "选择颜色模板"), m_templateFolder + (name.isEmpty() ? QStringLiteral(".tbl") : name),
        Tr("Color Template (*.tbl)", "颜色模板 (*.tbl)"), this);
    if (path.isEmpty())
        return;
    // The edit box and the settings hold the bare file name; the folder is kept apart and OnDraw
    // joins the two again. A cancelled choice changes neither.
    QString folder, file;
    ZoralTools::SplitPathCString(path, folder, file);
    m_templateFolder = folder;
    m_template->setText(file);
}

void CDlgColorSymbol::OnLegendButton()
{
    // Has to come before hide(): calling an empty std::function throws, and the dialog would
    // already be off the screen.
    if (!m_runLegend)
        return;
    m_legend.on = m_legendCheck->isChecked();
    // Nothing here shows the dialog again; that is up to the runner, which gets the dialog for
    // this purpose and to hand back values through SetLegend.
    hide();
    m_runLegend(*this);
}

// Goes from cheap checks to the scan of the column, and stops at the first failure. A missing
// database is the one refusal without a message. With a fixed size only the coordinate and data
// columns matter.
bool CDlgColorSymbol::CheckData()
{
    if (!m_db)
        return false;
    if (m_db->GetXIndex() < 0 || m_db->GetYIndex() < 0) {
        zr::ZrMessageBox::Warning(QStringLiteral("The X and Y columns of the database are not specified!"),
                                  kColorSymbolCaption, this);
        return false;
    }
    const int data = m_data->currentIndex();
    if (data < 0 || data >= m_db->GetChannelCount()) {
        zr::ZrMessageBox::Warning(QStringLiteral("Select a data channel!"), kColorSymbolCaption, this);
        return false;
    }
    if (m_sizeMode->currentIndex() != 1)
        return true;
    if (m_factor->text().trimmed().isEmpty()) {
        zr::ZrMessageBox::Warning(QStringLiteral("The proportionality factor cannot be empty!"), kColorSymbolCaption,
                                  this);
        return false;
    }
    // Text without a leading number also reads as 0 and is refused by the next test.
    const double factor = ColorSymbolNumber(m_factor->text());
    // A factor of 0 would give infinite or undefined sizes.
    if (factor == 0.0) {
        zr::ZrMessageBox::Warning(QStringLiteral("The proportionality factor cannot be 0!"), kColorSymbolCaption,
                                  this);
        return false;
    }
    const zr::colorsym::ColumnExtremes e = zr::colorsym::MaskedColumnExtremes(*m_db, data, m_mask->currentIndex());
    const double largest = e.count > 0 ? e.maximum : -999999999.0;
    // The largest value gives the largest symbol for a positive factor. With a maximum of 500 and
    // base 0, a factor of 0.001 gives 500000 and is refused, while 0.01 gives 50000 and passes.
    if ((largest - ColorSymbolNumber(m_base->text())) / factor > 100000.0) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The symbol size is too large, please modify the parameter to reduce the symbol!"),
            kColorSymbolCaption, this);
        return false;
    }
    return true;
}

// Reads into a local list and moves it over only on success, so a failed read leaves m_colours as
// it was. A file that cannot be opened and one whose format is not understood get different
// messages.
bool CDlgColorSymbol::ReadColorTemplate(const QString& path)
{
    std::vector<zr::ColorRef> colours;
    const zr::ColorTemplateResult r = zr::ReadColorTemplateFile(path, colours);
    if (r.status == zr::ColorTemplateStatus::CannotOpen) {
        zr::ZrMessageBox::Warning(QStringLiteral("Failed to open the color template file!"), kColorSymbolCaption, this);
        return false;
    }
    if (!r.Ok()) {
        zr::ZrMessageBox::Warning(QStringLiteral("The color format is not currently supported. If you need support, "
                                                 "please contact the developer!"),
                                  kColorSymbolCaption, this);
        return false;
    }
    m_colours = std::move(colours);
    return true;
}

// Undoes the hiding done for a build. A dialog that was not on screen when the draw began stays
// hidden.
void CDlgColorSymbol::Reappear(bool wasVisible)
{
    if (wasVisible)
        show();
}

// Runs in a fixed order: control checks, saving, template file, data checks, page, colour classes,
// then the layers. Nothing is built before all checks have passed, and each refusal returns false,
// which keeps accept from closing the dialog.
bool CDlgColorSymbol::OnDraw()
{
    // The set of checks is made anew on each draw, because the size mode decides which number
    // fields have to be filled.
    ClearCheckSet();
    AddCheckComboBox(m_data, kTextNotEmpty, true);
    if (!m_mask->currentText().isEmpty())
        AddCheckComboBox(m_mask, kTextNotEmpty, true);
    AddCheckEditBox(m_template, kTextNotEmpty, true);
    AddCheckComboBox(m_symbol, kTextNotEmpty, true);
    AddCheckComboBox(m_sizeMode, kTextNotEmpty, true);
    if (m_sizeMode->currentIndex() == 1) {
        AddCheckEditBox(m_base, kReal, true);
        AddCheckEditBox(m_factor, kReal, true);
    } else {
        AddCheckEditBox(m_size, kReal, true);
    }
    AddCheckComboBox(m_fillMode, kTextNotEmpty, true);
    AddCheckComboBox(m_edgeMode, kTextNotEmpty, true);
    AddCheckComboBox(m_edgeWeight, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    m_legend.on = m_legendCheck->isChecked();
    // Remembered even when a later step refuses.
    SaveSettings();

    // Covers a draw without an earlier Initialize, when no folder has been set yet.
    const QString folder = m_templateFolder.isEmpty() ? ColorSymbolTemplateFolder() : m_templateFolder;
    const QString templatePath = folder + m_template->text().trimmed();
    // The file has to exist even when both colours are fixed, although it is then not read. An
    // empty name leaves just the folder, which isFile refuses as well.
    if (!QFileInfo(templatePath).isFile()) {
        zr::ZrMessageBox::Warning(QStringLiteral("%1 The file does not exist!").arg(m_template->text().trimmed()),
                                  kColorSymbolCaption, this);
        return false;
    }
    if (!CheckData())
        return false;
    if (!m_page) {
        zr::ZrMessageBox::Warning(QStringLiteral("The data pointer is invalid!"), kColorSymbolCaption, this);
        return false;
    }
    // Emptied first so that a draw with fixed colours does not carry the classes of an earlier
    // gradient draw into Param.
    m_colours.clear();
    m_boundaries.clear();
    // Fill and edge share one template and one set of classes, so a single read serves both.
    if (m_fillMode->currentIndex() == 1 || m_edgeMode->currentIndex() == 1) {
        if (!ReadColorTemplate(templatePath))
            return false;
        const auto transform = m_transform->currentIndex() == 1 ? zr::colorsym::ClassTransform::Equalized
                                                                : zr::colorsym::ClassTransform::Linear;
        // The class count follows the number of colours in the template. Failing to make classes
        // only brings the warning; the draw goes on.
        if (!m_colours.empty() && !zr::colorsym::MakeColorClasses(*m_db, m_data->currentIndex(), transform,
                                                                  static_cast<int>(m_colours.size()), m_boundaries))
            zr::ZrMessageBox::Warning(QStringLiteral("There is no valid data!"), kColorSymbolCaption, this);
    }

    // Taken once, after colours and boundaries are filled, and used for both layers, so the
    // legend's samples follow the same settings as the symbols.
    const zr::colorsym::ColorSymbolParam param = Param();
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::mapdlg::LayerBuildRequest request;
    request.name = zr::colorsym::ColorSymbolLayerName(*m_db, param.dataChannel);
    request.typeCode = 0;
    request.kindEnglish = QStringLiteral("color symbol");
    request.kindChinese = QStringLiteral("彩色符号");
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    zr::colorsym::SymbolBuildCounts counts;
    zr::model::CBaseGroup* placed = nullptr;
    // A const view of the page: the build function can read it but not change it.
    const zr::model::ZrBasemap& page = *m_page;
    ZrDataBase& db = *m_db;
    const zr::mapdlg::LayerBuildResult result = builder.Build<zr::model::CBaseGroup>(
        request,
        [&](zr::model::CBaseGroup& group) {
            // Only a complete build returns true. Missing coordinate columns get their own message
            // here, as CheckData tests the database's column indices but not each build outcome.
            const zr::colorsym::SymbolBuildResult r = zr::colorsym::BuildColorSymbols(db, page, param, group, &counts);
            if (r == zr::colorsym::SymbolBuildResult::NoCoordinateColumns)
                zr::items::ShowNoCoordinateColumns();
            return r == zr::colorsym::SymbolBuildResult::Built;
        },
        &placed);
    // On failure the members for the placed layers and counts are left alone, so they still
    // describe the last successful draw.
    if (result != zr::mapdlg::LayerBuildResult::Built) {
        Reappear(wasVisible);
        return false;
    }
    m_placed = placed;
    m_counts = counts;
    // Cleared before the legend build, so that with the legend off the pointer does not keep
    // naming the layer of an earlier draw.
    m_placedLegend = nullptr;
    zr::mapdlg::ReportUnconvertedPoints(counts.unconverted, this);

    if (m_legend.on) {
        zr::mapdlg::LayerBuildRequest legendRequest;
        legendRequest.name = zr::colorsym::ColorSymbolLegendName(db, param.dataChannel);
        legendRequest.typeCode = 0;
        legendRequest.kindEnglish = QStringLiteral("color symbol legend");
        legendRequest.kindChinese = QStringLiteral("彩色符号图例");
        legendRequest.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
        const zr::colorsym::ColorLegendParam legend = m_legend;
        // The symbols are in place whatever becomes of the legend: the
        // dialog closes either way.
        builder.Build<zr::model::CBaseGroup>(
            legendRequest,
            [&](zr::model::CBaseGroup& group) {
                zr::colorsym::BuildColorLegend(param, legend, group);
                return true;
            },
            &m_placedLegend);
    }
    return true;
}

// The base class closes the dialog, so it is called only after a successful draw; otherwise the
// dialog stays open with its input.
void CDlgColorSymbol::accept()
{
    if (OnDraw())
        CZoralDialogEx::accept();
}
