/*
 * Edits the unit, position, style, decimals and label of a scale bar, with a preview of the style.
 * Initialize shows m_values and fills only what is marked as unset there from the remembered
 * inputs, so the values and the settings file must be set before it runs. A position can be typed
 * or picked on the map. OnOK checks the inputs, replaces m_values and writes the settings; it does
 * not draw on the page itself.
 */
#include "map/dialogs/layout/CDlgReDrawScale.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/geodesy/CUnitList.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/items/CMapScaleBar.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace {

// Unit and style are remembered as list positions, coordinates and decimals as typed text.
const QString kReDrawScaleSection = QStringLiteral("ReDrawScale");
const QString kScaleKeyUnit = QStringLiteral("Unit");
const QString kScaleKeyX = QStringLiteral("XLocation");
const QString kScaleKeyY = QStringLiteral("YLocation");
const QString kScaleKeyStyle = QStringLiteral("ScaleType");
const QString kScaleKeyDecimals = QStringLiteral("Decimal");

constexpr int kScaleBarStyles = zr::items::CMapScaleBar::kStyleCount;
const QSize kPreviewSize(320, 90);


bool ScaleHasPosition(double x)
{
    // A value that is not finite, or not below the limit, means that the bar has no place yet.
    // Callers test x alone and take y to be set along with it.
    return std::isfinite(x) && x < zr::items::CMapScaleBar::kUnplacedLimit;
}

QString ScalePositionText(double v)
{
    return zr::FormatTrimmed(v, 6);
}

} // namespace

zr::document::ScaleBarSettings CDlgReDrawScale::Unset()
{
    // Initialize recognises these markers: an empty unit name, x without a position, and -1 for
    // style and decimals. The label unit has no such marker, so 0 simply selects the first label.
    zr::document::ScaleBarSettings s;
    s.unitText.clear();
    s.x = kNoPosition;
    s.y = kNoPosition;
    s.barStyle = -1;
    s.decimals = -1;
    s.labelUnit = 0;
    return s;
}

CDlgReDrawScale::CDlgReDrawScale(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Redraw Scale Bar", "重绘比例尺"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\RedrawScaleBar.htm"));

    m_unit = new QComboBox(this);
    m_unit->setMinimumWidth(200);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_style = new QComboBox(this);
    m_decimals = new QLineEdit(this);
    m_label = new QComboBox(this);
    m_preview = new QLabel(this);
    m_preview->setFixedSize(kPreviewSize);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_location->setToolTip(Tr("Click the scale bar's place on the map", "在地图上点击比例尺的位置"));

    auto* form = new QFormLayout;
    form->addRow(Tr("Scale Unit", "比例尺单位"), m_unit);
    form->addRow(Tr("X Coordinate", "X 坐标"), m_x);
    form->addRow(Tr("Y Coordinate", "Y 坐标"), m_y);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_location);
    form->addRow(locate);
    form->addRow(Tr("Scale Bar Style", "比例尺样式"), m_style);
    form->addRow(Tr("Style Preview", "样式预览"), m_preview);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Scale Bar Label", "比例尺注记"), m_label);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Redraw the scale bar of the map", "重绘地图的比例尺"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Every change of style repaints the preview, which is why Initialize blocks this list's
    // signals.
    connect(m_style, &QComboBox::currentIndexChanged, this, [this] { RefreshPreview(); });
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgReDrawScale::~CDlgReDrawScale() = default;

void CDlgReDrawScale::SetView(zr::CDlgMapView* view)
{
    m_view = view;
}

void CDlgReDrawScale::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    // Replaces the settings object as a whole, so it has to be called before Initialize reads from
    // it.
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kReDrawScaleSection, projectFolder);
}

void CDlgReDrawScale::Initialize()
{
    // Clearing, refilling and selecting would each repaint the preview; with the signals blocked
    // it is drawn once, at the end.
    const QSignalBlocker blockStyle(m_style);
    m_unit->clear();
    const CUnitList units;
    for (const ZrUnit& u : units.lengthUnits())
        m_unit->addItem(u.name);
    // Angle units follow the length units in the same list, and the remembered index runs across
    // both. With 10 length units, for example, index 12 would be the third angle unit. A change in
    // the number of units therefore shifts what a stored index means.
    for (const ZrUnit& u : units.angleUnits())
        m_unit->addItem(u.name);
    // A name that is not in the list, compared with regard to case, selects the first unit.
    const int unitIndex = m_unit->findText(m_values.unitText, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_unit->setCurrentIndex(unitIndex >= 0 ? unitIndex : 0);

    m_x->clear();
    m_y->clear();
    // Without a position the fields stay empty, so the marker value is never shown as a
    // coordinate.
    if (ScaleHasPosition(m_values.x)) {
        m_x->setText(ScalePositionText(m_values.x));
        m_y->setText(ScalePositionText(m_values.y));
    }

    m_style->clear();
    m_style->addItems(zr::items::CMapScaleBar::StyleNames());
    // The unset value -1, or a style number beyond the known ones, falls back to the first style.
    m_style->setCurrentIndex(m_values.barStyle >= 0 && m_values.barStyle < kScaleBarStyles ? m_values.barStyle : 0);

    // Only -1 counts as unset and shows 1; 0 is a real choice and is shown as 0.
    m_decimals->setText(QString::number(m_values.decimals == -1 ? 1 : m_values.decimals));

    m_label->clear();
    m_label->addItems({Tr("Value", "数值"), Tr("In thousands", "以千为单位"), Tr("In ten thousands", "以万为单位")});
    m_label->setCurrentIndex(m_values.labelUnit >= 0 && m_values.labelUnit < m_label->count() ? m_values.labelUnit
                                                                                             : 0);

    // The remembered inputs only fill what the caller left unset, so a bar
    // on the page always opens with its own values.
    int stored = 0;
    // Parsing stands before the range tests in the condition, so a missing or unreadable entry, or
    // an index beyond the list, leaves the selection made above.
    if (m_values.unitText.isEmpty() && zr::ParseInt(m_settings.Text(kScaleKeyUnit), stored) && stored >= 0 &&
        stored < m_unit->count())
        m_unit->setCurrentIndex(stored);
    // Both coordinates are filled together, so a remembered x is not paired with the y of a placed
    // bar.
    if (!ScaleHasPosition(m_values.x)) {
        m_settings.ApplyText(m_x, kScaleKeyX);
        m_settings.ApplyText(m_y, kScaleKeyY);
    }
    if (m_values.barStyle == -1 && zr::ParseInt(m_settings.Text(kScaleKeyStyle), stored) && stored >= 0 &&
        stored < kScaleBarStyles)
        m_style->setCurrentIndex(stored);
    if (m_values.decimals == -1)
        m_settings.ApplyText(m_decimals, kScaleKeyDecimals);
    // The style may have changed above with its signal blocked, so the preview is brought up to
    // date here.
    RefreshPreview();
}

void CDlgReDrawScale::RefreshPreview()
{
    // Drawn at the screen's pixel density so that the thin lines stay crisp.
    const qreal ratio = std::max<qreal>(1.0, m_preview->devicePixelRatioF());
    // At a ratio of 1.5 the label of 320 by 90 gets an image of 480 by 135 pixels.
    const QSize pixels(static_cast<int>(std::lround(m_preview->width() * ratio)),
                       static_cast<int>(std::lround(m_preview->height() * ratio)));
    m_previewImage = zr::items::CMapScaleBar::StylePreview(m_style->currentIndex(), pixels);
    QPixmap pixmap = QPixmap::fromImage(m_previewImage);
    // With the ratio set, Qt shows those 480 by 135 pixels at 320 by 90 again; without it the
    // picture would be too large for the label.
    pixmap.setDevicePixelRatio(ratio);
    m_preview->setPixmap(pixmap);
}

bool CDlgReDrawScale::OnLocation()
{
    const QString instruction = QStringLiteral("Please use the mouse to locate the position of the scale bar");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

void CDlgReDrawScale::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    // A pick that gives no point on the page leaves the typed coordinates alone.
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    m_x->setText(ScalePositionText(at.x));
    m_y->setText(ScalePositionText(at.y));
}

bool CDlgReDrawScale::OnOK()
{
    // The set is emptied first, as a refused OK is followed by another pass through the same
    // registrations.
    ClearCheckSet();
    AddCheckComboBox(m_unit, kInteger, true);
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckComboBox(m_label, kInteger, true);
    if (!CheckControlSet())
        return false;

    // The new values are gathered only after the checks, so a refused OK leaves m_values as it
    // was.
    zr::document::ScaleBarSettings v;
    v.unitText = m_unit->currentText();
    zr::ParseDouble(m_x->text(), v.x);
    zr::ParseDouble(m_y->text(), v.y);
    // The style list is not among the checked controls, so an index of -1 for no selection is
    // turned into the first style here.
    v.barStyle = std::max(0, m_style->currentIndex());
    zr::ParseInt(m_decimals->text(), v.decimals);
    v.labelUnit = m_label->currentIndex();
    m_values = v;

    // The label unit is not remembered; it always comes from the values the dialog is opened with.
    m_settings.SetText(kScaleKeyUnit, QString::number(m_unit->currentIndex()));
    m_settings.SetText(kScaleKeyX, m_x->text());
    m_settings.SetText(kScaleKeyY, m_y->text());
    m_settings.SetText(kScaleKeyStyle, QString::number(m_style->currentIndex()));
    m_settings.SetText(kScaleKeyDecimals, m_decimals->text());
    m_settings.Write();
    return true;
}

void CDlgReDrawScale::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
