// "3D Line": its controls, the remembered inputs and the build of the line
// path layer on OK.
#include "scene3d/dialogs/CDlg3DLinePathPlot.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourColorRef.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/C3DText.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DLinePath.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DLinePath;

namespace {

// A list of fixed choices with a tooltip and control id.
QComboBox* LinePathChoiceList(QWidget* owner, const QString& tip, int id)
{
    auto* list = new QComboBox(owner);
    list->setToolTip(tip);
    CZoralDialogEx::SetControlId(list, id);
    return list;
}

// Clearing first lets OnInitDialog run again without doubling the entries. Where an entry sits in
// the list is its value: ApplyInputs stores the current index in the layer, so the order of
// `entries` is part of the data.
void FillLinePathChoices(QComboBox* list, const QStringList& entries, int selected)
{
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(selected);
}

// What the dialog sets of a layer, from one layer to another.
void CopyLinePathInputs(const C3DLinePath& from, C3DLinePath& to)
{
    // These are the same eleven fields that ApplyInputs writes, and the two lists must stay equal.
    // A field added there but not here would keep its new value in an edited layer after a build
    // that was cancelled.
    to.XChannel = from.XChannel;
    to.YChannel = from.YChannel;
    to.ZChannel = from.ZChannel;
    to.ZConstant = from.ZConstant;
    to.LineWidth = from.LineWidth;
    to.LineColor = from.LineColor;
    to.Smooth = from.Smooth;
    to.DrawLabel = from.DrawLabel;
    to.LabelFormat = from.LabelFormat;
    to.LabelLocation = from.LabelLocation;
    to.FontSize = from.FontSize;
}

} // namespace

// Only makes and wires the controls. The lists stay empty until OnInitDialog, because the columns
// come from the database that the opener sets after construction.
CDlg3DLinePathPlot::CDlg3DLinePathPlot(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Line", "三维测线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DLines.htm"));

    const auto column = [this](const QString& tip, int id) {
        auto* list = LinePathChoiceList(this, tip, id);
        list->setMinimumContentsLength(16);
        return list;
    };
    m_xColumn = column(Tr("The column of the easting of every point", "每个点的X坐标列"), kXColumn);
    m_yColumn = column(Tr("The column of the northing of every point", "每个点的Y坐标列"), kYColumn);
    m_zColumn = column(Tr("The column of the height of every point, or one height typed for all",
                          "每个点的高程列，或为所有点输入一个高程"),
                       kZColumn);
    // The box takes free text because a typed number is a constant height. Without NoInsert,
    // pressing Enter would add that number to the list, where ApplyInputs could then match it as a
    // column name.
    m_zColumn->setEditable(true);
    m_zColumn->setInsertPolicy(QComboBox::NoInsert);
    m_lineWidth = zr::scene3d::Make3DEdit(this, Tr("Line width in pixels", "线宽（像素）"), kLineWidth);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("Colour of the lines", "测线颜色"));
    SetControlId(m_colorButton, kLineColor);
    m_smooth = LinePathChoiceList(this, Tr("Whether lines are drawn smoothed", "是否平滑绘制测线"), kSmooth);
    m_drawLabel = LinePathChoiceList(this, Tr("Write the line's name at its ends", "在测线端点标注线号"), kDrawLabel);
    m_labelFormat = LinePathChoiceList(this, Tr("What a label says, shown for line T100.2 of flight 14",
                                        "标注内容（以架次14的测线T100.2为例）"),
                               kLabelFormat);
    m_labelLocation = LinePathChoiceList(this, Tr("Which end of a line is labelled", "标注测线的哪一端"), kLabelLocation);
    m_fontSize = zr::scene3d::Make3DEdit(this, Tr("Label height in pixels", "标注字高（像素）"), kFontSize);

    auto* form = new QFormLayout;
    form->addRow(Tr("X Column", "X列"), m_xColumn);
    form->addRow(Tr("Y Column", "Y列"), m_yColumn);
    form->addRow(Tr("Z Column", "Z列"), m_zColumn);
    form->addRow(Tr("Line Weight (pixels)", "线宽（像素）"), m_lineWidth);
    form->addRow(Tr("Line Color", "线颜色"), m_colorButton);
    form->addRow(Tr("Line Smooth", "线平滑"), m_smooth);
    form->addRow(Tr("Draw Lines Number", "标注线号"), m_drawLabel);
    form->addRow(Tr("Line Number Format", "线号格式"), m_labelFormat);
    form->addRow(Tr("Lines Number Position", "线号位置"), m_labelLocation);
    form->addRow(Tr("Lines Number Font Size", "线号字号"), m_fontSize);

    // OK runs OnOK, which calls accept() itself once the layer stands, so a failed check or build
    // leaves the dialog open.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Build the line layer", "生成测线图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(420);
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnLineColor(); });
}

CDlg3DLinePathPlot::~CDlg3DLinePathPlot() = default;

QString CDlg3DLinePathPlot::LayerNameFor(const QString& dbFileName)
{
    // Four characters are cut whatever they are: "survey.abc" gives "Line_survey", and a name of
    // four characters or fewer gives just "Line_". The clamp to 0 matters because QString::left
    // returns the whole string for a negative count.
    return QStringLiteral("Line_") + dbFileName.left(std::max<qsizetype>(0, dbFileName.size() - 4));
}

// Keeps the stored colour and the button in step. OnInitDialog and LoadSettings write m_color
// directly and therefore need the SetColor call at the end of OnInitDialog.
void CDlg3DLinePathPlot::SetLineColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

void CDlg3DLinePathPlot::OnInitDialog()
{
    // Forgets an earlier run, so ResultLayer() stays null until OnOK succeeds.
    m_result = nullptr;
    FillLinePathChoices(m_smooth, {Tr("Smooth", "平滑"), Tr("No Smoothing", "不平滑")}, 0);
    FillLinePathChoices(m_drawLabel, {Tr("No", "否"), Tr("Yes", "是")}, 0);
    // The default 3 is "T100". The positions are kept in layers and in the settings, so new
    // entries belong at the end; one put in the middle would change what stored numbers mean.
    FillLinePathChoices(m_labelFormat,
         {Tr("All", "全部"), QStringLiteral("T100.2:14"), QStringLiteral("100"), QStringLiteral("T100"),
          QStringLiteral("T100.2"), QStringLiteral("100:14"), QStringLiteral("100.2:14"), Tr("Type Only", "仅类型"),
          Tr("Lines Only", "仅线号"), Tr("Flight Only", "仅架次")},
         3);
    FillLinePathChoices(m_labelLocation, {Tr("Both Sides", "两端"), Tr("Top/Right", "上/右"), Tr("Lower/Left", "下/左")}, 0);
    m_lineWidth->setText(QStringLiteral("1.0"));
    m_fontSize->setText(QStringLiteral("10"));
    m_color = 0;
    // Without a database there are no columns to choose from, so the fixed defaults stand, neither
    // an edited layer nor the remembered inputs are applied, and OnOK will return false.
    if (!m_db) {
        m_colorButton->SetColor(m_color);
        return;
    }
    zrtool::FillColumnCombo(m_xColumn, m_db);
    zrtool::FillColumnCombo(m_yColumn, m_db);
    zrtool::FillColumnCombo(m_zColumn, m_db);
    zrtool::PreselectX(m_xColumn, m_db);
    zrtool::PreselectY(m_yColumn, m_db);
    // When no entry can be selected for the database's Z index, the box is emptied instead of
    // staying on whatever column is current. ApplyInputs then reads the empty text as height 0.
    if (!zrtool::SelectColumn(m_zColumn, m_db->GetZIndex()))
        m_zColumn->setCurrentIndex(-1);
    // Both branches run after the preselection so that their values win over it. An edited layer
    // shows its own inputs; the remembered ones serve new layers only.
    if (m_layer) {
        zrtool::SelectColumn(m_xColumn, m_layer->XChannel);
        zrtool::SelectColumn(m_yColumn, m_layer->YChannel);
        // A ZChannel of -1 marks a constant height. The index is cleared before the text is set,
        // because changing the index of an editable box rewrites its text and would wipe the
        // number.
        if (m_layer->ZChannel == -1) {
            m_zColumn->setCurrentIndex(-1);
            m_zColumn->setEditText(zr::FormatTrimmed(m_layer->ZConstant));
        } else {
            zrtool::SelectColumn(m_zColumn, m_layer->ZChannel);
        }
        m_lineWidth->setText(zr::FormatTrimmed(m_layer->LineWidth));
        m_fontSize->setText(zr::FormatTrimmed(m_layer->FontSize));
        // The layer holds the colour as a signed number; the cast keeps the bits, so -1 becomes
        // 0xFFFFFFFF.
        m_color = std::uint32_t(m_layer->LineColor);
        m_smooth->setCurrentIndex(m_layer->Smooth);
        m_drawLabel->setCurrentIndex(m_layer->DrawLabel);
        m_labelFormat->setCurrentIndex(m_layer->LabelFormat);
        m_labelLocation->setCurrentIndex(m_layer->LabelLocation);
    } else {
        LoadSettings();
    }
    m_colorButton->SetColor(m_color);
}

void CDlg3DLinePathPlot::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // X and Y are remembered as positions in the list, not as column numbers like those a layer
    // holds.
    settings.ApplyIndex(m_xColumn, QStringLiteral("XChannel"));
    settings.ApplyIndex(m_yColumn, QStringLiteral("YChannel"));
    // A typed height was stored as -1: no channel is chosen, and an
    // untouched box then means height 0.
    const QString z = settings.Text(QStringLiteral("ZChannel"));
    if (z == QLatin1String("-1")) {
        m_zColumn->setCurrentIndex(-1);
        m_zColumn->setEditText(QString());
    } else {
        settings.ApplyIndex(m_zColumn, QStringLiteral("ZChannel"));
    }
    settings.ApplyText(m_lineWidth, QStringLiteral("LineWidth"));
    // SaveSettings writes the colour as a signed decimal, so it is read as a wide signed number
    // and cut to 32 bits: "-16776961" gives 0xFF0000FF. With no stored text the colour set by
    // OnInitDialog stays.
    if (const QString colour = settings.Text(QStringLiteral("LineColor")); !colour.isEmpty())
        m_color = std::uint32_t(colour.toLongLong());
    settings.ApplyIndex(m_smooth, QStringLiteral("Smooth"));
    settings.ApplyIndex(m_drawLabel, QStringLiteral("DrawLabel"));
    // The key has to match the one in SaveSettings letter for letter, or the remembered format is
    // not found.
    settings.ApplyIndex(m_labelFormat, QStringLiteral("LabelFromat"));
    settings.ApplyIndex(m_labelLocation, QStringLiteral("LabelLocation"));
    settings.ApplyText(m_fontSize, QStringLiteral("FontSize"));
}

void CDlg3DLinePathPlot::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // With no settings file open nothing is remembered, and OnOK still closes the dialog normally.
    if (!settings.IsOpen())
        return;
    C3DLinePath inputs;
    // A scratch layer is filled so that the Z text is resolved by the same rules as in the build.
    // The index of the editable Z box alone would not tell whether its text is a column or a typed
    // height.
    ApplyInputs(inputs);
    settings.SetText(QStringLiteral("XChannel"), QString::number(m_xColumn->currentIndex()));
    settings.SetText(QStringLiteral("YChannel"), QString::number(m_yColumn->currentIndex()));
    // The resolved column is turned back into its list position through the entry data. findData
    // also gives -1 when no entry carries the column, which LoadSettings treats like a typed
    // height.
    settings.SetText(QStringLiteral("ZChannel"),
                     QString::number(inputs.ZChannel == -1 ? -1 : m_zColumn->findData(inputs.ZChannel)));
    settings.SetText(QStringLiteral("LineWidth"), m_lineWidth->text());
    settings.SetText(QStringLiteral("LineColor"), QString::number(std::int32_t(m_color)));
    settings.SetText(QStringLiteral("Smooth"), QString::number(m_smooth->currentIndex()));
    settings.SetText(QStringLiteral("DrawLabel"), QString::number(m_drawLabel->currentIndex()));
    settings.SetText(QStringLiteral("LabelFromat"), QString::number(m_labelFormat->currentIndex()));
    settings.SetText(QStringLiteral("LabelLocation"), QString::number(m_labelLocation->currentIndex()));
    settings.SetText(QStringLiteral("FontSize"), m_fontSize->text());
    settings.Write();
}

void CDlg3DLinePathPlot::OnLineColor()
{
    QColor chosen;
    // A cancelled picker leaves the colour and the button as they were.
    if (!zr::ZrColorPicker::GetColor(zr::scene3d::ColorFromRef(m_color), chosen, this))
        return;
    SetLineColor(std::uint32_t(zr::contour::RefFromColor(chosen)));
}

// Does no checking of its own; OnOK runs the control checks before it calls this. SaveSettings
// uses it too, so it must not have effects beyond `layer`.
void CDlg3DLinePathPlot::ApplyInputs(C3DLinePath& layer) const
{
    layer.XChannel = zrtool::CurrentColumn(m_xColumn);
    layer.YChannel = zrtool::CurrentColumn(m_yColumn);
    // A Z text naming a column (any letter case) is that column; any other
    // text is one height for every point (no number reads as 0).
    QString z = m_zColumn->currentText().trimmed();
    if (z.isEmpty())
        z = QStringLiteral("0");
    int channel = -1;
    // Column names win over numbers, and the first match counts. With the columns X, Y and Elev,
    // "elev" selects Elev, while "125.5" matches nothing and leaves `channel` at -1.
    for (int i = 0; i < m_zColumn->count(); ++i)
        if (QString::compare(m_zColumn->itemText(i), z, Qt::CaseInsensitive) == 0) {
            channel = zrtool::ColumnOfEntry(m_zColumn, i);
            break;
        }
    layer.ZChannel = channel;
    // Just one of the two Z sources is live: a typed "125.5" gives channel -1 and constant 125.5,
    // a column gives its channel and the null value as constant.
    layer.ZConstant = channel == -1 ? zr::Atof(z) : ZR_NULL_VALUE;
    layer.LineWidth = zr::Atof(m_lineWidth->text());
    layer.LineColor = std::int32_t(m_color);
    layer.Smooth = m_smooth->currentIndex();
    layer.DrawLabel = m_drawLabel->currentIndex();
    layer.LabelFormat = m_labelFormat->currentIndex();
    layer.LabelLocation = m_labelLocation->currentIndex();
    layer.FontSize = zr::Atof(m_fontSize->text());
}

bool CDlg3DLinePathPlot::OnOK()
{
    // The check list is emptied first, since OnOK can run several times while the dialog stays
    // open. The Z box is not listed because ApplyInputs accepts any text there, even none.
    ClearCheckSet();
    AddCheckComboBox(m_xColumn, kTextNotEmpty, true, Tr("X Column", "X列"));
    AddCheckComboBox(m_yColumn, kTextNotEmpty, true, Tr("Y Column", "Y列"));
    AddCheckEditBox(m_lineWidth, kReal, true, Tr("Line Weight (pixels)", "线宽（像素）"));
    AddCheckComboBox(m_smooth, kTextNotEmpty, true, Tr("Line Smooth", "线平滑"));
    AddCheckComboBox(m_drawLabel, kTextNotEmpty, true, Tr("Draw Lines Number", "标注线号"));
    AddCheckComboBox(m_labelFormat, kTextNotEmpty, true, Tr("Line Number Format", "线号格式"));
    AddCheckComboBox(m_labelLocation, kTextNotEmpty, true, Tr("Lines Number Position", "线号位置"));
    AddCheckEditBox(m_fontSize, kPositiveReal, true, Tr("Lines Number Font Size", "线号字号"));
    if (!CheckControlSet())
        return false;
    if (!m_scene || !m_db)
        return false;

    if (m_layer) {
        // The layer is rebuilt in place: a cancelled build leaves it whole,
        // with the inputs it had.
        C3DLinePath before;
        CopyLinePathInputs(*m_layer, before);
        // The new inputs go straight into the live layer because BuildFromDatabase reads them from
        // it, hence the copy taken just before.
        ApplyInputs(*m_layer);
        if (!m_layer->BuildFromDatabase(m_db)) {
            CopyLinePathInputs(before, *m_layer);
            return false;
        }
        m_result = m_layer;
    } else {
        const QString name = LayerNameFor(m_db->GetDbName());
        // The question comes before the build, so a refusal costs no build time and leaves the
        // scene untouched.
        if (m_scene->FindLayer(name) && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        // Built apart from the scene: the old layer goes only once this succeeded.
        auto built = std::make_unique<C3DLinePath>();
        built->SetName(name);
        ApplyInputs(*built);
        if (!built->BuildFromDatabase(m_db))
            return false;
        // The old layer is looked up again here, so no pointer has to stay valid across the
        // question and the build.
        if (zr::scene3d::C3DLayer* existing = m_scene->FindLayer(name))
            m_scene->RemoveLayer(existing);
        // The raw pointer is taken before the move hands the layer to the scene. From then on the
        // scene owns it and m_result only refers to it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Inputs are remembered only after a successful build, so a failed or cancelled attempt does
    // not replace the last good ones.
    SaveSettings();
    accept();
    return true;
}
