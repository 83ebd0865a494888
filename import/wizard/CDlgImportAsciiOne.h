#pragma once
// Page 1 of the text import wizard: reads the first file's preview rows,
// guesses the header and data rows, and lets the user set them, the unit
// row, the number of preview rows and the file type (separated or fixed
// width). Next stores them in the sheet and puts the matching page 2 in.
#include <QStringList>

#include "import/wizard/CDlgImportAsciiSheet.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;
class ZrImportPreviewModel;

class CDlgImportAsciiOne : public ZrImportPage {
    Q_OBJECT
public:
    explicit CDlgImportAsciiOne(CDlgImportAsciiSheet& sheet);

    void OnInitPage() override;
    void OnSetActive() override;
    bool OnWizardNext() override;
    QString HelpTopic() const override;
    QString Caption() const override { return QStringLiteral("Ascii Import Wizard  - 1/3"); }

    // "Preview Number of Rows" lost the focus: limits it to the rows held
    // and shows that many rows, or undoes a value that is not above 0.
    void OnPreviewRowsEdited();

    // The rows read, trimmed (no empty ones; at most 10001).
    const QStringList& PreviewRows() const { return m_rows; }
    // The same rows as they stand in the file, for fixed widths.
    const QStringList& FixedWidthRows() const { return m_fixedRows; }

    QRadioButton* SeparatorRadio() const { return m_separated; }
    QRadioButton* FixedWidthRadio() const { return m_fixed; }
    QLineEdit* RowCountEdit() const { return m_rowCount; }
    QLineEdit* HeaderEdit() const { return m_header; }
    QLineEdit* UnitEdit() const { return m_unit; }
    QLineEdit* DataStartEdit() const { return m_dataStart; }
    QLineEdit* PreviewEdit() const { return m_preview; }
    QLabel* FileLabel() const { return m_fileName; }
    ZrImportPreviewModel* Model() const { return m_model; }
    QTableView* View() const { return m_view; }

private:
    void ShowRows(int count);

    QStringList m_rows;
    QStringList m_fixedRows;
    bool m_read = false;
    QString m_lastPreview;
    QRadioButton* m_separated = nullptr;
    QRadioButton* m_fixed = nullptr;
    QLineEdit* m_rowCount = nullptr;
    QLineEdit* m_header = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_dataStart = nullptr;
    QLineEdit* m_preview = nullptr;
    QLabel* m_fileName = nullptr;
    ZrImportPreviewModel* m_model = nullptr;
    QTableView* m_view = nullptr;
};
