/*
 * Carries one page setup through three forms: the public members, the texts in the edits and the
 * settings file. OnInitDialog puts the members into the controls, and in mode 0 RestoreSettings
 * lays the remembered texts over them. While the dialog is open, a paper or orientation change
 * rewrites the size edits through ApplyTablePaper. OnBnClickedOk checks the edits, stores them in
 * the members and lets WriteSettings save the edit texts. The edits and the file stay in
 * millimetres, but the members are centimetres after OK, so they must be set in millimetres again
 * before another OnInitDialog.
 */
#include "section/dialogs/CDlgPageSetup.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/PaperTables.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QColor>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using zr::section::Tr;

namespace {

// The settings keys, in the order they are written.
constexpr const char* kKeyPaper = "Paper";
constexpr const char* kKeyLayout = "Layout";
constexpr const char* kKeyFrameColor = "FrameColor";
constexpr const char* kKeyWidth = "Width";
constexpr const char* kKeyHeight = "Height";
constexpr const char* kKeyTop = "Top";
constexpr const char* kKeyLeft = "Left";
constexpr const char* kKeyBottom = "Bottom";
constexpr const char* kKeyRight = "Right";
constexpr const char* kKeyFrameSize = "FrameSize";

// The private-profile reads of the settings take at most 254 characters.
constexpr int kSettingChars = 254;

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

// A length as the dialog first shows it: two decimals, trailing zeros and
// point removed.
QString ShownLength(double mm)
{
    // For example, 297.0 is shown as "297" and 12.5 as "12.5".
    return zr::FormatTrimmed(mm, 2);
}

// A length put in by a paper change: two decimals as they are.
QString TableLength(double mm)
{
    // For example, 297.0 is put in as "297.00". SameAsTable uses this same text, so a change of
    // the format here carries over to that comparison.
    return zr::Format("%.2f", mm);
}

// The number an edit holds; an empty or unreadable edit counts as 0 (only
// the size text reads it this way, nothing is stored from it).
double EditNumber(const QLineEdit* edit)
{
    double value = 0.0;
    if (!zr::ParseDouble(edit->text(), value))
        return 0.0;
    return value;
}

// Red is in the lowest byte and blue in the third: 0x0000FF is pure red and 0xFF0000 pure blue.
// The top byte is ignored.
QColor ToQColor(std::uint32_t colorRef)
{
    return QColor(int(colorRef & 0xFF), int((colorRef >> 8) & 0xFF), int((colorRef >> 16) & 0xFF));
}

// The inverse of ToQColor. Alpha is dropped, so the result lies in 0 to 0xFFFFFF, the range that
// RestoreSettings accepts.
std::uint32_t ToColorRef(const QColor& c)
{
    return (std::uint32_t(c.blue()) << 16) | (std::uint32_t(c.green()) << 8) | std::uint32_t(c.red());
}

// True when the length typed (millimetres) is the table's length (centimetres)
// as a paper change shows it, so that an untouched table size is not taken
// for a user-defined one.
bool SameAsTable(double typedMm, double tableCm)
{
    // The table length goes through the same rounding to text and back as the edit did. A table
    // value with more than two decimals in millimetres would otherwise differ from its own edit.
    double shown = 0.0;
    if (!zr::ParseDouble(TableLength(tableCm * 10.0), shown))
        return false;
    // The tolerance is relative, with a floor of 1e-9 mm for lengths below 1 mm. At 297 mm it is
    // about 3e-7 mm, so a typed 297.01 counts as different.
    return std::fabs(typedMm - shown) <= 1e-9 * std::max(1.0, std::fabs(shown));
}

// A table paper's width and height for an orientation: "Horizontal" (0)
// lays the longer side across, "Vertical" (1) upright, whichever way round
// the table stores the paper.
std::pair<double, double> OrientedSize(const zr::model::ZrPaperSize& paper, int layout)
{
    // A paper stored as 21 x 29.7 gives (29.7, 21) for layout 0 and (21, 29.7) for layout 1. The
    // unit is that of the table, centimetres.
    const double longer = std::max(paper.Width, paper.Height);
    const double shorter = std::min(paper.Width, paper.Height);
    return layout == 1 ? std::pair(shorter, longer) : std::pair(longer, shorter);
}

QLabel* Buddy(const QString& text, QWidget* field, QWidget* owner)
{
    auto* label = new QLabel(text, owner);
    label->setBuddy(field);
    return label;
}

} // namespace

// Builds the controls and connections only. The lists stay empty and the edits blank until
// OnInitDialog runs, which the constructor does not call.
CDlgPageSetup::CDlgPageSetup(int mode, QWidget* parent) : CZoralDialogEx(parent), m_nMode(mode)
{
    setWindowTitle(Tr("Page Settings", "页面设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\Page Setup.htm"));

    m_paper = new QComboBox(this);
    m_layout = new QComboBox(this);
    SetControlId(m_paper, kPaperList);
    SetControlId(m_layout, kLayoutList);
    m_paper->setToolTip(Tr("A paper of the paper table, or \"Define\" for a size of your own",
                           "纸张表中的纸张，或\"自定义\"输入自己的尺寸"));

    auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        edit->setMinimumWidth(80);
        return edit;
    };
    m_width = makeEdit(kWidthEdit);
    m_height = makeEdit(kHeightEdit);
    m_top = makeEdit(kTopEdit);
    m_left = makeEdit(kLeftEdit);
    m_bottom = makeEdit(kBottomEdit);
    m_right = makeEdit(kRightEdit);
    m_frameSize = makeEdit(kFrameSizeEdit);
    m_frameSize->setToolTip(Tr("Space between the main view's frame and its contents (mm)",
                               "主视图边框与其内容之间的间距（毫米）"));
    m_frameColor = new zr::ZrColorButton(this);
    SetControlId(m_frameColor, kFrameColorButton);
    m_frameColor->setMinimumWidth(80);
    m_frameColor->setToolTip(Tr("Colour of the main view's frame", "主视图边框的颜色"));
    m_sizeLabel = new QLabel(this);
    SetControlId(m_sizeLabel, kSizeText);

    auto* paperRows = new QGridLayout;
    paperRows->addWidget(Buddy(Tr("Paper Size", "纸张大小"), m_paper, this), 0, 0);
    paperRows->addWidget(m_paper, 0, 1);
    paperRows->addWidget(Buddy(Tr("Paper Orientation", "纸张方向"), m_layout, this), 1, 0);
    paperRows->addWidget(m_layout, 1, 1);
    paperRows->setColumnStretch(1, 1);

    auto* sizeBox = new QGroupBox(Tr("Page Size (mm)", "页面尺寸（毫米）"), this);
    // A layout made on a group box takes over the fields added to it: they were created as
    // children of the dialog and become children of the box.
    auto* sizeRows = new QGridLayout(sizeBox);
    sizeRows->addWidget(Buddy(Tr("Width", "宽度"), m_width, this), 0, 0);
    sizeRows->addWidget(m_width, 0, 1);
    sizeRows->addWidget(Buddy(Tr("Height", "高度"), m_height, this), 0, 2);
    sizeRows->addWidget(m_height, 0, 3);

    auto* marginBox = new QGroupBox(Tr("Margins (mm)", "页边距（毫米）"), this);
    auto* marginRows = new QGridLayout(marginBox);
    marginRows->addWidget(Buddy(Tr("Up", "上"), m_top, this), 0, 0);
    marginRows->addWidget(m_top, 0, 1);
    marginRows->addWidget(Buddy(Tr("Down", "下"), m_bottom, this), 0, 2);
    marginRows->addWidget(m_bottom, 0, 3);
    marginRows->addWidget(Buddy(Tr("Left", "左"), m_left, this), 1, 0);
    marginRows->addWidget(m_left, 1, 1);
    marginRows->addWidget(Buddy(Tr("Right", "右"), m_right, this), 1, 2);
    marginRows->addWidget(m_right, 1, 3);
    marginRows->addWidget(m_sizeLabel, 2, 0, 1, 4);

    auto* frameRows = new QGridLayout;
    frameRows->addWidget(Buddy(Tr("Border Spacing", "边框间距"), m_frameSize, this), 0, 0);
    frameRows->addWidget(m_frameSize, 0, 1);
    frameRows->addWidget(Buddy(Tr("Border Color", "边框颜色"), m_frameColor, this), 0, 2);
    frameRows->addWidget(m_frameColor, 0, 3);
    frameRows->setColumnStretch(1, 1);
    frameRows->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(paperRows);
    layout->addWidget(sizeBox);
    layout->addWidget(marginBox);
    layout->addLayout(frameRows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Use this paper for the page", "页面使用此纸张设置")));
    setMinimumWidth(380);

    // Selections made by the program (opening, restoring) are not paper
    // changes; only the user's are.
    connect(m_paper, &QComboBox::activated, this, [this] { OnSelchangePaper(); });
    // Qt does not emit activated for setCurrentIndex, so code that selects an entry itself must
    // call the handler to have the size follow.
    connect(m_layout, &QComboBox::activated, this, [this] { OnSelchangeLayout(); });
    connect(m_frameColor, &QPushButton::clicked, this, [this] { OnFrameColor(); });
}

CDlgPageSetup::~CDlgPageSetup() = default;

// Rounds both lengths to whole millimetres. With the default members the inner area is 210 - 20 -
// 20 = 170 high and 297 - 20 - 20 = 257 wide. The height comes first, in the parameters as in the
// text.
QString CDlgPageSetup::SizeText(double height, double width)
{
    const QString h = zr::Format("%0.f", height);
    const QString w = zr::Format("%0.f", width);
    return Tr("Size: Height %1 mm Width %2 mm", "尺寸：高 %1 毫米 宽 %2 毫米").arg(h, w);
}

// Reads the item data, not the visible text, because entry 0 is shown translated. An index outside
// the list, such as -1 for no selection, gives an empty name.
QString CDlgPageSetup::PaperNameAt(int index) const
{
    if (index < 0 || index >= m_paper->count())
        return {};
    return m_paper->itemData(index).toString();
}

// Can be called again, since both lists are cleared first. The order matters: lists, then member
// values, then remembered settings, then the state that depends on all of them.
void CDlgPageSetup::OnInitDialog()
{
    m_paper->clear();
    m_paper->addItem(Tr("Define", "自定义"), QString::fromLatin1(kDefinePaper));
    {
        const zr::model::PaperSizeTable papers;
        for (int i = 0; i < papers.GetCount(); ++i) {
            if (const zr::model::ZrPaperSize* paper = papers.GetAt(i))
                m_paper->addItem(paper->Media, paper->Media);
        }
    }
    // A name that no table entry matches leaves 0, the "Define" entry. Case is ignored, so "a4"
    // finds "A4", and the first match wins.
    int paperIndex = 0;
    for (int i = 1; i < m_paper->count(); ++i) {
        if (PaperNameAt(i).compare(m_strPaper, Qt::CaseInsensitive) == 0) {
            paperIndex = i;
            break;
        }
    }
    m_paper->setCurrentIndex(paperIndex);

    m_layout->clear();
    m_layout->addItem(Tr("Horizontal", "横向"));
    m_layout->addItem(Tr("Vertical", "纵向"));
    // 1 is "Vertical"; any other value counts as "Horizontal".
    m_layout->setCurrentIndex(m_nLayout == 1 ? 1 : 0);
    m_nLayoutSel = m_layout->currentIndex();

    m_width->setText(ShownLength(m_dWidth));
    m_height->setText(ShownLength(m_dHeight));
    m_top->setText(ShownLength(m_dTop));
    m_left->setText(ShownLength(m_dLeft));
    m_bottom->setText(ShownLength(m_dBottom));
    m_right->setText(ShownLength(m_dRight));
    m_frameSize->setText(ShownLength(m_dFrameSize));

    // Height and width less their margins, from the members as the caller set them.
    // RestoreSettings replaces this text if it restores a length.
    m_strSizeText = SizeText(m_dHeight - m_dBottom - m_dTop, m_dWidth - m_dRight - m_dLeft);

    // Must follow the filling of the edits, because keys missing from the file keep the values
    // already shown. It must come before the lines below, which pick up the restored paper, colour
    // and size text.
    if (m_nMode == 0)
        RestoreSettings();

    m_nPaperSel = m_paper->currentIndex();
    m_frameColor->SetColor(m_clrFrame);
    m_sizeLabel->setText(m_strSizeText);
}

// Changes the controls, the frame colour, the size text and the last layout selection, but not the
// length members, which take the restored values only on OK. Without a settings file the caller's
// values stay.
void CDlgPageSetup::RestoreSettings()
{
    if (m_settingsFile.isEmpty() || !QFileInfo(m_settingsFile).isFile())
        return;
    const zr::ZrIniFile ini(m_settingsFile);
    const QString section = QString::fromLatin1(kSettingsSection);
    auto value = [&](const char* key) {
        return ini.GetString(section, Key(key)).left(kSettingChars);
    };
    // A stored index selects its entry only when the list has it (the paper
    // table may have shrunk since).
    auto restoreIndex = [&](QComboBox* list, const char* key) {
        const QString text = value(key);
        if (text.isEmpty())
            return;
        // With 9 entries in the list, a stored 8 selects the last one and a stored 9 is ignored,
        // leaving the selection made from the members.
        const int index = zr::Atoi(text);
        if (index >= 0 && index < list->count())
            list->setCurrentIndex(index);
    };
    restoreIndex(m_paper, kKeyPaper);
    restoreIndex(m_layout, kKeyLayout);
    // The remembered orientation is the one a later change is measured
    // against; else choosing the other one back would not turn the paper.
    m_nLayoutSel = m_layout->currentIndex();

    const QString color = value(kKeyFrameColor);
    if (!color.isEmpty()) {
        // The colour is stored as a decimal number: 0x141414 is 1315860. A negative number or one
        // above 0xFFFFFF is ignored and the caller's colour stays.
        const int stored = zr::Atoi(color);
        if (stored >= 0 && stored <= 0xFFFFFF)
            m_clrFrame = std::uint32_t(stored);
    }
    const std::pair<QLineEdit*, const char*> edits[] = {
        {m_width, kKeyWidth}, {m_height, kKeyHeight}, {m_top, kKeyTop},           {m_left, kKeyLeft},
        {m_bottom, kKeyBottom}, {m_right, kKeyRight}, {m_frameSize, kKeyFrameSize}};
    bool restoredLength = false;
    for (const auto& [edit, key] : edits) {
        const QString text = value(key);
        if (text.isEmpty())
            continue;
        // The text goes in as stored, without a check. It is judged only on OK, like text typed by
        // the user.
        edit->setText(text);
        restoredLength = true;
    }
    // The size line tells what the edits give, so it follows restored lengths.
    if (restoredLength)
        m_strSizeText = SizeText(EditNumber(m_height) - EditNumber(m_bottom) - EditNumber(m_top),
                                 EditNumber(m_width) - EditNumber(m_right) - EditNumber(m_left));
}

// Picking the entry already selected does nothing, so a size typed over the table size is not
// overwritten by reopening the list.
void CDlgPageSetup::OnSelchangePaper()
{
    const int sel = m_paper->currentIndex();
    if (sel == m_nPaperSel)
        return;
    // Recorded for "Define" too, so that going from a paper to "Define" and back counts as a
    // change and puts the table size in again.
    m_nPaperSel = sel;
    ApplyTablePaper();
}

void CDlgPageSetup::OnSelchangeLayout()
{
    const int sel = m_layout->currentIndex();
    if (sel == m_nLayoutSel)
        return;
    m_nLayoutSel = sel;
    ApplyTablePaper();
}

// Overwrites the width and height edits and the size line with the selected table paper, turned to
// the selected orientation. The margins are kept.
void CDlgPageSetup::ApplyTablePaper()
{
    const int paperSel = m_paper->currentIndex();
    const int layoutSel = m_layout->currentIndex();
    // "Define" keeps the size typed.
    if (paperSel <= 0 || layoutSel < 0)
        return;
    const zr::model::PaperSizeTable papers;
    // Looks the paper up by name, not by list index: the list has "Define" in front and leaves out
    // null table entries, so the two indexes differ.
    const zr::model::ZrPaperSize* paper = papers.FindPaper(PaperNameAt(paperSel));
    if (!paper)
        return;
    auto [width, height] = OrientedSize(*paper, layoutSel);
    // The table is in centimetres and the edits in millimetres. A 21 x 29.7 paper laid
    // "Horizontal" gives "297.00" and "210.00", and with margins of 20 the size line reads height
    // 170, width 257.
    width *= 10.0;
    height *= 10.0;
    m_width->setText(TableLength(width));
    m_height->setText(TableLength(height));
    m_strSizeText = SizeText(height - EditNumber(m_bottom) - EditNumber(m_top),
                             width - EditNumber(m_right) - EditNumber(m_left));
    m_sizeLabel->setText(m_strSizeText);
}

// The member takes the new colour at once, not on OK, so a caller should use it only after the
// dialog was accepted. Cancelling the chooser changes nothing.
void CDlgPageSetup::OnFrameColor()
{
    QColor chosen;
    if (!zr::ZrColorPicker::GetColor(ToQColor(m_clrFrame), chosen, this))
        return;
    m_clrFrame = ToColorRef(chosen);
    m_frameColor->SetColor(m_clrFrame);
}

// No length, paper or layout member changes until both the control checks and the range check have
// passed, so a refused OK leaves them as they were.
bool CDlgPageSetup::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckComboBox(m_paper, kTextNotEmpty, true);
    AddCheckComboBox(m_layout, kTextNotEmpty, true);
    for (QLineEdit* edit : {m_width, m_height, m_top, m_left, m_bottom, m_right, m_frameSize})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;

    double width = 0, height = 0, top = 0, left = 0, bottom = 0, right = 0, frameSize = 0;
    zr::ParseDouble(m_width->text(), width);
    zr::ParseDouble(m_height->text(), height);
    zr::ParseDouble(m_top->text(), top);
    zr::ParseDouble(m_left->text(), left);
    zr::ParseDouble(m_bottom->text(), bottom);
    zr::ParseDouble(m_right->text(), right);
    zr::ParseDouble(m_frameSize->text(), frameSize);

    // Margins that meet or cross would leave the main view empty or inside out.
    const double inWidth = width - left - right;
    const double inHeight = height - top - bottom;
    // Written as a negated condition so that NaN is refused as well, since every comparison with
    // NaN is false. A width of 40 with margins of 20 and 20 leaves 0 and is refused too.
    if (!(inWidth > 0.0 && inHeight > 0.0 && std::isfinite(inWidth) && std::isfinite(inHeight))) {
        zr::ZrMessageBox::Warning(Tr("The set range is NULL!", "设置的范围为空！"), Tr("Tip!", "提示！"), this);
        m_width->setFocus();
        return false;
    }

    // Members become centimetres here, 297 giving 29.7, while the local values stay in millimetres
    // for the table comparison below.
    m_dWidth = width / 10.0;
    m_dHeight = height / 10.0;
    m_dTop = top / 10.0;
    m_dLeft = left / 10.0;
    m_dBottom = bottom / 10.0;
    m_dRight = right / 10.0;
    m_dFrameSize = frameSize / 10.0;
    // Has to be read before the list may be reset to "Define" below.
    m_strPaper = PaperNameAt(m_paper->currentIndex());
    m_nLayout = m_layout->currentIndex();

    // A size that is not the chosen paper's is a user-defined one; the name
    // taken above stays.
    bool tablePaper = false;
    if (m_nPaperSel > 0) {
        const zr::model::PaperSizeTable papers;
        if (const zr::model::ZrPaperSize* paper = papers.FindPaper(PaperNameAt(m_nPaperSel))) {
            const auto [w, h] = OrientedSize(*paper, m_nLayout);
            tablePaper = SameAsTable(width, w) && SameAsTable(height, h);
        }
    }
    // With a 297 x 210 paper selected, typing 300 as the width moves the list to "Define" while
    // m_strPaper keeps the paper's name.
    if (!tablePaper) {
        m_paper->setCurrentIndex(0);
        m_nPaperSel = 0;
    }

    // Must come after the reset above, because WriteSettings stores the list's current index. A
    // user-defined size is thus remembered under entry 0.
    if (m_nMode == 0)
        WriteSettings();
    return true;
}

// Stores list indexes and edit texts, the counterpart of what RestoreSettings reads. An empty path
// means that nothing is remembered.
void CDlgPageSetup::WriteSettings() const
{
    if (m_settingsFile.isEmpty())
        return;
    zr::ZrIniFile ini;
    // An existing file that cannot be read is not replaced by one holding
    // this section only.
    const bool exists = QFileInfo::exists(m_settingsFile);
    // Loading first keeps the file's other sections. A file that does not exist yet also fails to
    // load, but then writing goes on and creates it.
    if (!ini.Load(m_settingsFile) && exists)
        return;
    const QString section = QString::fromLatin1(kSettingsSection);
    ini.SetString(section, Key(kKeyPaper), QString::number(m_paper->currentIndex()));
    ini.SetString(section, Key(kKeyLayout), QString::number(m_layout->currentIndex()));
    ini.SetString(section, Key(kKeyFrameColor), QString::number(std::int32_t(m_clrFrame)));
    // The lengths are saved from the edits, not the members: by now the members are centimetres,
    // and restoring those would show every length ten times too small.
    ini.SetString(section, Key(kKeyWidth), m_width->text());
    ini.SetString(section, Key(kKeyHeight), m_height->text());
    ini.SetString(section, Key(kKeyTop), m_top->text());
    ini.SetString(section, Key(kKeyLeft), m_left->text());
    ini.SetString(section, Key(kKeyBottom), m_bottom->text());
    ini.SetString(section, Key(kKeyRight), m_right->text());
    ini.SetString(section, Key(kKeyFrameSize), m_frameSize->text());
    ini.Save();
}

// The base class closes the dialog only after OnBnClickedOk has taken the inputs. A false return
// leaves it open for correction.
void CDlgPageSetup::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}
