#pragma once
// Page 2 of the text import wizard for fixed-width files: the preview rows
// with split marks placed by clicking; Next turns the marks into field widths
// and builds the column list (kept as page 3 left it while the marks stay).
#include "import/wizard/CDlgImportAsciiSheet.h"

class CSplitList;
class QCheckBox;
class QLabel;
class QLineEdit;

class CDlgImportAsciiTwoWidth : public ZrImportPage {
    Q_OBJECT
public:
    explicit CDlgImportAsciiTwoWidth(CDlgImportAsciiSheet& sheet);

    void OnInitPage() override;
    void OnSetActive() override;
    bool OnWizardNext() override;
    bool OnWizardBack() override;
    QString HelpTopic() const override;
    QString Caption() const override { return QStringLiteral("Ascii Import Wizard  - 2/3"); }

    // The clear characters or the retain box changed: rows prepared again,
    // every mark removed.
    void OnClearCharsChanged();

    const SeparatorOptions& Options() const { return m_sepOptions; }
    CSplitList* SplitList() const { return m_list; }
    QLineEdit* ClearEdit() const { return m_clear; }
    QCheckBox* RetainBox() const { return m_retain; }

private:
    void MarksChanged();

    SeparatorOptions m_sepOptions;
    int m_nHeaderRow = -1;
    int m_nUnitRow = -1;
    int m_nDataStartRow = 0;
    int m_nPreviewRows = 0;
    bool m_updating = false;

    CSplitList* m_list = nullptr;
    QLabel* m_fileName = nullptr;
    QLineEdit* m_clear = nullptr;
    QCheckBox* m_retain = nullptr;
};
