/*
 * Asks for the side count of a regular polygon and keeps it in one section of a settings file.
 * SetSettingsFile has to come before Initialize, which fills the edit box; accept then runs OnOK,
 * which checks the text, writes the count out and lets the dialog close only on success. With a
 * settings file open, the count is read back from the file each time, so m_sides is just a copy of
 * the last count read or accepted.
 */
#include "map/dialogs/edit/CDlgNSidesPolygon.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {
const QString kNGonSection = QStringLiteral("NSIDEPOLYGON");
const QString kNGonKey = QStringLiteral("SidesNumber");

bool InRange(int n) { return n >= CDlgNSidesPolygon::kMinSides && n <= CDlgNSidesPolygon::kMaxSides; }
} // namespace

CDlgNSidesPolygon::CDlgNSidesPolygon(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("N-Gon Options", "正多边形选项"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\N_GonOptions.htm"));
    m_edit = new QLineEdit(this);
    m_edit->setToolTip(Tr("An integer from 3 to 360", "3 到 360 之间的整数"));
    SetControlId(m_edit, 1110);
    auto* form = new QFormLayout;
    auto* label = new QLabel(Tr("Number of Edges", "边数"), this);
    label->setBuddy(m_edit);
    form->addRow(label, m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Use this number of edges", "采用此边数")));
    setMinimumWidth(300);
}

void CDlgNSidesPolygon::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, kNGonSection, projectFolder);
}

int CDlgNSidesPolygon::RememberedSides(const QString& iniPath)
{
    const zr::mapdlg::MapDialogSettings settings(iniPath, kNGonSection, QString());
    const QString text = settings.Text(kNGonKey);
    if (text.isEmpty())
        return kDefaultSides;
    bool ok = false;
    const int n = text.toInt(&ok);
    // Text that is no integer and a count out of range both end in the default: "abc" leaves ok
    // false, "2" parses but fails InRange, and either gives 5.
    return ok && InRange(n) ? n : kDefaultSides;
}

void CDlgNSidesPolygon::Initialize(int fallback)
{
    // The fallback matters only without an open settings file: if the file is open but holds no
    // count, a fallback of 8 still shows 5.
    m_sides = m_settings.IsOpen() ? RememberedSides(m_iniPath) : (InRange(fallback) ? fallback : kDefaultSides);
    m_edit->setText(QString::number(m_sides));
}

int CDlgNSidesPolygon::GetSides()
{
    // m_sides starts at 0, so without a settings file a call made before Initialize takes the
    // second branch and gives 5.
    if (m_settings.IsOpen())
        m_sides = RememberedSides(m_iniPath);
    else if (!InRange(m_sides))
        m_sides = kDefaultSides;
    return m_sides;
}

bool CDlgNSidesPolygon::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_edit, kInteger, true);
    if (!CheckControlSet())
        return false;
    // toInt gives 0 for a number too large for an int, and the range test below then refuses it.
    const int n = m_edit->text().trimmed().toInt();
    if (!InRange(n)) {
        zr::ZrMessageBox::Show(Tr("Please input an integer between 3 and 360!", "请输入 3 到 360 之间的整数！"));
        m_edit->setFocus();
        return false;
    }
    m_sides = n;
    // GetSides reads the file through a separate settings object, so the count has to be written
    // before the dialog closes.
    m_settings.SetText(kNGonKey, QString::asprintf("%d", n));
    m_settings.Write();
    return true;
}

void CDlgNSidesPolygon::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
