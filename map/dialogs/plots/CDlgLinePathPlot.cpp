/*
 * Collects the settings for drawing database lines on a map into a LinePathParam and remembers
 * them between uses. Initialize puts defaults into the controls and lays the stored settings over
 * them; ReadControls makes the parameters from the controls. The three colours are kept in
 * members, and their buttons only display them. OnOK runs in a fixed order: check the inputs, hand
 * the parameters to m_apply, then keep them in m_param and write the settings. A refusal at either
 * of the first two steps leaves both the kept parameters and the settings as they were.
 */
#include "map/dialogs/plots/CDlgLinePathPlot.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/model/MapDrawContext.h"
#include "platform/ui/ZrColorButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {

// Names the section that holds all the keys used below; with another name, settings saved earlier
// would no longer be found.
const QString kLinePathSection = QStringLiteral("LinePathPlot");

// The order of the items matters more than their wording: the index is what goes into the
// parameters and the settings, while the texts change with the language.
QComboBox* MakeLinePathList(QWidget* parent, const QStringList& items)
{
    auto* list = new QComboBox(parent);
    list->addItems(items);
    return list;
}

// "No" stands at index 0 and "Yes" at 1, so the index of such a list serves directly as a flag.
QStringList LinePathNoYes()
{
    return {Tr("No", "否"), Tr("Yes", "是")};
}

} // namespace

CDlgLinePathPlot::CDlgLinePathPlot(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Draw Line", "绘制测线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\DrawLines.htm"));

    m_lineButton = new zr::ZrColorButton(this);
    m_lineWeight = new QLineEdit(this);
    m_drawLine = new QCheckBox(Tr("Draw Line", "绘制测线"), this);
    m_disconnect = new QCheckBox(Tr("Disconnect at Null", "空值处断开"), this);
    m_drawStation = MakeLinePathList(this, LinePathNoYes());
    m_stationSymbol = MakeLinePathList(this, {Tr("Short Vertical Line", "短竖线"), Tr("Circle", "圆"), Tr("Diamond", "菱形")});
    m_stationButton = new zr::ZrColorButton(this);
    m_stationSize = new QLineEdit(this);
    m_drawNumber = MakeLinePathList(this, LinePathNoYes());
    // The position in this list is the stored format number: "T100.2:14" is 1 and "Lines Only" is
    // 8. Inserting an entry before others would give saved settings a different format.
    m_format = MakeLinePathList(this, {Tr("All", "全部"), QStringLiteral("T100.2:14"), QStringLiteral("100"),
                               QStringLiteral("T100"), QStringLiteral("T100.2"), QStringLiteral("100:14"),
                               QStringLiteral("100.2:14"), Tr("Type Only", "仅类型"), Tr("Lines Only", "仅线号"),
                               Tr("Flight Only", "仅架次")});
    m_direction = MakeLinePathList(this, LinePathNoYes());
    m_north = MakeLinePathList(this, {Tr("None", "无"), Tr("+Y is north", "+Y 为北"), Tr("+X is north", "+X 为北"),
                              Tr("-Y is north", "-Y 为北"), Tr("-X is north", "-X 为北")});
    m_position =
        MakeLinePathList(this, {Tr("Start and End", "起点和终点"), Tr("Top/Right", "上/右"), Tr("Lower/Left", "下/左")});
    m_fontSize = new QLineEdit(this);
    m_labelButton = new zr::ZrColorButton(this);
    m_fontWeight = MakeLinePathList(this, {Tr("General", "常规"), Tr("Super Thin", "特细"), Tr("Thin", "细"),
                                   Tr("Medium", "中等"), Tr("Thick", "粗"), Tr("Super Thick", "特粗")});
    m_hOffset = new QLineEdit(this);
    m_vOffset = new QLineEdit(this);
    m_spacing = new QLineEdit(this);
    m_decimate = new QLineEdit(this);
    // An empty edit is a valid answer here and reads as 0 in ReadControls; the placeholder tells
    // the user what leaving it empty means.
    m_spacing->setPlaceholderText(Tr("no limit", "不限"));
    m_decimate->setPlaceholderText(Tr("none", "不抽稀"));
    m_spacing->setToolTip(Tr("Points farther apart (map units) are not joined", "相距更远（地图单位）的点不连线"));
    m_decimate->setToolTip(Tr("Largest deviation (mm on the page) when the paths are simplified",
                              "简化测线路径时的最大偏差（页面毫米）"));

    // The controls were created as children of the dialog; adding them to the layouts below makes
    // them children of the group box they appear in.
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_drawLine);
    checks->addWidget(m_disconnect);
    checks->addStretch(1);

    auto* linesBox = new QGroupBox(Tr("Lines", "测线"), this);
    auto* lines = new QFormLayout(linesBox);
    lines->addRow(Tr("Lines Color", "测线颜色"), m_lineButton);
    lines->addRow(Tr("Lines Weight (mm)", "测线线宽 (mm)"), m_lineWeight);
    lines->addRow(checks);
    lines->addRow(Tr("Draw Point Position", "绘制点位"), m_drawStation);
    lines->addRow(Tr("Points Symbol", "点位符号"), m_stationSymbol);
    lines->addRow(Tr("Fill Color of Points Symbol", "点位符号填充颜色"), m_stationButton);
    lines->addRow(Tr("Points Symbol Size", "点位符号大小"), m_stationSize);
    lines->addRow(Tr("Maximum Point Spacing", "最大点距"), m_spacing);
    lines->addRow(Tr("Decimate Deviation Error", "抽稀偏差"), m_decimate);

    auto* labelsBox = new QGroupBox(Tr("Line Numbers", "线号"), this);
    auto* labels = new QFormLayout(labelsBox);
    labels->addRow(Tr("Draw Lines Number", "绘制线号"), m_drawNumber);
    labels->addRow(Tr("Number Format", "线号格式"), m_format);
    labels->addRow(Tr("Line Direction", "测线方向"), m_direction);
    labels->addRow(Tr("North", "北向"), m_north);
    labels->addRow(Tr("Lines Number Position", "线号位置"), m_position);
    labels->addRow(Tr("Lines Number Font Size", "线号字体大小"), m_fontSize);
    labels->addRow(Tr("Lines Number Color", "线号颜色"), m_labelButton);
    labels->addRow(Tr("Line Number Font Thickness", "线号字体粗细"), m_fontWeight);
    labels->addRow(Tr("Horizontal Offset (mm)", "水平偏移 (mm)"), m_hOffset);
    labels->addRow(Tr("Vertical Offset (mm)", "垂直偏移 (mm)"), m_vOffset);

    auto* columns = new QHBoxLayout;
    columns->addWidget(linesBox, 1, Qt::AlignTop);
    columns->addWidget(labelsBox, 1, Qt::AlignTop);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the selected lines of the database on the map",
                                                     "在地图上绘制数据库的所选测线"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);

    connect(m_lineButton, &QPushButton::clicked, this, [this] { OnLineColor(); });
    connect(m_stationButton, &QPushButton::clicked, this, [this] { OnStationColor(); });
    connect(m_labelButton, &QPushButton::clicked, this, [this] { OnLabelColor(); });
    // Comes last because Initialize writes to every control made above. No settings file can have
    // been named yet at this point.
    Initialize();
}

CDlgLinePathPlot::~CDlgLinePathPlot() = default;

// Only changes where settings are read and written. The controls keep their contents, so the
// stored values of the new file appear at the next Initialize.
void CDlgLinePathPlot::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kLinePathSection, projectFolder);
}

// Member and button must change together: ReadControls and OnOK take the colour from the member,
// while the user sees the button. The same holds for the two setters below.
void CDlgLinePathPlot::SetLineColor(std::uint32_t color)
{
    m_lineColor = color;
    m_lineButton->SetColor(color);
}

void CDlgLinePathPlot::SetStationColor(std::uint32_t color)
{
    m_stationColor = color;
    m_stationButton->SetColor(color);
}

void CDlgLinePathPlot::SetLabelColor(std::uint32_t color)
{
    m_labelColor = color;
    m_labelButton->SetColor(color);
}

// The line colour is the only one of the three that may be answered with "no colour". The answer
// comes through the callback, so the old colour stays when the callback is not run.
void CDlgLinePathPlot::OnLineColor()
{
    zr::plots::AskColor(zr::plots::ColorQuestion::WithNoColor, m_lineColor, this,
                        [this](std::uint32_t color) { SetLineColor(color); });
}

void CDlgLinePathPlot::OnStationColor()
{
    zr::plots::AskColor(zr::plots::ColorQuestion::Plain, m_stationColor, this,
                        [this](std::uint32_t color) { SetStationColor(color); });
}

void CDlgLinePathPlot::OnLabelColor()
{
    zr::plots::AskColor(zr::plots::ColorQuestion::Plain, m_labelColor, this,
                        [this](std::uint32_t color) { SetLabelColor(color); });
}

// Works in two passes, first a default for each control and then the stored settings. Because the
// defaults are written again on every call, nothing left from an earlier use shows through where a
// setting is absent.
void CDlgLinePathPlot::Initialize()
{
    using zr::plots::ApplyStoredIndex;
    m_lineWeight->setText(QStringLiteral("0.15"));
    m_drawLine->setChecked(true);
    m_disconnect->setChecked(true);
    m_drawStation->setCurrentIndex(0);
    m_stationSymbol->setCurrentIndex(1);
    m_stationSize->setText(QStringLiteral("2"));
    m_drawNumber->setCurrentIndex(1);
    m_format->setCurrentIndex(0);
    m_direction->setCurrentIndex(1);
    m_north->setCurrentIndex(1);
    m_position->setCurrentIndex(0);
    m_fontSize->setText(QStringLiteral("2"));
    m_fontWeight->setCurrentIndex(0);
    m_hOffset->setText(QStringLiteral("0"));
    m_vOffset->setText(QStringLiteral("0"));
    m_spacing->clear();
    m_decimate->clear();
    // The colours are gathered in locals so that the station and label values can be corrected
    // before they reach the members and buttons.
    std::uint32_t line = 0, station = 0, label = 0;

    zr::plots::StoredColor(m_settings, QStringLiteral("LineColor"), line);
    m_settings.ApplyText(m_lineWeight, QStringLiteral("LineThick"));
    // An absent or empty entry keeps the default tick. Otherwise "0" clears the box and "1" sets
    // it; a text that is not a number converts to 0 and clears it too.
    if (const QString t = m_settings.Text(QStringLiteral("kDrawLine")); !t.isEmpty())
        m_drawLine->setChecked(t.toInt() != 0);
    if (const QString t = m_settings.Text(QStringLiteral("kInterrupt")); !t.isEmpty())
        m_disconnect->setChecked(t.toInt() != 0);
    ApplyStoredIndex(m_settings, m_drawStation, QStringLiteral("DrawStation"));
    ApplyStoredIndex(m_settings, m_stationSymbol, QStringLiteral("StationSymbol"));
    zr::plots::StoredColor(m_settings, QStringLiteral("StationColor"), station);
    m_settings.ApplyText(m_stationSize, QStringLiteral("StationSymbolSize"));
    // The line number switch is kept under "DrawTicks", matching the parameter it fills. This key
    // and the ones below must be spelled exactly as in OnOK, odd spellings such as "LabelFromat"
    // and "LagerGaps" included, or the saved value is not found again.
    ApplyStoredIndex(m_settings, m_drawNumber, QStringLiteral("DrawTicks"));
    ApplyStoredIndex(m_settings, m_format, QStringLiteral("LabelFromat"));
    ApplyStoredIndex(m_settings, m_direction, QStringLiteral("LineDirection"));
    ApplyStoredIndex(m_settings, m_north, QStringLiteral("CompassDirection"));
    ApplyStoredIndex(m_settings, m_position, QStringLiteral("LabelLocation"));
    m_settings.ApplyText(m_fontSize, QStringLiteral("FontSize"));
    zr::plots::StoredColor(m_settings, QStringLiteral("LabelColor"), label);
    ApplyStoredIndex(m_settings, m_fontWeight, QStringLiteral("LabelWeight"));
    m_settings.ApplyText(m_hOffset, QStringLiteral("LabelHOffset"));
    m_settings.ApplyText(m_vOffset, QStringLiteral("LabelVOffset"));
    m_settings.ApplyText(m_spacing, QStringLiteral("LagerGaps"));
    m_settings.ApplyText(m_decimate, QStringLiteral("Resolution"));
    // The plain colour buttons never hold "no colour".
    if (station >= static_cast<std::uint32_t>(zr::model::kNoColor))
        station = 0;
    if (label >= static_cast<std::uint32_t>(zr::model::kNoColor))
        label = 0;
    // The line colour is passed on uncorrected, since its colour question does allow "no colour".
    SetLineColor(line);
    SetStationColor(station);
    SetLabelColor(label);
}

// Makes no checks of its own: a text that is no number becomes 0 and a list without a selection
// gives -1. OnOK therefore runs the input checks before calling it.
zr::items::LinePathParam CDlgLinePathPlot::ReadControls() const
{
    const auto number = [](const QLineEdit* edit) { return edit->text().trimmed().toDouble(); };
    zr::items::LinePathParam p;
    // The parameter is signed while the member is unsigned. The cast keeps the bits, so 0xFFFFFFFF
    // becomes -1.
    p.LineColor = static_cast<std::int32_t>(m_lineColor);
    p.LineThick = number(m_lineWeight);
    p.kDrawLine = m_drawLine->isChecked() ? 1 : 0;
    p.kInterrupt = m_disconnect->isChecked() ? 1 : 0;
    p.DrawStation = m_drawStation->currentIndex();
    p.StationSymbol = m_stationSymbol->currentIndex();
    p.StationColor = static_cast<std::int32_t>(m_stationColor);
    p.StationSymbolSize = number(m_stationSize);
    p.DrawTicks = m_drawNumber->currentIndex();
    p.LabelFromat = m_format->currentIndex();
    p.LineDirection = m_direction->currentIndex();
    p.CompassDirection = m_north->currentIndex();
    p.LabelLocation = m_position->currentIndex();
    p.FontSize = number(m_fontSize);
    p.LabelColor = static_cast<std::int32_t>(m_labelColor);
    p.LabelWeight = m_fontWeight->currentIndex();
    p.LabelHOffset = number(m_hOffset);
    p.LabelVOffset = number(m_vOffset);
    p.LagerGaps = number(m_spacing);   // an empty text reads 0
    p.Resolution = number(m_decimate); // likewise
    // These two have no control and are set to 0.0 explicitly.
    p.Reserved1 = 0.0;
    p.Reserved2 = 0.0;
    return p;
}

// Does not close the dialog; accept does that when this returns true. It can therefore be called
// on its own to check, apply and save.
bool CDlgLinePathPlot::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_lineWeight, kPositiveReal, true);
    AddCheckEditBox(m_fontSize, kPositiveReal, true);
    AddCheckEditBox(m_stationSize, kPositiveReal, true);
    // The offsets are checked as plain reals, unlike the sizes above, which leaves room for shifts
    // in the negative direction.
    AddCheckEditBox(m_hOffset, kReal, true);
    AddCheckEditBox(m_vOffset, kReal, true);
    for (QComboBox* list : {m_drawNumber, m_position, m_fontWeight, m_drawStation, m_stationSymbol, m_direction, m_north})
        AddCheckComboBox(list, kTextNotEmpty, true);
    // The check is added only when something was typed, because an empty spacing means no limit.
    // Blanks alone count as empty. The deviation below is treated alike.
    if (!m_spacing->text().trimmed().isEmpty())
        AddCheckEditBox(m_spacing, kReal, true);
    if (!m_decimate->text().trimmed().isEmpty())
        AddCheckEditBox(m_decimate, kReal, true);
    if (!CheckControlSet())
        return false;

    const zr::items::LinePathParam param = ReadControls();
    // The handler may refuse by returning false; the dialog then stays open and nothing has been
    // saved. Without a handler the parameters are simply accepted.
    if (m_apply && !m_apply(param))
        return false;
    // Set only after the handler agreed, so GetParams keeps giving the last accepted set while the
    // user is still editing.
    m_param = param;

    const auto index = [](const QComboBox* list) { return QString::number(list->currentIndex()); };
    // Written from the unsigned member and not from the signed parameter, so 0xFFFFFFFF is saved
    // as 4294967295 and not as -1.
    m_settings.SetText(QStringLiteral("LineColor"), QString::number(m_lineColor));
    // Number fields are saved as typed, not as converted. An empty spacing thus comes back empty
    // instead of as "0".
    m_settings.SetText(QStringLiteral("LineThick"), m_lineWeight->text());
    m_settings.SetText(QStringLiteral("kDrawLine"), QString::number(param.kDrawLine));
    m_settings.SetText(QStringLiteral("kInterrupt"), QString::number(param.kInterrupt));
    m_settings.SetText(QStringLiteral("DrawStation"), index(m_drawStation));
    m_settings.SetText(QStringLiteral("StationSymbol"), index(m_stationSymbol));
    m_settings.SetText(QStringLiteral("StationColor"), QString::number(m_stationColor));
    m_settings.SetText(QStringLiteral("StationSymbolSize"), m_stationSize->text());
    m_settings.SetText(QStringLiteral("DrawTicks"), index(m_drawNumber));
    m_settings.SetText(QStringLiteral("LabelFromat"), index(m_format));
    m_settings.SetText(QStringLiteral("LineDirection"), index(m_direction));
    m_settings.SetText(QStringLiteral("CompassDirection"), index(m_north));
    m_settings.SetText(QStringLiteral("LabelLocation"), index(m_position));
    m_settings.SetText(QStringLiteral("FontSize"), m_fontSize->text());
    m_settings.SetText(QStringLiteral("LabelColor"), QString::number(m_labelColor));
    m_settings.SetText(QStringLiteral("LabelWeight"), index(m_fontWeight));
    m_settings.SetText(QStringLiteral("LabelHOffset"), m_hOffset->text());
    m_settings.SetText(QStringLiteral("LabelVOffset"), m_vOffset->text());
    m_settings.SetText(QStringLiteral("LagerGaps"), m_spacing->text());
    m_settings.SetText(QStringLiteral("Resolution"), m_decimate->text());
    m_settings.Write();
    return true;
}

// Overrides the dialog's closing step so that any call of accept passes through OnOK first. The
// base class version is called by name, since a plain accept would call this method again.
void CDlgLinePathPlot::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Copies the last accepted parameters into the caller's object and returns that same object, so
// the call can be used inside an expression. Edits not yet confirmed with OK are not included.
zr::items::LinePathParam& CDlgLinePathPlot::GetParams(zr::items::LinePathParam& out) const
{
    out = m_param;
    return out;
}
