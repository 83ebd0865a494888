#pragma once
// Page 2 of the text import wizard for separated files: which separators
// split a row, which characters are cleared first, a split preview with one
// column per field, and on Next the column list with guessed types (kept as
// page 3 left it while the split does not change).
#include <QStringList>

#include "import/wizard/CDlgImportAsciiSheet.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class ZrImportPreviewModel;

class CDlgImportAsciiTwo : public ZrImportPage {
    Q_OBJECT
public:
    explicit CDlgImportAsciiTwo(CDlgImportAsciiSheet& sheet);

    void OnInitPage() override;
    void OnSetActive() override;
    bool OnWizardNext() override;
    bool OnWizardBack() override;
    QString HelpTopic() const override;
    QString Caption() const override { return QStringLiteral("Ascii Import Wizard - 2/3"); }

    // The page's options as the controls set them.
    const SeparatorOptions& Options() const { return m_sepOptions; }
    // The current column names of the preview.
    const QStringList& ColumnNames() const { return m_names; }
    // Rebuilds the preview from the current options.
    void FillPreview();

    QCheckBox* CommaBox() const { return m_comma; }
    QCheckBox* SpaceBox() const { return m_space; }
    QCheckBox* SemicolonBox() const { return m_semicolon; }
    QCheckBox* TabBox() const { return m_tab; }
    QCheckBox* OtherBox() const { return m_other; }
    QLineEdit* OtherEdit() const { return m_otherEdit; }
    QLineEdit* ClearEdit() const { return m_clear; }
    QCheckBox* RetainBox() const { return m_retain; }
    QCheckBox* RepeatBox() const { return m_repeat; }
    ZrImportPreviewModel* Model() const { return m_model; }

private:
    void OnControlChanged();
    void ShowOptions();

    SeparatorOptions m_sepOptions;
    int m_nHeaderRow = -1;
    int m_nUnitRow = -1;
    int m_nDataStartRow = 0;
    int m_nPreviewRows = 0;
    int m_lastBuiltHeader = -2;
    bool m_updating = false;
    QStringList m_names;

    QCheckBox* m_comma = nullptr;
    QCheckBox* m_space = nullptr;
    QCheckBox* m_semicolon = nullptr;
    QCheckBox* m_tab = nullptr;
    QCheckBox* m_other = nullptr;
    QLineEdit* m_otherEdit = nullptr;
    QLineEdit* m_clear = nullptr;
    QCheckBox* m_retain = nullptr;
    QCheckBox* m_repeat = nullptr;
    QLabel* m_fileName = nullptr;
    ZrImportPreviewModel* m_model = nullptr;
    QTableView* m_view = nullptr;
};
