/*
 * Collects how the values of a database column are to be labelled at survey points and places the
 * result on a map page as a posting layer. Initialize fills the controls with defaults and then
 * with stored settings, so the database and settings file must be set before it. ReadControls
 * converts the controls into one PostingParam, which OnOK checks and hands to the layer builder.
 * Settings and the placed layer change only after a finished build. List positions serve both as
 * record values and as stored values, so the order of the list entries is part of the data.
 */
#include "map/dialogs/plots/CDlgPosting.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "map/dialogs/plots/SurveyPlotLayers.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include "libs/linedb/ZrDataBase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

using zr::mapdlg::Tr;

namespace {

const QString kPostingSection = QStringLiteral("Posting");

// Gives the warnings of OnOK one title and keeps them parented to the dialog.
void PostingTipWarning(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), parent);
}

} // namespace

CDlgPosting::CDlgPosting(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Label Value", "标注数值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LabelValue.htm"));

    m_column = new QComboBox(this);
    m_mask = new QComboBox(this);
    m_size = new QLineEdit(this);
    m_colorButton = new zr::ZrColorButton(this);
    m_decimals = new QLineEdit(this);
    m_direction = new QComboBox(this);
    // The position goes straight into LabelDirection: 0 for the line direction, 1 for the map
    // direction.
    m_direction->addItems({Tr("Line Direction", "测线方向"), Tr("Map Direction", "地图方向")});
    m_angle = new QLineEdit(this);
    m_location = new QComboBox(this);
    // The position becomes LabelLocation and is also what the settings store, from 0 for "Below
    // point" to 8 for "Center of point". Reordering the entries would change the meaning of
    // records and of remembered choices.
    m_location->addItems({Tr("Below point", "点下方"), Tr("Lower left of Point", "点左下方"),
                          Tr("Left of point", "点左方"), Tr("Upper Left of Point", "点左上方"),
                          Tr("Above Point", "点上方"), Tr("Upper Right of point", "点右上方"),
                          Tr("Right of point", "点右方"), Tr("Lower right of Point", "点右下方"),
                          Tr("Center of point", "点中心")});
    m_hOffset = new QLineEdit(this);
    m_vOffset = new QLineEdit(this);
    m_base = new QLineEdit(this);
    m_drawNull = new QComboBox(this);
    // "No" has to stay first, since DrawNull takes the index: 0 for no, 1 for yes.
    m_drawNull->addItems({Tr("No", "否"), Tr("Yes", "是")});
    m_column->setMinimumWidth(180);
    m_mask->setToolTip(Tr("No label where this column has no value", "该列无值处不标注"));
    m_drawNull->setToolTip(Tr("Points without a value get the label *", "无值的点标注为 *"));

    auto* form = new QFormLayout;
    form->addRow(Tr("Label Column", "标注列"), m_column);
    form->addRow(Tr("Mask Column", "掩码列"), m_mask);
    form->addRow(Tr("Character Size(mm)", "字符大小(mm)"), m_size);
    form->addRow(Tr("Label Color", "标注颜色"), m_colorButton);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Label Direction", "标注方向"), m_direction);
    form->addRow(Tr("Deflection Angle", "偏转角"), m_angle);
    form->addRow(Tr("Label Location", "标注位置"), m_location);
    form->addRow(Tr("Horizontal Offset(mm)", "水平偏移(mm)"), m_hOffset);
    form->addRow(Tr("Vertical Offset(mm)", "垂直偏移(mm)"), m_vOffset);
    form->addRow(Tr("Subtract a Base Value", "减去基值"), m_base);
    form->addRow(Tr("Draw Null?", "绘制空值？"), m_drawNull);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Label the column's values at the points of the selected lines",
                                                     "在所选测线的点位标注该列数值"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnLabelColor(); });
}

CDlgPosting::~CDlgPosting() = default;

// The page always follows the document here, even to null, so a later SetPage is needed to use a
// page of its own.
void CDlgPosting::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

void CDlgPosting::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kPostingSection, projectFolder);
}

// Field and button change together; ReadControls and the settings use the field, not the button.
void CDlgPosting::SetLabelColor(std::uint32_t color)
{
    m_labelColor = color;
    m_colorButton->SetColor(color);
}

void CDlgPosting::OnLabelColor()
{
    zr::plots::AskColor(zr::plots::ColorQuestion::Plain, m_labelColor, this,
                        [this](std::uint32_t color) { SetLabelColor(color); });
}

// Clears the column lists before refilling them, so a second call does not double the entries. The
// direction, location and null lists keep the items given in the constructor and only have their
// selection reset.
void CDlgPosting::Initialize()
{
    m_column->clear();
    m_mask->clear();
    for (QLineEdit* edit : {m_size, m_decimals, m_angle, m_hOffset, m_vOffset, m_base})
        edit->clear();
    if (!m_db || !m_db->GetCurLine())
        return;
    zr::plots::FillColumnList(m_column, *m_db);
    m_column->setCurrentIndex(zr::plots::FirstDataColumn(*m_db));
    // This extra first entry shifts the database columns by one: column 0 sits at index 1.
    // ReadControls subtracts the 1 again.
    m_mask->addItem(Tr("None", "无"));
    zr::plots::FillColumnList(m_mask, *m_db);
    m_mask->setCurrentIndex(0);
    m_size->setText(QStringLiteral("1.0"));
    m_decimals->setText(QStringLiteral("2"));
    m_direction->setCurrentIndex(0);
    m_angle->setText(QStringLiteral("0"));
    // Index 4 is "Above Point" in the list built by the constructor.
    m_location->setCurrentIndex(4);
    m_hOffset->setText(QStringLiteral("0"));
    m_vOffset->setText(QStringLiteral("0"));
    m_base->setText(QStringLiteral("0"));
    m_drawNull->setCurrentIndex(0);
    // Held in a local so that a stored colour can be tested before it reaches the field and the
    // button.
    std::uint32_t color = 0;

    using zr::plots::ApplyStoredIndex;
    ApplyStoredIndex(m_settings, m_column, QStringLiteral("PostChannel"));
    // The stored number is the list index including "None", not the MaskChannel of the record, so
    // no shift is applied here.
    ApplyStoredIndex(m_settings, m_mask, QStringLiteral("MaskChannel"));
    m_settings.ApplyText(m_size, QStringLiteral("PostingSize"));
    zr::plots::StoredColor(m_settings, QStringLiteral("PostingColor"), color);
    m_settings.ApplyText(m_decimals, QStringLiteral("DecimalPlaces"));
    // The key's spelling must stay the same as in OnOK, or choices already saved would no longer
    // be found.
    ApplyStoredIndex(m_settings, m_direction, QStringLiteral("AngelRelativeTo"));
    m_settings.ApplyText(m_angle, QStringLiteral("PostAngle"));
    ApplyStoredIndex(m_settings, m_location, QStringLiteral("PostLocation"));
    m_settings.ApplyText(m_hOffset, QStringLiteral("HorizontalOffset"));
    m_settings.ApplyText(m_vOffset, QStringLiteral("VerticalOffset"));
    m_settings.ApplyText(m_base, QStringLiteral("BaseToRemove"));
    ApplyStoredIndex(m_settings, m_drawNull, QStringLiteral("Dummy"));
    // This button never holds "no colour".
    SetLabelColor(color >= static_cast<std::uint32_t>(zr::model::kNoColor) ? 0 : color);
}

// Converts without refusing anything; the ranges are tested by OnOK on the finished record.
zr::items::PostingParam CDlgPosting::ReadControls() const
{
    // Surrounding blanks are dropped, and text that is no number gives 0.
    const auto number = [](const QLineEdit* edit) { return edit->text().trimmed().toDouble(); };
    zr::items::PostingParam p;
    p.LabelChannel = m_column->currentIndex();
    // With "None" chosen the index 0 gives -1, meaning no mask; index 3 gives database column 2.
    p.MaskChannel = m_mask->currentIndex() - 1;
    p.CharacterSize = number(m_size);
    p.LabelColor = static_cast<std::int32_t>(m_labelColor);
    p.Text.clear();
    // A count past what an int holds is as good as the most the layer posts.
    const qlonglong decimals = m_decimals->text().trimmed().toLongLong();
    // The lower bound is -1 rather than 0 so that a negative entry stays recognisable: -5 becomes
    // -1, which OnOK refuses, while a bound of 0 would let it pass as a valid count.
    p.DecimalPlaces = static_cast<std::int32_t>(std::clamp<qlonglong>(decimals, -1, zr::items::CPosting::kMaxDecimals));
    p.LabelDirection = m_direction->currentIndex();
    p.DeflectionAngle = number(m_angle);
    p.LabelLocation = m_location->currentIndex();
    p.HorizontalOffset = number(m_hOffset);
    p.VerticalOffset = number(m_vOffset);
    p.DrawNull = m_drawNull->currentIndex();
    p.BaseValue = number(m_base);
    return p;
}

// Checks the form of the text first, then the ranges of the converted record, then the pointers,
// and builds last. Each refusal returns before the dialog hides or anything is stored.
bool CDlgPosting::OnOK()
{
    ClearCheckSet();
    for (QComboBox* list : {m_column, m_mask, m_direction, m_location, m_drawNull})
        AddCheckComboBox(list, kTextNotEmpty, true);
    // These edits are checked as plain real numbers, which leaves the limits on size and angle to
    // the range tests below; the offsets and base value get no such test.
    for (QLineEdit* edit : {m_size, m_angle, m_hOffset, m_vOffset, m_base})
        AddCheckEditBox(edit, kReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    if (!CheckControlSet())
        return false;

    const zr::items::PostingParam param = ReadControls();
    if (param.DecimalPlaces < 0) {
        zr::ZrMessageBox::Warning(QStringLiteral("The number of decimal places should be positive!"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    // Both ends are allowed, and the negated form also refuses NaN, which fails every comparison.
    if (!(param.DeflectionAngle >= -360.0 && param.DeflectionAngle <= 360.0)) {
        PostingTipWarning(QStringLiteral("The setting of rotation angle is incorrect, please enter a number between -360 and "
                                  "360!"),
                   this);
        return false;
    }
    if (!(param.CharacterSize >= 0.0001 && param.CharacterSize <= 100.0)) {
        PostingTipWarning(QStringLiteral("The setting of label size is incorrect, please enter a number between 0.0001 and "
                                  "100.0!"),
                   this);
        return false;
    }
    // The builder and PlacePosting dereference these two pointers, so the test has to precede
    // them.
    if (!m_page || !m_db) {
        PostingTipWarning(QStringLiteral("The data pointer is invalid!"), this);
        return false;
    }

    // Remembered so that a dialog that was not on screen is not shown after a failed build.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    zr::items::CPosting* placed = nullptr;
    const zr::mapdlg::LayerBuildResult result = zr::plots::PlacePosting(builder, *m_db, param, &placed);
    // On this path m_placed still points to the layer of the previous success, and the settings
    // stay as they were.
    if (result != zr::mapdlg::LayerBuildResult::Built) {
        if (wasVisible)
            show();
        return false;
    }
    m_placed = placed;

    const auto index = [](const QComboBox* list) { return QString::number(list->currentIndex()); };
    // Edits are saved as typed, not as converted, so a decimal count above the layer's maximum
    // returns as entered. Each key pairs with one read in Initialize.
    m_settings.SetText(QStringLiteral("PostChannel"), index(m_column));
    m_settings.SetText(QStringLiteral("MaskChannel"), index(m_mask));
    m_settings.SetText(QStringLiteral("PostingSize"), m_size->text());
    m_settings.SetText(QStringLiteral("PostingColor"), QString::number(m_labelColor));
    m_settings.SetText(QStringLiteral("DecimalPlaces"), m_decimals->text());
    m_settings.SetText(QStringLiteral("AngelRelativeTo"), index(m_direction));
    m_settings.SetText(QStringLiteral("PostAngle"), m_angle->text());
    m_settings.SetText(QStringLiteral("PostLocation"), index(m_location));
    m_settings.SetText(QStringLiteral("HorizontalOffset"), m_hOffset->text());
    m_settings.SetText(QStringLiteral("VerticalOffset"), m_vOffset->text());
    m_settings.SetText(QStringLiteral("BaseToRemove"), m_base->text());
    m_settings.SetText(QStringLiteral("Dummy"), index(m_drawNull));
    m_settings.Write();
    return true;
}

// Passes to the base class, which closes the dialog, only when OnOK reports a finished build.
void CDlgPosting::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
