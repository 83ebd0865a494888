#pragma once
// CDlgUnitConvert: "Unit Conversion". Multiplies a plain column, or the
// chosen elements of an array, by a conversion rate (optionally taking the
// magnitude) into an output column or array over the selected lines.
#include <QString>

#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

class CDlgUnitConvert : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgUnitConvert(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: false (dialog open, nothing changed) on a refused input; else
    // converts and closes with OK.
    bool OnOK();
    // "Array Channel": the element picker over the selected array; its
    // choice becomes the input columns. False when cancelled or no array.
    bool OnArrayChannel();

    // The columns the conversion reads, in order.
    const std::vector<int>& InputColumns() const { return m_inputs; }
    // Sets them as the element picker would (tests).
    void SetInputColumns(const std::vector<int>& columns) { m_inputs = columns; }

    QComboBox* InputCombo() const { return m_input; }
    QPushButton* ArrayButton() const { return m_arrayButton; }
    QLineEdit* RateEdit() const { return m_rate; }
    QComboBox* OutputCombo() const { return m_output; }
    QCheckBox* AbsoluteCheck() const { return m_absolute; }

protected:
    void accept() override;

private:
    void build();
    void fillEntries(QComboBox* combo);
    void loadSettings();
    void saveSettings();
    void onInputChanged();
    bool isArrayEntry() const;

    ZrDataBase* m_db = nullptr;
    std::vector<int> m_inputs;
    QComboBox* m_input = nullptr;
    QPushButton* m_arrayButton = nullptr;
    QLineEdit* m_rate = nullptr;
    QComboBox* m_output = nullptr;
    QCheckBox* m_absolute = nullptr;
};
