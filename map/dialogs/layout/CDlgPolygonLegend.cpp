/*
 * Gathers the distinct polygon symbols of one layer on the page, lets the user choose and describe
 * them, and builds a legend group from the ones marked for drawing. Initialize needs the page in
 * place first, because the layer list is filled from it. CollectSymbols and TakeSelection both
 * replace m_entries, the list that the selection dialog is opened on and that OnOK filters. OnOK
 * checks every input before it touches the page, and remembers the inputs only after the legend
 * has been built.
 */
#include "map/dialogs/layout/CDlgPolygonLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/layout/CDlgPolygonLegendSelect.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace {

const QString kPolygonLegendSection = QStringLiteral("PolygonLegend");

// The layer and the direction are stored as list positions, the other inputs as the text typed.
const QString kKeyGroup = QStringLiteral("Group");
const QString kKeyMaxNumber = QStringLiteral("MaxNumber");
const QString kKeyFontSize = QStringLiteral("FontSize");
const QString kKeyWidth = QStringLiteral("PolygonWidth");
const QString kKeyHeight = QStringLiteral("PolygonHeight");
const QString kKeyColumnSpacing = QStringLiteral("ColsSpace");
const QString kKeyRowSpacing = QStringLiteral("RowsSpace");
const QString kKeyDirection = QStringLiteral("DrawDirection");
const QString kKeyX = QStringLiteral("XLocation");
const QString kKeyY = QStringLiteral("YLocation");

} // namespace

CDlgPolygonLegend::CDlgPolygonLegend(QWidget* parent) : CZoralDialogEx(parent), PageDialogTarget(kPolygonLegendSection)
{
    setWindowTitle(Tr("Create Legend for Region Symbol", "创建区符号图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\CreateLegendForRegionSymbol.htm"));

    m_layer = new QComboBox(this);
    m_layer->setMinimumWidth(240);
    m_layer->setToolTip(Tr("The layer whose region symbols the legend explains", "图例所说明的区符号所在图层"));
    m_select = new QPushButton(Tr("Select", "选择"), this);
    m_select->setToolTip(Tr("Choose the symbols to draw and describe them", "选择要绘制的符号并填写描述"));
    m_count = new QLineEdit(this);
    m_count->setReadOnly(true);
    m_direction = new QComboBox(this);
    m_maxNumber = new QLineEdit(this);
    m_fontSize = new QLineEdit(this);
    m_width = new QLineEdit(this);
    m_height = new QLineEdit(this);
    m_columnSpacing = new QLineEdit(this);
    m_rowSpacing = new QLineEdit(this);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_location->setToolTip(Tr("Click the legend's upper left corner on the map", "在地图上点击图例的左上角"));

    auto* layerRow = new QHBoxLayout;
    layerRow->addWidget(m_layer, 1);
    layerRow->addWidget(m_select);
    auto* form = new QFormLayout;
    form->addRow(Tr("Regions Symbol Layer", "区符号图层"), layerRow);
    form->addRow(Tr("Number of Legends Drawn", "绘制图例数"), m_count);
    form->addRow(Tr("Drawing Direction", "绘制方向"), m_direction);
    form->addRow(Tr("Max Rows and Columns of Legend", "图例最大行列数"), m_maxNumber);
    form->addRow(Tr("Label Size of Legend", "图例标注大小"), m_fontSize);
    form->addRow(Tr("Legend Width(mm)", "图例宽度(mm)"), m_width);
    form->addRow(Tr("Legend Height(mm)", "图例高度(mm)"), m_height);
    form->addRow(Tr("Legend Column Spacing(mm)", "图例列间距(mm)"), m_columnSpacing);
    form->addRow(Tr("Legend Row Spacing (mm)", "图例行间距(mm)"), m_rowSpacing);
    form->addRow(Tr("X Coordinate", "X 坐标"), m_x);
    form->addRow(Tr("Y Coordinate", "Y 坐标"), m_y);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_location);
    form->addRow(locate);
    auto* buttons =
        zrtool::MakeToolButtons(this, Tr("Draw the legend of the layer's region symbols", "绘制图层区符号的图例"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Any change of the layer list collects the symbols anew, so code that refills the list has to
    // block its signals.
    connect(m_layer, &QComboBox::currentIndexChanged, this, [this] { CollectSymbols(); });
    connect(m_select, &QPushButton::clicked, this, [this] { OnSelect(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgPolygonLegend::~CDlgPolygonLegend() = default;

void CDlgPolygonLegend::Initialize()
{
    // Without the blocker, clearing the list and adding its first item would already run
    // CollectSymbols, perhaps with its message box, before the remembered layer is chosen. The one
    // call at the end does the work instead.
    const QSignalBlocker block(m_layer);
    m_layer->clear();
    m_direction->clear();
    m_entries.clear();
    for (QLineEdit* edit : {m_count, m_maxNumber, m_fontSize, m_width, m_height, m_columnSpacing, m_rowSpacing, m_x, m_y})
        edit->clear();
    if (m_page) {
        // In key order, as the page lists its groups.
        for (const auto& [key, group] : m_page->Groups()) {
            // Layers without polygons have no symbols to explain and are left out. The item shows
            // view and layer name, but carries the plain group name as its data, which is what
            // ChosenLayer searches for. Both names go into one arg call, so a "%2" inside a view
            // name is not taken for a placeholder.
            if (group && group->GetPolygonCount() > 0)
                m_layer->addItem(QStringLiteral("%1/%2").arg(group->GetViewName(), group->name), group->name);
        }
    }
    // With no suitable layer the index is -1, and ChosenLayer then returns null.
    m_layer->setCurrentIndex(m_layer->count() > 0 ? 0 : -1);
    // The order of the items matters: OnOK passes the index on as the layout direction, so
    // "Horizontal" must stay at the position kRegionHorizontal.
    m_direction->addItems({Tr("Horizontal", "水平"), Tr("Vertical", "垂直")});
    m_direction->setCurrentIndex(zr::layout::kRegionHorizontal);
    m_maxNumber->setText(QStringLiteral("4"));
    m_fontSize->setText(QStringLiteral("2.5"));
    m_width->setText(QStringLiteral("10"));
    m_height->setText(QStringLiteral("5"));
    m_columnSpacing->setText(QStringLiteral("10"));
    m_rowSpacing->setText(QStringLiteral("5"));

    // Remembered inputs come after the defaults so that they win over them, and after the lists
    // are filled so that an index has items to refer to. The layer is remembered by position, not
    // by name, so on another page the same index can stand for a different layer.
    m_settings.ApplyIndex(m_layer, kKeyGroup);
    m_settings.ApplyText(m_maxNumber, kKeyMaxNumber);
    m_settings.ApplyText(m_fontSize, kKeyFontSize);
    m_settings.ApplyText(m_width, kKeyWidth);
    m_settings.ApplyText(m_height, kKeyHeight);
    m_settings.ApplyText(m_columnSpacing, kKeyColumnSpacing);
    m_settings.ApplyText(m_rowSpacing, kKeyRowSpacing);
    m_settings.ApplyIndex(m_direction, kKeyDirection);
    m_settings.ApplyText(m_x, kKeyX);
    m_settings.ApplyText(m_y, kKeyY);
    // The layer's signal is still blocked here, so the symbols have to be collected by hand.
    CollectSymbols();
}

zr::model::CBaseGroup* CDlgPolygonLegend::ChosenLayer() const
{
    if (!m_page || m_layer->currentIndex() < 0)
        return nullptr;
    // The group is looked up by name on each call and no pointer is kept, so a layer that has gone
    // since the list was filled gives null instead of a dangling pointer.
    const QString name = m_layer->currentData().toString();
    return name.isEmpty() ? nullptr : m_page->FindGroup(name);
}

void CDlgPolygonLegend::CollectSymbols()
{
    const zr::model::CBaseGroup* layer = ChosenLayer();
    // Returning here leaves the former entries and the count as they were.
    if (!layer)
        return;
    // This discards draw marks and descriptions edited earlier, even when the same layer is
    // collected again.
    m_entries = zr::layout::CollectPolygonSymbols(*layer);
    // Here the count covers all collected symbols, while TakeSelection counts only the drawn ones:
    // with 6 symbols found and 2 of them then switched off, the field goes from 6 to 4.
    m_count->setText(QString::number(m_entries.size()));
    if (m_entries.empty())
        zr::ZrMessageBox::Info(QStringLiteral("No region symbol found in layer"), QStringLiteral("Tip!"), this);
}

CDlgPolygonLegendSelect* CDlgPolygonLegend::OnSelect()
{
    auto* select = new CDlgPolygonLegendSelect(this);
    select->setAttribute(Qt::WA_DeleteOnClose);
    select->SetEntries(m_entries);
    // The dialog deletes itself on closing, so the callback and the return value go through a
    // QPointer, which turns null once the dialog is gone.
    QPointer<CDlgPolygonLegendSelect> guard(select);
    zr::ZrOpenDialog::Open(*select, [this, guard](int result) {
        if (result == QDialog::Accepted && guard)
            TakeSelection(guard->Entries());
    });
    return guard.data();
}

void CDlgPolygonLegend::TakeSelection(const std::vector<zr::layout::PolygonParam>& entries)
{
    m_entries = entries;
    // Entries that are not drawn stay in m_entries, so they can be switched on again when the
    // selection is reopened; only the count leaves them out.
    m_count->setText(QString::number(zr::layout::DrawnEntryCount(m_entries)));
}

bool CDlgPolygonLegend::OnLocation()
{
    const QString instruction = QStringLiteral("Please use the mouse to locate the upper left corner of the text box");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

void CDlgPolygonLegend::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    // Without a usable point both fields keep what they held.
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    // Three decimals are kept, so a pick at 12.34567 is entered as 12.346, and OnOK later works
    // with that rounded text.
    m_x->setText(QString::asprintf("%0.3f", at.x));
    m_y->setText(QString::asprintf("%0.3f", at.y));
}

bool CDlgPolygonLegend::OnOK()
{
    // A refused OK leaves the dialog open, so the set is emptied before the controls are
    // registered again.
    ClearCheckSet();
    AddCheckComboBox(m_layer, kTextNotEmpty, true);
    AddCheckComboBox(m_direction, kTextNotEmpty, true);
    AddCheckEditBox(m_maxNumber, kInteger, true);
    for (QLineEdit* edit : {m_fontSize, m_width, m_height, m_columnSpacing, m_rowSpacing, m_x, m_y})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;

    zr::layout::RegionLegendLayout layout;
    zr::ParseInt(m_maxNumber->text(), layout.perLine);
    if (layout.perLine < 1) {
        // Entries are laid out n to a row or column: no n below 1 does that.
        zr::ZrMessageBox::Warning(QStringLiteral("The max rows and columns of legend must be at least 1!"),
                                  QStringLiteral("Tip!"), this);
        // The focus goes to the field at fault so that it can be corrected at once.
        m_maxNumber->setFocus();
        return false;
    }
    // The two arrays are read by position further down: width, height, column spacing and row
    // spacing here, then label size, x and y in the second one. Reordering the fields means
    // changing those indexes too.
    double millimetres[4] = {};
    QLineEdit* const sizes[4] = {m_width, m_height, m_columnSpacing, m_rowSpacing};
    double values[3] = {};
    QLineEdit* const others[3] = {m_fontSize, m_x, m_y};
    // The flag stands last in each condition, so every field is still parsed after an earlier one
    // has failed, and a single failure keeps the result false. The isfinite test refuses
    // infinities and NaN, which would spoil the layout arithmetic.
    bool finite = true;
    for (int i = 0; i < 4; ++i)
        finite = zr::ParseDouble(sizes[i]->text(), millimetres[i]) && std::isfinite(millimetres[i]) && finite;
    for (int i = 0; i < 3; ++i)
        finite = zr::ParseDouble(others[i]->text(), values[i]) && std::isfinite(values[i]) && finite;
    if (!finite) {
        zr::ZrMessageBox::Warning(Tr("The sizes, spacings and coordinates must be finite numbers!",
                                     "尺寸、间距和坐标必须是有限的数值！"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }

    // Only entries with draw equal to 1 go into the legend, in the order of m_entries.
    std::vector<zr::layout::PolygonParam> drawn;
    for (const zr::layout::PolygonParam& entry : m_entries)
        if (entry.draw == 1)
            drawn.push_back(entry);
    // With nothing marked for drawing, the dialog stays open and the page is untouched.
    if (drawn.empty())
        return false;

    // Box sizes and spacings are typed in millimetres and handed over in centimetres: the default
    // width of 10 becomes 1.0 and the default height of 5 becomes 0.5. Label size, x and y are
    // passed on as typed.
    layout.labelSize = values[0];
    layout.boxWidth = millimetres[0] / 10.0;
    layout.boxHeight = millimetres[1] / 10.0;
    layout.columnSpacing = millimetres[2] / 10.0;
    layout.rowSpacing = millimetres[3] / 10.0;
    layout.direction = m_direction->currentIndex();
    layout.x = values[1];
    layout.y = values[2];

    // The layer (or the page) went meanwhile: nothing to explain.
    const zr::model::CBaseGroup* layer = ChosenLayer();
    // ChosenLayer also returns null without a page, so this test covers the dereference of m_page
    // below.
    if (!layer)
        return false;
    // Cleared first, so that PlacedLegend does not report the legend of an earlier OK when this
    // build fails.
    m_placed = nullptr;
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    // Any result other than Built keeps the dialog open and skips the remembering below.
    if (zr::layout::PlaceRegionLegend(builder, layer->name, drawn, layout, &m_placed) !=
        zr::mapdlg::LayerBuildResult::Built)
        return false;

    // The texts are stored as typed, still in millimetres, so Initialize can put them back into
    // the fields without converting.
    m_settings.SetText(kKeyGroup, QString::asprintf("%d", m_layer->currentIndex()));
    m_settings.SetText(kKeyMaxNumber, m_maxNumber->text());
    m_settings.SetText(kKeyFontSize, m_fontSize->text());
    m_settings.SetText(kKeyWidth, m_width->text());
    m_settings.SetText(kKeyHeight, m_height->text());
    m_settings.SetText(kKeyColumnSpacing, m_columnSpacing->text());
    m_settings.SetText(kKeyRowSpacing, m_rowSpacing->text());
    m_settings.SetText(kKeyDirection, QString::asprintf("%d", m_direction->currentIndex()));
    m_settings.SetText(kKeyX, m_x->text());
    m_settings.SetText(kKeyY, m_y->text());
    m_settings.Write();
    return true;
}

void CDlgPolygonLegend::accept()
{
    // The base class closes the dialog, so it is reached only when OnOK has placed the legend.
    if (OnOK())
        CZoralDialogEx::accept();
}
