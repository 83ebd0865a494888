/*
 * Places a north arrow on the page from a typed azimuth, a style and a position that is typed or
 * picked on the map. Initialize sets defaults and lays the stored values over them; OnLocation
 * starts a pick that ends in OnPointPicked, which only fills the two coordinate edits. OnOK
 * validates, builds the arrow, hands it to the page through the document or directly, and then
 * saves the inputs for next time. The page and the settings change only after validation has
 * passed.
 */
#include "map/dialogs/layout/CDlgNorthArrow.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/items/CNorthArrow.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using zr::mapdlg::Tr;

namespace {

// Initialize reads and OnOK writes under these names, so both must keep using the same keys.
const QString kNorthArrowSection = QStringLiteral("NorthArrow");
const QString kArrowKeyStyle = QStringLiteral("Style");
// The key's spelling is what existing settings files hold.
const QString kArrowKeyAzimuth = QStringLiteral("Angel");
const QString kArrowKeyX = QStringLiteral("XLocation");
const QString kArrowKeyY = QStringLiteral("YLocation");

} // namespace

CDlgNorthArrow::CDlgNorthArrow(QWidget* parent) : CZoralDialogEx(parent), PageDialogTarget(kNorthArrowSection)
{
    setWindowTitle(Tr("North Arrow", "指北针"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\InsertNorthArrow.htm"));

    m_azimuth = new QLineEdit(this);
    m_azimuth->setToolTip(Tr("Degrees clockwise from the top of the sheet", "相对图纸上方顺时针的度数"));
    m_style = new QComboBox(this);
    m_style->setMinimumWidth(200);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_location = new QPushButton(Tr("Location", "定位"), this);
    m_location->setToolTip(Tr("Click the middle of the north arrow on the map", "在地图上点击指北针的中心位置"));

    auto* form = new QFormLayout;
    form->addRow(Tr("North Arrow Azimuth", "指北针方位角"), m_azimuth);
    form->addRow(Tr("North Arrow Style", "指北针样式"), m_style);
    form->addRow(Tr("X Coordinate", "X 坐标"), m_x);
    form->addRow(Tr("Y Coordinate", "Y 坐标"), m_y);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_location);
    form->addRow(locate);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Place the north arrow on the map", "在地图上放置指北针"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgNorthArrow::~CDlgNorthArrow() = default;

void CDlgNorthArrow::Initialize()
{
    // Emptied first, because Initialize may run again and would otherwise append the style names a
    // second time. The list must be filled before an index can be selected.
    m_style->clear();
    m_style->addItems(zr::items::CNorthArrow::StyleNames());
    m_style->setCurrentIndex(zr::items::CNorthArrow::kArrow);
    m_azimuth->setText(QStringLiteral("0"));
    m_x->clear();
    m_y->clear();

    // A stored style counts only if it parses and names an existing row; with -1 or a word in the
    // file the default kArrow stays selected.
    int style = 0;
    if (zr::ParseInt(m_settings.Text(kArrowKeyStyle), style) && style >= 0 && style < m_style->count())
        m_style->setCurrentIndex(style);
    m_settings.ApplyText(m_azimuth, kArrowKeyAzimuth);
    m_settings.ApplyText(m_x, kArrowKeyX);
    m_settings.ApplyText(m_y, kArrowKeyY);
}

// Returns once the pick has started or failed to start; the coordinates arrive later through the
// callback.
bool CDlgNorthArrow::OnLocation()
{
    const QString instruction = QStringLiteral("Please use the mouse to locate the middle position of the north arrow!");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

void CDlgNorthArrow::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    // A pick without a usable point leaves the typed coordinates alone.
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    // Written with three decimals, so 7 appears as 7.000, in the same edits that OnOK later checks
    // and parses.
    m_x->setText(zr::Format("%0.3f", at.x));
    m_y->setText(zr::Format("%0.3f", at.y));
}

bool CDlgNorthArrow::OnOK()
{
    ClearCheckSet();
    // The azimuth is not registered here: AngleForAzimuth judges it below and has its own message.
    AddCheckComboBox(m_style, kInteger, true);
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    if (!CheckControlSet())
        return false;
    double angle = 0.0;
    if (!zr::items::CNorthArrow::AngleForAzimuth(m_azimuth->text(), angle)) {
        zr::ZrMessageBox::Warning(QStringLiteral("Please enter a valid north arrow azimuth!"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    double x = 0.0;
    double y = 0.0;
    // The results are not tested, because the check set has already required a real number in both
    // edits.
    zr::ParseDouble(m_x->text(), x);
    zr::ParseDouble(m_y->text(), y);

    // The arrow is owned here until PlaceNorthArrow takes it over by move. The two branches
    // exclude each other, so it is moved at most once, and if neither runs it is deleted on
    // return.
    auto arrow = std::make_unique<zr::items::CNorthArrow>();
    arrow->SetStyle(m_style->currentIndex());
    arrow->SetAngle(angle);
    arrow->SetPosition(x, y);
    // A page that went meanwhile gets nothing; the dialog still closes.
    if (m_doc && m_doc->GetBasemap()) {
        // Through the document: its views stop rendering and CAD editing of
        // the arrow being replaced ends before the old one goes.
        zr::document::DocumentTarget target;
        target.doc = m_doc;
        target.view = m_view.data();
        // The lambda captures the local arrow by reference, so it is valid only while this
        // function is running and must not be kept for later.
        zr::document::ChangePage(target,
                                 [&](zr::model::ZrBasemap& page) { page.PlaceNorthArrow(std::move(arrow)); });
    } else if (m_page) {
        // Used when there is no document with a base map: the page gets the arrow directly,
        // without the document's handling.
        m_page->PlaceNorthArrow(std::move(arrow));
    }

    m_settings.SetText(kArrowKeyStyle, QString::number(m_style->currentIndex()));
    // Stores the azimuth as typed, not the converted angle, because Initialize puts this text
    // straight back into the edit.
    m_settings.SetText(kArrowKeyAzimuth, m_azimuth->text());
    m_settings.SetText(kArrowKeyX, m_x->text());
    m_settings.SetText(kArrowKeyY, m_y->text());
    m_settings.Write();
    return true;
}

// The base class closes the dialog only after OnOK succeeds; a refused input keeps it open for
// correction.
void CDlgNorthArrow::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
