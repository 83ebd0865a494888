/*
 * Edits the north arrow and the reference grid as one step of the base-map wizard. The page, the
 * wizard's details and the settings file are handed over before the dialog is shown; showing it
 * runs Initialize, which fills the grid block from the details and the arrow controls from the
 * file. Both ways onward pass CheckInputs and then store the block into the details; going forward
 * also takes the arrow and writes it to the file. The code passed to done() tells the caller which
 * way was chosen.
 */
#include "map/dialogs/layout/CDlgBasemapFullMapStyle.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/layout/MeshLineSettingsBlock.h"
#include "map/dialogs/layout/MeshLineSpacing.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {

const QString kNewBasemapSection = QStringLiteral("NEW_BASEMAP");
const QString kKeyNorthArrow = QStringLiteral("NorthArrow");
const QString kKeyNorthArrowType = QStringLiteral("NorthArrowType");

// Auto-default is off so that a button does not become the default one by taking the focus; Enter
// stays with the button that is made default explicitly, "Next>".
QPushButton* MakeButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon)
{
    auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

} // namespace

CDlgBasemapFullMapStyle::CDlgBasemapFullMapStyle(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Basemap Detail Settings", "底图细节设置"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\BaseMapFolder\\BasemapDetails(Standard).htm"));

    auto* arrow = new QGroupBox(Tr("North Arrow", "指北针"), this);
    m_arrowStyle = new QComboBox(arrow);
    m_arrowStyle->addItems({Tr("Arrow", "箭头"), Tr("Diamond", "菱形"), Tr("Arrow Circle", "圆形箭头")});
    m_azimuth = new QLineEdit(arrow);
    m_azimuth->setToolTip(Tr("The north arrow's azimuth in degrees; empty for 0", "指北针的方位角（度）；空为0"));
    auto* styleLabel = new QLabel(Tr("North Arrow Style", "指北针样式"), arrow);
    styleLabel->setBuddy(m_arrowStyle);
    auto* azimuthLabel = new QLabel(Tr("North Arrow(Azimuth)", "指北针(方位角)"), arrow);
    azimuthLabel->setBuddy(m_azimuth);
    auto* arrowRow = new QHBoxLayout(arrow);
    arrowRow->addWidget(styleLabel);
    arrowRow->addWidget(m_arrowStyle, 1);
    arrowRow->addSpacing(16);
    arrowRow->addWidget(azimuthLabel);
    arrowRow->addWidget(m_azimuth, 1);

    m_block = new zr::layout::MeshLineSettingsBlock(zr::layout::MeshLineSettingsBlock::Wording::BaseMap, this);

    auto* help = MakeButton(this, Tr("Help", "帮助"), Tr("Open the help topic", "打开帮助主题"),
                            QStyle::SP_DialogHelpButton);
    m_previous = MakeButton(this, Tr("<Previous", "<上一步"), Tr("Back to the overall layout", "返回底图总体设置"),
                            QStyle::SP_ArrowBack);
    m_next = MakeButton(this, Tr("Next>", "下一步>"), Tr("Go on to the title", "继续设置图名"),
                        QStyle::SP_ArrowForward);
    m_next->setDefault(true);
    m_cancel = MakeButton(this, Tr("Cancel", "取消"), Tr("Close without drawing the base map", "关闭，不绘制底图"),
                          QStyle::SP_DialogCancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(arrow);
    layout->addWidget(m_block);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { OnPrevious(); });
    connect(m_next, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CDlgBasemapFullMapStyle::~CDlgBasemapFullMapStyle() = default;

// Only remembers the paths; they take effect when Initialize next opens the settings.
void CDlgBasemapFullMapStyle::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_projectFolder = projectFolder;
}

void CDlgBasemapFullMapStyle::Initialize()
{
    if (m_details)
        m_block->Show(m_details->mesh, m_page);
    // Read afresh: the file may have changed since the dialog was last shown.
    m_settings = zr::mapdlg::MapDialogSettings(m_iniPath, kNewBasemapSection, m_projectFolder);
    m_settings.ApplyText(m_azimuth, kKeyNorthArrow);
    // The first style is selected before the stored index is applied, so a choice left from an
    // earlier showing does not linger.
    m_arrowStyle->setCurrentIndex(0);
    zr::plots::ApplyStoredIndex(m_settings, m_arrowStyle, kKeyNorthArrowType);
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored; reloading then would overwrite typed but not yet accepted values.
void CDlgBasemapFullMapStyle::showEvent(QShowEvent* event)
{
    // Shown again after the next step's "<Previous": what was accepted reappears.
    if (!event->spontaneous())
        Initialize();
    CZoralDialogEx::showEvent(event);
}

// The azimuth may stay empty (false), the style is required (true), and the grid block adds its
// fields to the same set, so one CheckControlSet call judges them together.
bool CDlgBasemapFullMapStyle::CheckInputs()
{
    ClearCheckSet();
    AddCheckEditBox(m_azimuth, kReal, false);
    AddCheckComboBox(m_arrowStyle, kInteger, true);
    m_block->RegisterChecks(*this);
    return CheckControlSet() != 0;
}

// Reads the spacing from m_details, not from the controls, so the block must be stored beforehand.
// Without a page the automatic interval counts as 1.0: 0.05 is below 0.1 and asks, 25 is above 10
// and asks, while 0.1 and 10 themselves pass without a question.
bool CDlgBasemapFullMapStyle::SpacingAccepted()
{
    const double automatic = m_page ? zr::layout::CalcDefaultMeshInterval(*m_page) : 1.0;
    const double spacing = m_details->mesh.PlaneSpacing;
    QString question;
    if (spacing < automatic / 10.0) {
        question = QStringLiteral(
            "The grid interval is too small, generated grid lines are dense. \nDo you want to continue?");
    } else if (spacing > automatic * 10.0) {
        question = QStringLiteral(
            "The grid spacing is too big, generated grid lines are sparse. \ndo you want to continue?");
    }
    if (question.isEmpty())
        return true;
    return zr::ZrMessageBox::Show(question, QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Information, this) == QMessageBox::Yes;
}

// The arrow controls are checked here too, but their values go neither into m_details nor into the
// settings file on this path.
bool CDlgBasemapFullMapStyle::OnPrevious()
{
    if (!m_details || !CheckInputs())
        return false;
    m_block->Store(m_details->mesh);
    done(zr::document::kDetailsBack);
    return true;
}

bool CDlgBasemapFullMapStyle::OnNext()
{
    if (!m_details || !CheckInputs())
        return false;
    // Stored first because SpacingAccepted reads the new spacing from m_details; the arrow is
    // taken only after the question is settled.
    m_block->Store(m_details->mesh);
    // Asked whether the plane grid is drawn or not.
    if (!SpacingAccepted())
        return false;
    m_details->northArrowStyle = m_arrowStyle->currentIndex();
    double azimuth = 0.0;
    // Text that does not parse counts as 0. The file gets the text as typed, not this number.
    m_details->declination = zr::ParseDouble(m_azimuth->text(), azimuth) ? azimuth : 0.0;
    m_settings.SetText(kKeyNorthArrow, m_azimuth->text());
    m_settings.SetText(kKeyNorthArrowType, QString::number(m_arrowStyle->currentIndex()));
    m_settings.Write();
    done(zr::document::kDetailsNext);
    return true;
}

void CDlgBasemapFullMapStyle::OnCancel()
{
    done(zr::document::kDetailsCancel);
}

// The base accept() is not called: OnNext closes the dialog itself, with kDetailsNext as the
// result instead of the ordinary accepted one.
void CDlgBasemapFullMapStyle::accept()
{
    OnNext();
}
