/*
 * Lets the user choose a stacked profile layer, describe its legend and give the legend's place,
 * then hands these inputs to the legend builder. Initialize fills the controls from the page, the
 * defaults and the settings; a change of layer refreshes the two read-only fields. A point picked
 * on the map is written into the same X and Y fields that can be typed in, so OnOK reads the place
 * from one source. OnOK checks, builds and then stores the inputs, and its result decides whether
 * the dialog closes.
 */
#include "map/dialogs/profiles/CDlgProfileLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/profiles/StackedProfileLayers.h"
#include "map/items/CProfilePlot.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {

const QString kProfileLegendSection = QStringLiteral("Profile_LEGEND");

// The stacked profile layer of that name on the page; null when the page
// has none (or the name is another kind's).
zr::items::CProfilePlot* FindProfileLayer(const zr::model::ZrBasemap* page, const QString& name)
{
    if (!page || name.isEmpty())
        return nullptr;
    return dynamic_cast<zr::items::CProfilePlot*>(page->FindGroup(name));
}

} // namespace

CDlgProfileLegend::CDlgProfileLegend(QWidget* parent) : CZoralDialogEx(parent), PageDialogTarget(kProfileLegendSection)
{
    setWindowTitle(Tr("Stacked Profile Map Legend", "剖面平面图图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\StackedProfileMapLengend.htm"));

    m_layer = new QComboBox(this);
    m_layer->setMinimumWidth(220);
    m_scale = new QLineEdit(this);
    m_scale->setReadOnly(true);
    m_base = new QLineEdit(this);
    m_base->setReadOnly(true);
    m_title = new QLineEdit(this);
    m_fontSize = new QLineEdit(this);
    m_decimals = new QLineEdit(this);
    m_peak = new QComboBox(this);
    m_peak->setEditable(true);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_location->setToolTip(Tr("Click the legend's place on the map", "在地图上点击图例的位置"));

    auto* form = new QFormLayout;
    form->addRow(Tr("Profile Layer", "剖面图层"), m_layer);
    form->addRow(Tr("Profile Curve Scale", "剖面曲线比例"), m_scale);
    form->addRow(Tr("Profile Curve Baseline Value", "剖面曲线基线值"), m_base);
    form->addRow(Tr("Title", "标题"), m_title);
    form->addRow(Tr("Font Size", "字体大小"), m_fontSize);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Peak Height (cm)", "峰值高度 (cm)"), m_peak);
    form->addRow(Tr("X Point Coordinate", "X 点坐标"), m_x);
    form->addRow(Tr("Y Point Coordinate", "Y 点坐标"), m_y);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_location);
    form->addRow(locate);
    auto* buttons =
        zrtool::MakeToolButtons(this, Tr("Draw the legend of the profile layer", "绘制剖面图层的图例"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // This fires on changes made by code too, which is why Initialize blocks the list's signals
    // while it fills and selects.
    connect(m_layer, &QComboBox::currentIndexChanged, this, [this] { RefreshLayerFields(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgProfileLegend::~CDlgProfileLegend() = default;

// The order matters: fields are emptied first, then come layers and defaults, then remembered
// inputs over the defaults, and last the figures of the layer that ended up selected. Without a
// page the controls stay empty.
void CDlgProfileLegend::Initialize()
{
    {
        const QSignalBlocker block(m_layer);
        m_layer->clear();
    }
    m_peak->clear();
    for (QLineEdit* edit : {m_scale, m_base, m_title, m_fontSize, m_decimals, m_x, m_y})
        edit->clear();
    if (!m_page)
        return;
    {
        const QSignalBlocker block(m_layer);
        for (int i = 0; i < m_page->GetGroupCount(); ++i) {
            const zr::model::CBaseGroup* group = m_page->GetGroupAt(i);
            // Entries carry just the group's name; FindProfileLayer looks the layer up again by
            // that name when it is needed, so no layer pointer is kept.
            if (group && group->type == zr::model::kGroupTypeProfilePlot)
                m_layer->addItem(group->name);
        }
        m_layer->setCurrentIndex(m_layer->count() > 0 ? 0 : -1);
    }
    m_peak->addItems({QStringLiteral("0.3"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2"),
                      QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    // Position 2 is "1", a peak height of 1 cm.
    m_peak->setCurrentIndex(2);
    m_fontSize->setText(QStringLiteral("2.5"));
    m_decimals->setText(QStringLiteral("1"));

    {
        const QSignalBlocker block(m_layer);
        bool ok = false;
        const QString stored = m_settings.Text(QStringLiteral("ProfileGroup"));
        // The settings hold the layer's position in this list, not its name. Nothing stored reads
        // as "0", the first layer; text that is no number leaves the selection as it is; with
        // three layers, a stored 5 is out of range and clears it.
        const int index = (stored.isEmpty() ? QStringLiteral("0") : stored).toInt(&ok);
        if (ok)
            m_layer->setCurrentIndex(index >= 0 && index < m_layer->count() ? index : -1);
    }
    m_settings.ApplyText(m_title, QStringLiteral("Title"));
    m_settings.ApplyText(m_fontSize, QStringLiteral("FontSize"));
    // The spellings "Decumals" and "Hight" are the keys OnOK writes. Both places must change
    // together, or values already remembered are no longer found.
    m_settings.ApplyText(m_decimals, QStringLiteral("Decumals"));
    if (const QString peak = m_settings.Text(QStringLiteral("Hight")); !peak.isEmpty())
        m_peak->setEditText(peak);
    m_settings.ApplyText(m_x, QStringLiteral("X"));
    m_settings.ApplyText(m_y, QStringLiteral("Y"));
    RefreshLayerFields();
}

// Shows the values the layer was drawn with. When no profile layer matches the name, the fields
// keep what they show.
void CDlgProfileLegend::RefreshLayerFields()
{
    const zr::items::CProfilePlot* layer = FindProfileLayer(m_page, m_layer->currentText());
    if (!layer)
        return;
    m_base->setText(QString::asprintf("%f", layer->Param.ProfileBase));
    // The layer stores value units per map unit, while the field shows them per page centimetre. A
    // stored 0.05 with 1000 map units to the centimetre shows as 50.000000.
    m_scale->setText(QString::asprintf("%f", layer->Param.ProfileScale * zr::profiles::MapUnitsPerPageCm(*m_page)));
}

// The callback captures this dialog and ends in OnPointPicked, which fills the coordinate fields.
// The return value is passed on from the pick's start, not its end.
bool CDlgProfileLegend::OnLocation()
{
    const QString instruction = QStringLiteral("Please use the mouse to locate the position of the legend!");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

void CDlgProfileLegend::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    // Without a usable point the coordinates already entered are left alone.
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    m_x->setText(QString::asprintf("%0.12f", at.x));
    m_y->setText(QString::asprintf("%0.12f", at.y));
}

// Runs in three stages: check the controls, build the legend, store the inputs. A return of false
// in the first two leaves the remembered settings untouched.
bool CDlgProfileLegend::OnOK()
{
    // This notice does not end the method; the control checks that follow decide whether to go on.
    if (m_x->text().trimmed().isEmpty() || m_y->text().trimmed().isEmpty())
        zr::ZrMessageBox::Info(QStringLiteral("Please locate and select X, Y coordinates"), QStringLiteral("Tip!"),
                               this);
    ClearCheckSet();
    AddCheckEditBox(m_base, kReal, true);
    AddCheckEditBox(m_scale, kReal, true);
    AddCheckEditBox(m_fontSize, kReal, true);
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckComboBox(m_peak, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    zr::profiles::ProfileLegendInput input;
    input.decimals = m_decimals->text().trimmed().toInt();
    // The sign is tested on the parsed number, so that a negative count gets a message of its own:
    // "-1" stops here, "0" goes on.
    if (input.decimals < 0) {
        zr::ZrMessageBox::Warning(
            QStringLiteral("The number of decimal places must be an integer greater than or equal to 0!"),
            QStringLiteral("Tip!"), this);
        return false;
    }
    if (m_layer->currentIndex() < 0 || m_layer->currentText().isEmpty()) {
        zr::ZrMessageBox::Warning(QStringLiteral("Please select section layer!"), QStringLiteral("Tip!"), this);
        return false;
    }
    input.x = m_x->text().trimmed().toDouble();
    input.y = m_y->text().trimmed().toDouble();
    input.peak = m_peak->currentText().trimmed().toDouble();
    input.base = m_base->text().trimmed().toDouble();
    input.fontSize = m_fontSize->text().trimmed().toDouble();
    input.title = m_title->text();

    // A page or layer that went meanwhile builds nothing; the dialog still closes.
    m_placed = nullptr;
    if (const zr::items::CProfilePlot* layer = FindProfileLayer(m_page, m_layer->currentText())) {
        zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
        // Name and parameters are copied, so the builder's input does not depend on the layer
        // object while the page is being changed.
        const QString name = layer->name;
        const zr::items::ProfilePlotParam param = layer->Param;
        // Declined alone keeps the dialog open. Other results go on to store the inputs, and
        // m_placed is then whatever the builder set, or null.
        if (zr::profiles::PlaceProfileLegend(builder, name, param, input, &m_placed) ==
            zr::mapdlg::LayerBuildResult::Declined)
            return false;
    }

    // Stored as a list position, which is how Initialize reads it back.
    m_settings.SetText(QStringLiteral("ProfileGroup"), QString::number(m_layer->currentIndex()));
    m_settings.SetText(QStringLiteral("Title"), m_title->text());
    m_settings.SetText(QStringLiteral("FontSize"), m_fontSize->text());
    m_settings.SetText(QStringLiteral("Decumals"), m_decimals->text());
    m_settings.SetText(QStringLiteral("Hight"), m_peak->currentText());
    m_settings.SetText(QStringLiteral("X"), m_x->text());
    m_settings.SetText(QStringLiteral("Y"), m_y->text());
    m_settings.Write();
    return true;
}

void CDlgProfileLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
