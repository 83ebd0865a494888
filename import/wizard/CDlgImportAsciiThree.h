#pragma once
// The last page of the text import wizard: a preview grid with one column
// per file column, where the user sets what each column becomes (not
// imported, a channel, an array element, the line column) and its name,
// type, date/time format, null text and characters to clear; then Finish
// writes the data. With `batch` the page serves several files at once: no
// line column type on the page, but a choice of how lines are named.
#include "import/wizard/CDlgImportAsciiSheet.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class ZrImportPreviewModel;

class CDlgImportAsciiThree : public ZrImportPage {
    Q_OBJECT
public:
    CDlgImportAsciiThree(CDlgImportAsciiSheet& sheet, bool batch);

    void OnInitPage() override;
    void OnSetActive() override;
    bool OnWizardBack() override;
    bool OnWizardFinish() override;
    QString HelpTopic() const override;
    QString Caption() const override { return QStringLiteral("Ascii Import Wizard  - 3/3"); }

    bool IsBatch() const { return m_batch; }

    // ---- What the controls do (callable without a window) ----------------
    // A grid column was clicked: the shown parameters go to the previous
    // column, then `column` is shown.
    void SelectColumn(int column);
    int CurrentColumn() const { return m_current; }
    // One of the type radio buttons (ImportColumnType).
    void OnColumnType(int type);
    // "Amount", "Column Name" and "Clear Character" lost the focus.
    void OnAmountEdited();
    void OnNameEdited();
    void OnClearEdited();
    // "Data Type" changed: "Data Format" only applies to values.
    void OnDataTypeChanged();
    // Stores the parameter controls into column `c`'s record.
    void SaveColumnParameters(int c);
    void ShowCurrentColumn();
    void FillPreview();
    void UpdateColumnTitles();
    void UpdateStatus();
    // Replaces the column list (the multi-column chooser's OK).
    void SetColumns(const ColumnParamList& columns);

    // Batch line naming: 0 file name, 1 defined type and numbers, 2 a column,
    // 3 one line for everything.
    void SetLineNaming(int mode);
    int LineNaming() const;
    // Mode 2: makes candidate `column` (a column index) the line column.
    void SetBatchLineColumn(int column);

    const ColumnParamList& Columns() const { return m_arrColumns; }
    ZrImportPreviewModel* Model() const { return m_model; }
    QTableView* Grid() const { return m_grid; }
    QRadioButton* TypeRadio(int type) const;
    QLineEdit* AmountEdit() const { return m_amount; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* DataTypeCombo() const { return m_dataType; }
    QComboBox* DataFormatCombo() const { return m_dataFormat; }
    QLineEdit* ClearEdit() const { return m_clear; }
    QLineEdit* NullEdit() const { return m_null; }
    QComboBox* ModeCombo() const { return m_mode; }
    QComboBox* LineNamingCombo() const { return m_lineNaming; }
    QPushButton* ParameterButton() const { return m_parameter; }
    QLabel* StatusLabel() const { return m_status; }

    // Line type, start and increment of naming mode 1.
    QString m_strLineType = QStringLiteral("Line");
    int m_nStartLine = 0;
    int m_nLineIncrement = 1;

private:
    void OnAdd();
    void OnNotInputMulti();
    void OnParameter();
    void SetControlsEnabled(bool enabled);
    void SetParametersEnabled(bool enabled);
    void FillFormats();
    bool FinishSingle();
    bool FinishBatch();
    // Tells the user what the writer's outcome means; true when the wizard closes.
    bool ActOnOutcome(const AsciiImportResult& r);

    bool m_batch = false;
    int m_nSplitByWidth = 0;
    int m_nHeaderRow = -1;
    int m_nUnitRow = -1;
    int m_nDataStartRow = 0;
    int m_nPreviewRows = 0;
    SeparatorOptions m_sepOptions;
    ColumnParamList m_arrColumns;
    std::vector<int> m_arrWidths;
    int m_current = -1;
    bool m_updating = false;

    QButtonGroup* m_types = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_multi = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_dataType = nullptr;
    QComboBox* m_dataFormat = nullptr;
    QPushButton* m_add = nullptr;
    QLineEdit* m_clear = nullptr;
    QLineEdit* m_null = nullptr;
    QComboBox* m_mode = nullptr;
    QComboBox* m_lineNaming = nullptr;
    QPushButton* m_parameter = nullptr;
    QLabel* m_status = nullptr;
    ZrImportPreviewModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
};

// "Column Type (Multi-Column)": moves Data columns to "No Import" and back
// in one go. The line column and array elements are not listed.
class CDlgImportAscii_SelNotMulti : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgImportAscii_SelNotMulti(const ColumnParamList& columns, QWidget* parent = nullptr);

    // The buttons ">" ">>" "<" "<<" (the selected or all items).
    void MoveToNoImport(bool all);
    void MoveToData(bool all);
    // Indexes of the columns listed under "Data" and "No Import".
    std::vector<int> DataColumns() const;
    std::vector<int> NoImportColumns() const;
    // The list with OK's changes applied.
    ColumnParamList Result() const;

    QListWidget* DataList() const { return m_data; }
    QListWidget* NoImportList() const { return m_noImport; }

private:
    ColumnParamList m_columns;
    QListWidget* m_data = nullptr;
    QListWidget* m_noImport = nullptr;
};
