#pragma once
// CDlgSplitLineChannel: "Split by Reference Column". Cuts the chosen line
// wherever the text of a column changes (a merged line whose points carry
// their line names falls apart into its lines) and names each new line by
// its text; with "Not Retain" the raw line goes.
#include "database/tools/lines/split/CDlgLineSplitBase.h"

class CDlgSplitLineChannel : public CDlgLineSplitBase {
    Q_OBJECT
public:
    explicit CDlgSplitLineChannel(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    ZoralComboBox* LineCombo() const { return m_line; }
    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* RetainCombo() const { return m_retain; }

protected:
    bool Validate() override;
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override;
    void SaveSettings() override;
    QString ProgressText() const override;

private:
    ZoralComboBox* m_line = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_retain = nullptr;
};
