/*
 * Lays out two groups of controls, one for the major and one for the minor contour lines, and
 * moves their values to and from two LineStyle members. SetStyles fills the members and then the
 * controls from them. Width, type and label choice come back into the members in OnOK, after the
 * checks have passed, whereas a picked colour is stored at once. The members therefore stand for a
 * confirmed choice only after OK. Line types are negative numbers and list positions start at 0,
 * so both directions convert with -1 - x.
 */
#include "map/dialogs/contour/CDlgContourLineSet.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourLevelSuggest.h"
#include "map/model/LineTypes.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdint>

using zr::mapdlg::Tr;

namespace {

// Bounds both the filling of the type lists and the index test in SetStyles, so the two cannot
// drift apart.
constexpr int kContourLineTypeCount = 6;

// The position of an entry is its meaning, as OnOK computes the line type from the current index;
// sorting the list or inserting an entry would change the types read back.
QComboBox* MakeLineTypeList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    // Entry i is line type -1 - i.
    for (int i = 0; i < kContourLineTypeCount; ++i)
        list->addItem(zr::model::LineTypeName(-1 - i));
    return list;
}

// SetStyles and OnOK rely on this order: index 0 is no label, index 1 is label.
QComboBox* MakeLabelList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->addItems({Tr("No Label", "不标注"), Tr("Label", "标注")});
    return list;
}

} // namespace

CDlgContourLineSet::CDlgContourLineSet(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Contour Settings", "等值线设置"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ContoursFolder\\ContourSetting.htm"));

    m_majorWidth = new QLineEdit(this);
    m_minorWidth = new QLineEdit(this);
    m_majorType = MakeLineTypeList(this);
    m_minorType = MakeLineTypeList(this);
    m_majorColor = new zr::ZrColorButton(this);
    m_minorColor = new zr::ZrColorButton(this);
    m_majorLabel = MakeLabelList(this);
    m_minorLabel = MakeLabelList(this);
    SetControlId(m_majorWidth, 1955);
    SetControlId(m_minorWidth, 1957);
    SetControlId(m_majorType, 1956);
    SetControlId(m_minorType, 1960);
    SetControlId(m_majorColor, 1958);
    SetControlId(m_minorColor, 1961);
    SetControlId(m_majorLabel, 1959);
    SetControlId(m_minorLabel, 1962);

    // Wires up one group from controls that already exist. They were created as children of the
    // dialog; adding them to the form moves them under the group box.
    auto group = [this](const QString& title, QLineEdit* width, QComboBox* type, QPushButton* color,
                        QComboBox* label, bool major) {
        const QString kind = major ? Tr("major", "主") : Tr("minor", "次");
        width->setToolTip(zr::IsEnglish() ? QStringLiteral("Width of the %1 contour lines, in millimetres").arg(kind)
                                          : QStringLiteral("%1等值线的线宽（毫米）").arg(kind));
        type->setToolTip(zr::IsEnglish() ? QStringLiteral("Line type of the %1 contour lines").arg(kind)
                                         : QStringLiteral("%1等值线的线型").arg(kind));
        color->setToolTip(zr::IsEnglish()
                              ? QStringLiteral("Colour of the %1 contour lines when they are drawn in a single colour")
                                    .arg(kind)
                              : QStringLiteral("单色绘制时%1等值线的颜色").arg(kind));
        label->setToolTip(zr::IsEnglish() ? QStringLiteral("Whether the %1 contour lines are labelled").arg(kind)
                                          : QStringLiteral("是否标注%1等值线").arg(kind));
        color->setMinimumWidth(96);
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        auto row = [box, form](const QString& text, QWidget* field) {
            auto* l = new QLabel(text, box);
            l->setBuddy(field);
            form->addRow(l, field);
        };
        row(Tr("Curves Width", "线宽"), width);
        row(Tr("Curves Type", "线型"), type);
        row(Tr("Curves Color", "颜色"), color);
        row(Tr("Whether to Label", "是否标注"), label);
        return box;
    };
    // Made without a parent; addLayout below hands it to the dialog's layout.
    auto* groups = new QHBoxLayout;
    groups->addWidget(
        group(Tr("Major Curves Setting", "主曲线设置"), m_majorWidth, m_majorType, m_majorColor, m_majorLabel, true));
    groups->addWidget(
        group(Tr("Minor Curves Setting", "次曲线设置"), m_minorWidth, m_minorType, m_minorColor, m_minorLabel, false));

    connect(m_majorColor, &QPushButton::clicked, this, [this] { OnPickColor(true); });
    connect(m_minorColor, &QPushButton::clicked, this, [this] { OnPickColor(false); });

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Keep these line settings", "采用这些线型设置"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    // Shows the defaults of the members, widths 0.2 and 0.1. This has to follow the creation of
    // the controls, since SetStyles writes to them. The arguments are the members themselves, so
    // the assignments inside change nothing.
    SetStyles(m_major, m_minor);
}

void CDlgContourLineSet::SetStyles(const LineStyle& major, const LineStyle& minor)
{
    m_major = major;
    m_minor = minor;
    for (const bool isMajor : {true, false}) {
        const LineStyle& s = isMajor ? m_major : m_minor;
        WidthEdit(isMajor)->setText(zr::contour::TrimmedNumber(s.width, 6));
        const int index = -1 - s.lineType;
        // Type -1 gives index 0 and type -6 gives index 5. Types 0 and -7 give -1 and 6, both out
        // of range, and leave the list without a selection instead of showing a wrong type.
        TypeList(isMajor)->setCurrentIndex(index >= 0 && index < kContourLineTypeCount ? index : -1);
        LabelList(isMajor)->setCurrentIndex(s.label ? 1 : 0);
        ShowColor(isMajor);
    }
}

// The button merely displays the colour; the member is what the opener reads, so a change to the
// member has to be followed by this call.
void CDlgContourLineSet::ShowColor(bool major)
{
    (major ? m_majorColor : m_minorColor)->SetColor(static_cast<std::uint32_t>(major ? m_major.color : m_minor.color));
}

void CDlgContourLineSet::OnPickColor(bool major)
{
    // A reference, so that the picked colour lands in the member itself; OnOK does not read the
    // colour from the button.
    LineStyle& s = major ? m_major : m_minor;
    std::uint32_t picked = 0;
    // When the question returns false, both the member and the button keep the old colour.
    if (!zr::PickColorWithClear(static_cast<std::uint32_t>(s.color), picked, this))
        return;
    s.color = static_cast<std::int32_t>(picked);
    ShowColor(major);
}

// Takes over the widths, types and label choices of both line kinds or none of them: the members
// are written after the whole set of checks has passed.
bool CDlgContourLineSet::OnOK()
{
    // OK can be pressed again after a failed check, so the set of checks is built afresh each
    // time.
    ClearCheckSet();
    AddCheckEditBox(m_majorWidth, kPositiveReal, true);
    AddCheckComboBox(m_majorType, kTextNotEmpty, true);
    AddCheckComboBox(m_majorLabel, kTextNotEmpty, true);
    AddCheckEditBox(m_minorWidth, kPositiveReal, true);
    AddCheckComboBox(m_minorType, kTextNotEmpty, true);
    AddCheckComboBox(m_minorLabel, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    for (const bool isMajor : {true, false}) {
        LineStyle& s = isMajor ? m_major : m_minor;
        s.width = WidthEdit(isMajor)->text().trimmed().toDouble();
        // Reverses the mapping in SetStyles: index 2 gives type -3. Without a selection the index
        // is -1 and the result would be 0, which is no entry of the list; the combo box checks
        // come first for that reason.
        s.lineType = -1 - TypeList(isMajor)->currentIndex();
        s.label = LabelList(isMajor)->currentIndex() == 1;
    }
    return true;
}

void CDlgContourLineSet::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
