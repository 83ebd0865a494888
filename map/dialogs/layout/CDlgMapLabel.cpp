/*
 * Adds a two-column text form and a page position to BaseMapTitleDialog. The constructor creates
 * the text rows from two tables; Initialize lets the base class fill them and then sets the
 * position itself. The position can be typed or come from a map pick, whose result arrives later
 * in OnPointPicked and lands in the same two edits. CheckInputs and StoreExtra therefore treat
 * both sources alike.
 */
#include "map/dialogs/layout/CDlgMapLabel.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/layout/BaseMapDialogParts.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

using zr::mapdlg::Tr;

namespace {

// The key names the text in the settings, while the other two are captions handed to Tr. Captions
// can be reworded, but a changed key no longer finds text stored under the old one.
struct TitleText {
    const char* key;
    const char* english;
    const char* chinese;
};

// The block's texts in the order of its two columns.
constexpr TitleText kLeftTexts[] = {
    {"Company", "Company", "单位"},
    {"MapName", "Map Name", "图名"},
    {"Cartographer", "Drafter", "制图"},
    {"Examinator", "Reviewer", "审核"},
    {"Mapper", "Computer Graphics", "计算机成图"},
    {"Pincipal", "Director", "负责人"},
};
constexpr TitleText kRightTexts[] = {
    {"Engineer", "Main Engineer", "主管工程师"},
    {"MapID", "Map No.", "图号"},
    {"SubID", "Order", "序号"},
    {"Scale", "Scale Bar", "比例尺"},
    {"Date", "Drawing Date", "制图日期"},
    {"DataSource", "Source of Information", "资料来源"},
};

const QString kLabelKeyX = QStringLiteral("X");
const QString kLabelKeyY = QStringLiteral("Y");

} // namespace

CDlgMapLabel::CDlgMapLabel(int inWizard, QWidget* parent) : BaseMapTitleDialog(inWizard, parent)
{
    setWindowTitle(Tr("Map Title Block Content", "图签内容"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\MapTitleBlockContents.htm"));

    auto* columns = new QHBoxLayout;
    // The list holds pointers to whole arrays, which share one type only while both tables have
    // the same length. Adding a row to just one of them stops this loop from compiling.
    for (const auto* texts : {&kLeftTexts, &kRightTexts}) {
        auto* form = new QFormLayout;
        for (const TitleText& t : *texts)
            AddText(form, Tr(t.english, t.chinese), QString::fromLatin1(t.key));
        columns->addLayout(form);
    }

    auto* position = new QGroupBox(Tr("Position", "位置"), this);
    m_x = new QLineEdit(position);
    m_y = new QLineEdit(position);
    m_x->setToolTip(Tr("Page x of the block's lower left corner (cm); empty: default place",
                       "图签左下角的页面 X (cm); 空: 默认位置"));
    m_y->setToolTip(Tr("Page y of the block's lower left corner (cm); empty: default place",
                       "图签左下角的页面 Y (cm); 空: 默认位置"));
    auto* positionForm = new QFormLayout(position);
    positionForm->addRow(QStringLiteral("X"), m_x);
    positionForm->addRow(QStringLiteral("Y"), m_y);

    m_location = zr::layout::MakeLayoutButton(this, Tr("Location", "定位"),
                                              Tr("Click the block's lower left corner on the map",
                                                 "在地图上点击图签的左下角"),
                                              QStyle::SP_DialogYesButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(position);
    layout->addLayout(MakeButtonRow(m_location));
    connect(m_location, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgMapLabel::~CDlgMapLabel() = default;

void CDlgMapLabel::SetView(zr::CDlgMapView* view)
{
    // Held in a QPointer, which turns null when the view is destroyed, so no dangling pointer is
    // passed to the pick.
    m_view = view;
}

void CDlgMapLabel::Initialize()
{
    BaseMapTitleDialog::Initialize();
    // Cleared even inside the wizard, so a position from an earlier use of the dialog does not
    // reappear there.
    m_x->clear();
    m_y->clear();
    // The wizard's block starts at its default place.
    if (InWizard())
        return;
    const zr::mapdlg::MapDialogSettings settings = OpenSettings();
    m_x->setText(settings.Text(kLabelKeyX));
    m_y->setText(settings.Text(kLabelKeyY));
}

// The return value tells only whether the pick began; the point itself comes through the callback.
bool CDlgMapLabel::OnLocation()
{
    const QString instruction = Tr("Location of the lower left corner of the location map", "图签左下角的位置");
    return zr::mapdlg::StartPointPick(
        *this, m_view, m_frame, instruction,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) { OnPointPicked(points, view); });
}

void CDlgMapLabel::OnPointPicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DPoint at;
    // Without a usable point on the page both edits keep their previous text.
    if (!zr::mapdlg::FirstPointOnPage(points, view, at))
        return;
    // Three decimals of a centimetre: 12.34567 becomes 12.346.
    m_x->setText(QString::asprintf("%0.3f", at.x));
    m_y->setText(QString::asprintf("%0.3f", at.y));
}

bool CDlgMapLabel::CheckInputs()
{
    // An empty position is the block's default place.
    ClearCheckSet();
    AddCheckEditBox(m_x, kReal, false, QStringLiteral("X"));
    AddCheckEditBox(m_y, kReal, false, QStringLiteral("Y"));
    return CheckControlSet() != 0;
}

// Trimming turns a position of blanks into empty text, which stands for the default place. Both
// keys are written inside the wizard as well, so an empty position there replaces a stored one.
void CDlgMapLabel::StoreExtra(zr::mapdlg::MapDialogSettings& settings)
{
    settings.SetText(kLabelKeyX, m_x->text().trimmed());
    settings.SetText(kLabelKeyY, m_y->text().trimmed());
}
