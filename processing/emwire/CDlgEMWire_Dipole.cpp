/*
 * Edits one dipole frame held in m_dipole. The caller sets the database and the dipole, calls
 * Initialize to show them, and reads the dipole back after the dialog is accepted. OnOK writes to
 * m_dipole only after its checks pass, so cancelling leaves it unchanged. The name box serves two
 * uses: a text that matches a channel refers to that channel, and another text is a fixed label.
 */
#include "processing/emwire/CDlgEMWire_Dipole.h"

#include "processing/emwire/EMWireDialogParts.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using emwire::Tr;

namespace {

struct DipoleBoxRow {
    int id;
    const char* english;
    const char* chinese;
};

// The row order is shared with the values array in Initialize and the m_boxes indexes in OnOK: row
// 2 is the length in all three. Move a row only together with the other two.
const DipoleBoxRow kDipoleBoxes[5] = {
    {2412, "East Offset Distance", "东向偏移距离"},
    {2413, "North Offset Distance", "北向偏移距离"},
    {1113, "Wireframe Length", "线框长度"},
    {1466, "Wireframe Width", "线框宽度"},
    {1115, "Wireframe Azimuth", "线框方位角"},
};

} // namespace

CDlgEMWire_Dipole::CDlgEMWire_Dipole(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Dipole", "偶极"));
    SetHelpPath(emwire::kEMWireHelp);

    m_name = new QComboBox(this);
    m_name->setEditable(true);
    // Keeps Enter from adding a typed label to the list, where OnOK would match it and take its
    // position for a channel index.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->setMinimumWidth(200);
    m_name->setToolTip(Tr("A channel whose values label the frames, or a fixed label",
                          "用其值标注线框的列，或固定的标注文字"));
    SetControlId(m_name, 1408);
    auto* form = new QFormLayout;
    form->addRow(Tr("Name Column", "名称列"), m_name);
    for (int i = 0; i < 5; ++i) {
        m_boxes[i] = new QLineEdit(this);
        SetControlId(m_boxes[i], kDipoleBoxes[i].id);
        auto* label = new QLabel(Tr(kDipoleBoxes[i].english, kDipoleBoxes[i].chinese), this);
        label->setBuddy(m_boxes[i]);
        form->addRow(label, m_boxes[i]);
    }
    m_colorType = new QComboBox(this);
    SetControlId(m_colorType, 1365);
    form->addRow(Tr("Color Type", "颜色类型"), m_colorType);
    m_colorButton = emwire::MakeColorButton(this, m_color, [this](std::uint32_t c) { SetCurrentColor(c); });
    SetControlId(m_colorButton, 2241);
    form->addRow(Tr("Color", "颜色"), m_colorButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Take this dipole frame", "采用该偶极线框")));
}

CDlgEMWire_Dipole::~CDlgEMWire_Dipole() = default;

void CDlgEMWire_Dipole::SetCurrentColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// Without a current line the numbers and colours are still shown, but the name list and its text
// stay empty.
void CDlgEMWire_Dipole::Initialize()
{
    const double values[5] = {m_dipole.xOffset, m_dipole.yOffset, m_dipole.length, m_dipole.width,
                              m_dipole.azimuth};
    for (int i = 0; i < 5; ++i)
        m_boxes[i]->setText(zr::FormatTrimmed(values[i]));
    m_colorType->clear();
    m_colorType->addItems({Tr("Same Color", "相同颜色"), Tr("Random Color", "随机颜色")});
    m_colorType->setCurrentIndex(m_dipole.colorType >= 0 && m_dipole.colorType < 2 ? m_dipole.colorType : -1);
    SetCurrentColor(m_dipole.color);
    m_name->clear();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A null channel adds an empty entry so that list positions remain channel indexes.
        m_name->addItem(channel ? channel->GetChannelName() : QString());
    }
    // Filling the list selects its first entry. The selection is removed before the name is set,
    // because setCurrentIndex(-1) also empties the edit text.
    m_name->setCurrentIndex(-1);
    m_name->setEditText(m_dipole.name);
}

bool CDlgEMWire_Dipole::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_name, kTextNotEmpty, true);
    for (QLineEdit* box : m_boxes)
        AddCheckEditBox(box, kReal, true);
    AddCheckComboBox(m_colorType, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    m_dipole.name = m_name->currentText();
    m_dipole.nameChannel = -1;
    // Searches by text because typing in an editable list does not move its current index. Case is
    // ignored and the first match wins: with "Line", "Tx", "tx" in the list, typing "TX" gives 1.
    // No match leaves -1, a fixed label.
    for (int i = 0; i < m_name->count(); ++i) {
        if (m_name->itemText(i).compare(m_dipole.name, Qt::CaseInsensitive) == 0) {
            m_dipole.nameChannel = i;
            break;
        }
    }
    m_dipole.xOffset = zr::Atof(m_boxes[0]->text());
    m_dipole.yOffset = zr::Atof(m_boxes[1]->text());
    m_dipole.length = zr::Atof(m_boxes[2]->text());
    m_dipole.width = zr::Atof(m_boxes[3]->text());
    m_dipole.azimuth = zr::Atof(m_boxes[4]->text());
    m_dipole.colorType = m_colorType->currentIndex();
    m_dipole.color = m_color;
    return true;
}

// Stays open when a check fails, so the caller sees an accepted result only with a complete
// dipole.
void CDlgEMWire_Dipole::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
