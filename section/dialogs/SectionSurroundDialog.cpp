#include "section/dialogs/SectionSurroundDialog.h"

#include <QWidget>

namespace zr::section {

SectionSurroundDialog::SectionSurroundDialog(int mode, QWidget* parent) : CZoralDialogEx(parent), m_nMode(mode) {}

SectionSurroundDialog::~SectionSurroundDialog() = default;

void SectionSurroundDialog::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

void SectionSurroundDialog::Finish()
{
    if (m_finish)
        m_finish();
}

} // namespace zr::section
