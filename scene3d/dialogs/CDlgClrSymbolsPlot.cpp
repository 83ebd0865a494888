// "3D Symbol Map": its controls, the statistics of the draw column, the
// remembered inputs and the build of the symbol plot layer on OK.
#include "scene3d/dialogs/CDlgClrSymbolsPlot.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/ItemsFeedback.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DSymbolPlots.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using zr::mapdlg::Tr;
using zr::scene3d::C3DSymbolPlots;

namespace {

// Red, green and blue are 20 each, a dark grey. It holds until the settings or an edited layer
// supply another colour.
constexpr std::uint32_t kSymbolStartColor = 0x141414;
// Rows between two progress reports of the statistics.
constexpr int kSymbolProgressRows = 10000;

// A remembered list index: an index the list does not have selects nothing.
void ApplyRememberedSymbolIndex(const zr::mapdlg::MapDialogSettings& settings, QComboBox* list, const QString& key)
{
    const QString text = settings.Text(key);
    // A key that was never stored leaves the list on the default that OnInitDialog chose.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int index = text.toInt(&ok);
    // With the five symbol shapes, "4" selects the last one, while "5", "-2" or "abc" clear the
    // selection. An editable default is not kept in that case: the empty text is what the checks
    // in OnOK look for.
    list->setCurrentIndex(ok && index >= 0 && index < list->count() ? index : -1);
}

bool SymbolTableNamed(const QString& name) { return name.endsWith(QStringLiteral(".tbl"), Qt::CaseInsensitive); }

} // namespace

namespace zr::scene3d {

// The limit itself belongs to the larger size: 999 points give "1" and 1000 give "3". No points at
// all also give "1".
QString DefaultSymbolSizeText(long long selectedPoints)
{
    return QString::asprintf("%d", selectedPoints < 1000 ? 1 : 3);
}

void SymbolClipTexts(double minimum, double maximum, QString& low, QString& high)
{
    // Widens the range by one percent of its span on both sides, so the extreme values do not lie
    // exactly on a bound. For 100 to 300, d is 2 and the bounds become 98 and 302. If all values
    // are equal, d is 0 and both bounds are that value.
    const double d = (maximum - minimum) * 0.01;
    low = zr::FormatTrimmed(minimum - d);
    high = zr::FormatTrimmed(maximum + d);
}

} // namespace zr::scene3d

// Only creates, lays out and connects the controls. The lists stay empty until OnInitDialog, which
// needs the database.
CDlgClrSymbolsPlot::CDlgClrSymbolsPlot(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Symbol Map", "三维符号图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DSymbolMap.htm"));

    const auto combo = [this](const QString& tip, int id) {
        auto* c = new QComboBox(this);
        c->setToolTip(tip);
        SetControlId(c, id);
        return c;
    };
    const auto edit = [this](const QString& tip, int id) { return zr::scene3d::Make3DEdit(this, tip, id); };
    m_drawColumn = combo(Tr("The column that gives each symbol its height", "给出每个符号高度的列"), kDrawColumn);
    m_maskColumn = combo(Tr("Rows where this column is empty are left out", "此列为空的行不绘制"), kMaskColumn);
    m_symbolType = combo(Tr("The shape of every symbol", "符号形状"), kSymbolType);
    m_symbolSize = edit(Tr("Radius of a symbol in map units", "符号半径（地图单位）"), kSymbolSize);
    m_defaultSize = new QPushButton(Tr("Default", "默认"), this);
    m_defaultSize->setToolTip(Tr("1 below 1000 selected points, else 3", "选中点数少于1000为1，否则为3"));
    // Qt makes push buttons in a dialog auto-default, so Enter in a field could otherwise press
    // this one and overwrite the symbol size.
    m_defaultSize->setAutoDefault(false);
    SetControlId(m_defaultSize, kDefaultSize);
    m_clipMin = edit(Tr("Lower height bound; empty: none", "高度下限；空为不裁剪"), kClipMin);
    m_clipMax = edit(Tr("Upper height bound; empty: none", "高度上限；空为不裁剪"), kClipMax);
    m_colorType = combo(Tr("One colour, or colours by a column's values", "单一颜色或按列值着色"), kColorType);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("Colour of every symbol", "所有符号的颜色"));
    SetControlId(m_colorButton, kSingleColor);
    m_colorReference = combo(Tr("The column whose values colour the symbols", "其值决定符号颜色的列"),
                             kColorReference);
    m_transform = combo(Tr("How values are spread over the colours", "数值到颜色的变换方法"), kTransform);
    m_template = edit(Tr("Colour template (.tbl)", "颜色模板（.tbl）"), kColorTemplate);
    m_browse = zr::scene3d::Make3DBrowseButton(this, Tr("Choose the colour template", "选择颜色模板"), kBrowse);

    auto* form = new QFormLayout;
    form->addRow(Tr("Draw Column", "绘制列"), m_drawColumn);
    form->addRow(Tr("Mask Column", "掩码列"), m_maskColumn);
    form->addRow(Tr("Symbol Type", "符号类型"), m_symbolType);
    form->addRow(Tr("Symbol Size(mm)", "符号大小(mm)"), zr::mapdlg::FieldWithButton(m_symbolSize, m_defaultSize));
    form->addRow(Tr("Minimum Clipping", "最小裁剪"), m_clipMin);
    form->addRow(Tr("Maximum Clipping", "最大裁剪"), m_clipMax);
    form->addRow(Tr("Color Type", "颜色类型"), m_colorType);
    form->addRow(Tr("Single Color", "单一颜色"), m_colorButton);
    form->addRow(Tr("Color Reference", "颜色参考"), m_colorReference);
    form->addRow(Tr("Transform Methods", "变换方法"), m_transform);
    form->addRow(Tr("Color Template", "颜色模板"), zr::mapdlg::FieldWithButton(m_template, m_browse));

    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Build the symbol layer", "生成符号图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(420);

    // `activated` fires only on a choice by the user, so restoring the column in code does not
    // start a scan of the data. The colour type uses currentIndexChanged, which also fires on
    // changes made in code; that is why its signals are blocked while it is filled or restored.
    connect(m_drawColumn, &QComboBox::activated, this, [this](int) { OnDrawColumnChanged(); });
    connect(m_defaultSize, &QPushButton::clicked, this, [this] { OnDefaultSize(); });
    connect(m_colorType, &QComboBox::currentIndexChanged, this, [this](int) { OnColorTypeChanged(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnPickColor(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
}

CDlgClrSymbolsPlot::~CDlgClrSymbolsPlot() = default;

void CDlgClrSymbolsPlot::SetSingleColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// Needs the database and any edited layer set beforehand. The order matters: the lists are filled,
// defaults chosen, then the layer or the remembered inputs are applied by list position, and last
// the parts that depend on those choices are refreshed.
void CDlgClrSymbolsPlot::OnInitDialog()
{
    m_result = nullptr;
    // The columns of the current line, in column order.
    zrtool::FillColumnCombo(m_drawColumn, m_db);
    zrtool::FillColumnCombo(m_maskColumn, m_db);
    zrtool::FillColumnCombo(m_colorReference, m_db);
    // "None" moves the columns down by one: column k is entry k + 1 in this list, but entry k in
    // the draw and colour lists.
    m_maskColumn->insertItem(0, Tr("None", "无"));
    m_maskColumn->setCurrentIndex(0);
    // Picks the first column that is neither X nor Y: with X at 0 and Y at 1 this is column 2. It
    // stays -1, nothing selected, without a database or when no other column exists.
    int first = -1;
    if (m_db) {
        for (int i = 0; i < m_drawColumn->count(); ++i)
            if (i != m_db->GetXIndex() && i != m_db->GetYIndex()) {
                first = i;
                break;
            }
    }
    m_drawColumn->setCurrentIndex(first);
    m_colorReference->setCurrentIndex(first);

    m_symbolType->clear();
    m_symbolType->addItems({Tr("Sphere", "球体"), Tr("Cube", "立方体"), Tr("Cylinder", "圆柱"), Tr("Cone", "圆锥"),
                            Tr("Point", "点")});
    m_symbolType->setCurrentIndex(0);
    m_symbolSize->setText(QStringLiteral("1.0"));
    // Clearing and filling would fire currentIndexChanged in the middle of the setup;
    // OnColorTypeChanged is called once at the end instead.
    m_colorType->blockSignals(true);
    m_colorType->clear();
    m_colorType->addItems({Tr("Single Color", "单一颜色"), Tr("Variable Color", "可变颜色")});
    m_colorType->setCurrentIndex(0);
    m_colorType->blockSignals(false);
    m_color = kSymbolStartColor;
    m_transform->clear();
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setCurrentIndex(0);

    // The template is kept in two parts: the edit shows only the file name, and m_tableDir holds
    // its folder until OnOK joins them again.
    QString table = m_defaultTable;
    if (table.isEmpty())
        table = CMainFrame::GetDefaultColorTable();
    m_tableDir = zr::scene3d::DialogFolderOf(table);
    m_template->setText(zr::scene3d::DialogNameOf(table));

    if (m_edited)
        ApplyEditedLayer();
    else
        LoadSettings();
    m_colorButton->SetColor(m_color);
    // Called by hand because setting the index in code does not emit `activated`. It has to follow
    // the restore above, since it scans whichever column is now selected.
    OnDrawColumnChanged();
    // Brings the enabled state of the colour controls in line with the type that was restored
    // while signals were blocked.
    OnColorTypeChanged();
}

void CDlgClrSymbolsPlot::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    ApplyRememberedSymbolIndex(settings, m_drawColumn, QStringLiteral("ZChannel"));
    ApplyRememberedSymbolIndex(settings, m_maskColumn, QStringLiteral("MaskChannel"));
    ApplyRememberedSymbolIndex(settings, m_symbolType, QStringLiteral("SymbolType"));
    settings.ApplyText(m_symbolSize, QStringLiteral("SymbolSize"));
    settings.ApplyText(m_clipMin, QStringLiteral("ClipMin"));
    settings.ApplyText(m_clipMax, QStringLiteral("ClipMax"));
    m_colorType->blockSignals(true);
    ApplyRememberedSymbolIndex(settings, m_colorType, QStringLiteral("ColorType"));
    m_colorType->blockSignals(false);
    // SaveSettings writes the colour as an unsigned decimal, so the start colour 0x141414 is
    // stored as "1315860". Without a stored value m_color stays as it is; the caller repaints the
    // button.
    if (const QString colour = settings.Text(QStringLiteral("FixedColor")); !colour.isEmpty())
        m_color = std::uint32_t(colour.toLongLong());
    ApplyRememberedSymbolIndex(settings, m_colorReference, QStringLiteral("ColorChannel"));
    ApplyRememberedSymbolIndex(settings, m_transform, QStringLiteral("ColorMode"));
    settings.ApplyText(m_template, QStringLiteral("ColorTblName"));
}

// Fills the controls from the layer and leaves the layer itself alone. OnOK builds a new layer
// from the controls, so a setting added to the build has to be read back here too.
void CDlgClrSymbolsPlot::ApplyEditedLayer()
{
    const C3DSymbolPlots& l = *m_edited;
    // A layer can name a column that the current list does not have. The selection is then cleared
    // rather than moved to a different column.
    const auto select = [](QComboBox* list, int index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    };
    select(m_drawColumn, l.ZChannel);
    select(m_maskColumn, l.MaskChannel);
    select(m_symbolType, l.SymbolType);
    // The layer holds twice the entered size, so it is halved here: a SymbolSize of 3 shows as
    // 1.5. OnOK doubles it again.
    m_symbolSize->setText(zr::FormatTrimmed(double(l.SymbolSize) / 2.0));
    // In the layer -1.0 marks a bound that is not set, and the form shows that as an empty field.
    // OnOK does the reverse.
    m_clipMin->setText(l.ClipMin == -1.0 ? QString() : zr::FormatTrimmed(l.ClipMin));
    m_clipMax->setText(l.ClipMax == -1.0 ? QString() : zr::FormatTrimmed(l.ClipMax));
    m_colorType->blockSignals(true);
    select(m_colorType, l.ColorType);
    m_colorType->blockSignals(false);
    m_color = std::uint32_t(l.FixedColor);
    select(m_colorReference, l.ColorChannel);
    select(m_transform, l.ColorMode);
    // A layer without a template path keeps the default table that OnInitDialog has already filled
    // in.
    if (!l.ColorTblPath.isEmpty()) {
        m_tableDir = zr::scene3d::DialogFolderOf(l.ColorTblPath);
        m_template->setText(zr::scene3d::DialogNameOf(l.ColorTblPath));
    }
}

void CDlgClrSymbolsPlot::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    // Positions are stored rather than column names, and a list without a selection is stored as
    // -1, which clears the list again on loading.
    const auto index = [](const QComboBox* list) { return QString::asprintf("%d", list->currentIndex()); };
    settings.SetText(QStringLiteral("ZChannel"), index(m_drawColumn));
    settings.SetText(QStringLiteral("MaskChannel"), index(m_maskColumn));
    settings.SetText(QStringLiteral("SymbolType"), index(m_symbolType));
    settings.SetText(QStringLiteral("SymbolSize"), m_symbolSize->text());
    settings.SetText(QStringLiteral("ClipMin"), m_clipMin->text());
    settings.SetText(QStringLiteral("ClipMax"), m_clipMax->text());
    settings.SetText(QStringLiteral("ColorType"), index(m_colorType));
    settings.SetText(QStringLiteral("FixedColor"), QString::number(m_color));
    settings.SetText(QStringLiteral("ColorChannel"), index(m_colorReference));
    settings.SetText(QStringLiteral("ColorMode"), index(m_transform));
    settings.SetText(QStringLiteral("ColorTblName"), m_template->text());
    settings.Write();
}

// Finds the smallest and largest value of the draw column over the selected lines and writes the
// widened range into the two clip fields. Returns false, with the fields untouched, when there is
// no database or column, when the scan is cancelled, or when no value is found.
bool CDlgClrSymbolsPlot::OnDrawColumnChanged()
{
    const int column = m_drawColumn->currentIndex() < 0 ? -1 : zrtool::CurrentColumn(m_drawColumn);
    if (!m_db || column < 0)
        return false;
    namespace items = zr::items;
    items::SetProgressTitle(Tr("Statistical Data...", "统计数据..."));
    items::BeginProgress(500);
    items::StepProgress(0, 100);
    double minimum = 0, maximum = 0;
    bool found = false;
    const int lines = m_db->GetLineCount();
    for (int l = 0; l < lines; ++l) {
        if (!m_db->GetLineSelect(l))
            continue;
        ZrLine* line = m_db->GetLine(l);
        const ZrChannel* channel = line ? line->GetChannel(column) : nullptr;
        // A selected line without this channel is skipped, so it does not stop the statistics of
        // the others.
        if (!channel)
            continue;
        const std::vector<double> values = channel->GetChannelValues();
        const long long rows = (long long)values.size();
        for (long long k = 0; k < rows; ++k) {
            // Reports at row 0 and then at each 10000th row; a false return ends the scan. The
            // position treats earlier lines as being as long as this one: with 3 lines of 20000
            // rows, row 10000 of the second line reports 30000 of 60000. Both numbers are computed
            // as long long and capped at the largest int, because large databases could overflow
            // it.
            if (k % kSymbolProgressRows == 0 &&
                !items::StepProgress(int(std::min<long long>(k + l * rows, 0x7FFFFFFF)),
                                     int(std::min<long long>((long long)lines * std::max(rows, 1LL), 0x7FFFFFFF)))) {
                // The progress display has to be closed on this early exit as well as at the
                // normal end.
                items::EndProgress();
                return false;
            }
            const double v = values[size_t(k)];
            if (v == ZR_NULL_VALUE)
                continue;
            // The first value found seeds both ends. Starting from the initial zeros would give a
            // column of 50 to 80 a minimum of 0.
            minimum = found ? std::min(minimum, v) : v;
            maximum = found ? std::max(maximum, v) : v;
            found = true;
        }
    }
    items::StepProgress(100, 100);
    items::EndProgress();
    if (!found)
        return false;
    QString low, high;
    zr::scene3d::SymbolClipTexts(minimum, maximum, low, high);
    m_clipMin->setText(low);
    m_clipMax->setText(high);
    return true;
}

void CDlgClrSymbolsPlot::OnDefaultSize()
{
    // Counts all points of the selected lines, whether or not the draw column has a value there.
    // Without a database the count stays 0, which gives the small size.
    long long points = 0;
    if (m_db)
        for (int l = 0; l < m_db->GetLineCount(); ++l)
            if (m_db->GetLineSelect(l))
                if (ZrLine* line = m_db->GetLine(l))
                    points += line->GetPointCount();
    m_symbolSize->setText(zr::scene3d::DefaultSymbolSizeText(points));
}

void CDlgClrSymbolsPlot::OnColorTypeChanged()
{
    // Entry 1 is "Variable Color". The fixed colour and the column, transform and template
    // controls exclude each other, so just one group is enabled; OnOK checks the second group only
    // in this mode.
    const bool variable = m_colorType->currentIndex() == 1;
    m_colorButton->setEnabled(!variable);
    m_colorReference->setEnabled(variable);
    m_transform->setEnabled(variable);
    m_template->setEnabled(variable);
    m_browse->setEnabled(variable);
}

void CDlgClrSymbolsPlot::OnPickColor()
{
    QColor chosen;
    // m_color keeps red in the lowest byte, then green, then blue, which is not the order of
    // QColor's own packed value, so the bytes are taken apart by hand.
    const QColor initial = QColor(int(m_color & 0xFF), int((m_color >> 8) & 0xFF), int((m_color >> 16) & 0xFF));
    if (!zr::ZrColorPicker::GetColor(initial, chosen, this))
        return;
    // Packs the bytes in the same order as above: red 255, green 128, blue 0 gives 0x0080FF.
    SetSingleColor(std::uint32_t(chosen.red()) | (std::uint32_t(chosen.green()) << 8) |
                   (std::uint32_t(chosen.blue()) << 16));
}

void CDlgClrSymbolsPlot::OnBrowseTemplate()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Color Template", "颜色模板"), m_tableDir,
                                                           QStringLiteral("Files (*.tbl)"), this);
    if (path.isEmpty())
        return;
    // The folder and the name have to change together, because OnOK joins them into the path it
    // checks. A cancelled picker returned above and left both alone.
    m_tableDir = zr::scene3d::DialogFolderOf(path);
    m_template->setText(zr::scene3d::DialogNameOf(path));
}

QString CDlgClrSymbolsPlot::LayerName() const
{
    QString db = m_db ? m_db->GetDbName() : QString();
    // Cuts only after the last dot, so "area.v2.db" becomes "area.v2" and, with draw column "Au",
    // the layer is named "Symbol_area.v2_Au". A name without a dot is used whole.
    if (const int dot = db.lastIndexOf(QLatin1Char('.')); dot >= 0)
        db = db.left(dot);
    return QStringLiteral("Symbol_%1_%2").arg(db, m_drawColumn->currentText());
}

// Checks the form, asks before replacing a layer, builds, and only then changes the scene. Each
// false return leaves the dialog open with the scene's layers as they were.
bool CDlgClrSymbolsPlot::OnOK()
{
    if (!m_scene || !m_db)
        return false;
    const bool variable = m_colorType->currentIndex() == 1;
    ClearCheckSet();
    AddCheckComboBox(m_drawColumn, kTextNotEmpty, true, Tr("Draw Column", "绘制列"));
    AddCheckComboBox(m_maskColumn, kTextNotEmpty, true, Tr("Mask Column", "掩码列"));
    AddCheckComboBox(m_symbolType, kTextNotEmpty, true, Tr("Symbol Type", "符号类型"));
    AddCheckEditBox(m_symbolSize, kPositiveReal, true, Tr("Symbol Size(mm)", "符号大小(mm)"));
    // These controls are disabled for a single colour, so an empty template or an unselected
    // colour column must not block OK in that mode.
    if (variable) {
        AddCheckComboBox(m_colorType, kTextNotEmpty, true, Tr("Color Type", "颜色类型"));
        AddCheckComboBox(m_colorReference, kTextNotEmpty, true, Tr("Color Reference", "颜色参考"));
        AddCheckComboBox(m_transform, kTextNotEmpty, true, Tr("Transform Methods", "变换方法"));
        AddCheckEditBox(m_template, kTextNotEmpty, true, Tr("Color Template", "颜色模板"));
    }
    if (!CheckControlSet())
        return false;

    const auto clip = [](const QLineEdit* e) {
        const QString t = e->text().trimmed();
        return t.isEmpty() ? -1.0 : zr::Atof(t);
    };
    QString tablePath;
    if (variable) {
        QString name = m_template->text().trimmed();
        // The extension may be left out: "rainbow" becomes "rainbow.tbl", while "Rainbow.TBL" is
        // kept because the test ignores case.
        if (!SymbolTableNamed(name))
            name += QStringLiteral(".tbl");
        tablePath = zr::scene3d::DialogPathIn(m_tableDir, name);
        // Tested before the replace question and the build, so a wrong template name costs neither
        // an answer nor a long wait.
        if (!QFileInfo(tablePath).isFile()) {
            zr::scene3d::Tell3D(QStringLiteral("The color template does not exist!"),
                                QStringLiteral("颜色模板不存在！"), this);
            return false;
        }
    }

    const QString name = LayerName();
    // Asked before the build so that a refusal wastes no work. The existing layer is not removed
    // yet, since the build can still fail.
    if (m_scene->FindLayer(name) && !zr::scene3d::AskReplace3DLayer(name, this))
        return false;

    // Built apart from the scene: the old layer goes only once this succeeded.
    auto built = std::make_unique<C3DSymbolPlots>();
    built->SetName(name);
    built->ZChannel = zrtool::CurrentColumn(m_drawColumn);
    // Stored as the list position, with "None" as 0 and column k as k + 1; ApplyEditedLayer
    // selects it by that same position. ZChannel above takes the column number instead.
    built->MaskChannel = m_maskColumn->currentIndex();
    built->SymbolType = m_symbolType->currentIndex();
    // The form takes a radius and the layer holds double that: "1.5" is stored as 3.
    built->SymbolSize = float(2.0 * zr::Atof(m_symbolSize->text()));
    built->ClipMin = clip(m_clipMin);
    built->ClipMax = clip(m_clipMax);
    built->ColorType = variable ? 1 : 0;
    built->FixedColor = std::int32_t(m_color);
    built->ColorChannel = variable ? zrtool::CurrentColumn(m_colorReference) : 0;
    built->ColorMode = variable ? m_transform->currentIndex() : 0;
    built->ColorTblPath = tablePath;

    bool ok = false;
    {
        // Makes the scene's GL context current for the build. The braces end the scope right after
        // it, before the settings are written and the layers are exchanged.
        const zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        ok = built->BuildFromDatabase(m_db);
    }
    // Saved before the result is tested, so the inputs are remembered even when the build fails or
    // is cancelled.
    SaveSettings();
    if (!ok)
        return false; // the layer said why; the scene is as it was
    // Looked up again by name after the build. The old layer goes first, so the scene does not
    // hold two layers under one name.
    if (zr::scene3d::C3DLayer* old = m_scene->FindLayer(name))
        m_scene->RemoveLayer(old);
    // Taken before the move, which leaves `built` empty. The dialog keeps a plain pointer only,
    // for ResultLayer.
    m_result = built.get();
    m_scene->AddLayer(std::move(built));
    accept();
    return true;
}

namespace zr::scene3d {

bool Run3DSymbolPlotDialog(QWidget* parent, Zr3DBase& scene, ZrDataBase* db, const C3DSymbolPlots* edited)
{
    if (!db) {
        Tell3D(QStringLiteral("No database is open: open the survey database first."),
               QStringLiteral("没有打开的数据库：请先打开测量数据库。"), parent);
        return false;
    }
    CDlgClrSymbolsPlot dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetDatabase(db);
    dialog.SetEditedLayer(edited);
    // The settings file must be set before OnInitDialog, which loads the remembered inputs.
    // Without a project folder it is not set at all.
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    // True needs both an accepted dialog and a layer that was built, so a cancelled dialog gives
    // false.
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
