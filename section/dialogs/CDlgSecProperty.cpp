/*
 * Shows where a map document is stored, when it was created and what paper it uses, in fields that
 * cannot be edited. ShowSectionMapProperties hands the document to the dialog, and OnInitDialog
 * reads it into four strings and then into the fields. The document must be set before
 * OnInitDialog, which is the one place it is read.
 */
#include "section/dialogs/CDlgSecProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/ZrPageDocument.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using zr::section::Tr;

CDlgSecProperty::CDlgSecProperty(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Section Map Properties", "剖面图属性"));

    auto makeField = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setMinimumWidth(320);
        SetControlId(edit, id);
        return edit;
    };
    m_path = makeField(kPathEdit);
    m_createTime = makeField(kCreateTimeEdit);
    m_paper = makeField(kPaperEdit);
    m_paperSize = makeField(kPaperSizeEdit);
    m_path->setToolTip(Tr("The file the map is stored in", "图件保存的文件"));
    m_paperSize->setToolTip(Tr("Width X height of the paper in millimetres", "纸张的宽 X 高（毫米）"));

    auto* rows = new QFormLayout;
    rows->addRow(Tr("Path", "路径"), m_path);
    rows->addRow(Tr("Creation Time", "创建时间"), m_createTime);
    rows->addRow(Tr("Paper", "纸张"), m_paper);
    rows->addRow(Tr("Paper Size", "纸张大小"), m_paperSize);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Close", "关闭"),
                                              QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
}

CDlgSecProperty::~CDlgSecProperty() = default;

// The strings are emptied first, so a second call with another document, or with none, shows
// nothing left over from the first.
void CDlgSecProperty::OnInitDialog()
{
    m_strPath.clear();
    m_strCreateTime.clear();
    m_strPaper.clear();
    m_strPaperSize.clear();
    if (m_pDoc) {
        m_strPath = m_pDoc->GetPathName();
        m_strCreateTime = m_pDoc->GetCreationTime();
        // The cast gives null for a page of another type, and then both paper strings stay empty
        // while path and creation time are still shown.
        if (const auto* page = dynamic_cast<const zr::model::ZrSecBasemap*>(m_pDoc->GetPage())) {
            const zr::model::PageSetupParam& setup = page->GetPageSetup();
            m_strPaper = setup.strPaperName;
            m_strPaperSize = zr::section::PaperSizeText(setup.dWidth, setup.dHeight);
        }
    }
    m_path->setText(m_strPath);
    m_createTime->setText(m_strCreateTime);
    m_paper->setText(m_strPaper);
    m_paperSize->setText(m_strPaperSize);
}

namespace zr::section {

QString PaperSizeText(double widthCm, double heightCm)
{
    // Six decimals, then trailing zeros and the point dropped.
    return QStringLiteral("%1 X %2").arg(zr::FormatTrimmed(widthCm * 10.0), zr::FormatTrimmed(heightCm * 10.0));
}

// The result of the modal run is dropped, since there is nothing to write back whichever button
// closes the dialog.
void ShowSectionMapProperties(zr::ZrPageDocument* doc, QWidget* parent)
{
    CDlgSecProperty dialog(parent);
    dialog.m_pDoc = doc;
    dialog.OnInitDialog();
    zr::ZrModalDialog::Run(dialog);
}

} // namespace zr::section
