/*
 * Asks a three-way question and turns the pressed button into a dialog result plus a stored
 * choice. Yes and No both end in accept(), so a caller needs the result code to tell an answer
 * from a cancel, and Choice() to tell the two answers apart.
 */
#include "map/dialogs/layout/CDlgSelMapLabel.h"

#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/layout/BaseMapDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

CDlgSelMapLabel::CDlgSelMapLabel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Tr("Label Style", "图签样式"));
    auto* text = new QLabel(Tr("Label Style: Yes: Standard No: Simple", "图签样式: 是: 标准 否: 简单"), this);
    m_yes = zr::layout::MakeLayoutButton(this, Tr("Yes", "是"), Tr("The standard title block", "标准图签"),
                                         QStyle::SP_DialogYesButton);
    m_no = zr::layout::MakeLayoutButton(this, Tr("No", "否"), Tr("The simple title block", "简单图签"),
                                        QStyle::SP_DialogNoButton);
    m_cancel = zr::layout::MakeLayoutButton(this, Tr("Cancel", "取消"), Tr("Close without changes", "不做修改并关闭"),
                                            QStyle::SP_DialogCancelButton);
    // Enter answers Yes as long as the focus is not on another auto-default button.
    m_yes->setAutoDefault(true);
    m_yes->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(buttons);
    connect(m_yes, &QPushButton::clicked, this, [this] { OnYes(); });
    connect(m_no, &QPushButton::clicked, this, [this] { OnNo(); });
    // reject() leaves m_choice as it was, which is -1 in a fresh dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgSelMapLabel::~CDlgSelMapLabel() = default;

void CDlgSelMapLabel::OnYes()
{
    // Set before accept(), because accept() emits signals whose handlers may already read
    // Choice().
    m_choice = kStandard;
    accept();
}

void CDlgSelMapLabel::OnNo()
{
    m_choice = kSimple;
    accept();
}
