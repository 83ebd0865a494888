#pragma once
// CDlgSplitFiducial: "Split by Fiducial Point". Moves the points from a
// fiducial to the end of the chosen line into a new line whose name the user
// types or picks, and cuts them from the raw line.
#include "database/tools/lines/split/CDlgLineSplitBase.h"

class CDlgSplitFiducial : public CDlgLineSplitBase {
    Q_OBJECT
public:
    explicit CDlgSplitFiducial(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    ZoralComboBox* LineCombo() const { return m_line; }
    ZoralComboBox* NewLineCombo() const { return m_newLine; }
    QLineEdit* FiducialEdit() const { return m_fiducial; }
    QComboBox* FiducialModeCombo() const { return m_mode; }

    static QString ExceedsText();
    static QString OutsideText();

protected:
    bool Validate() override;
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override;
    void SaveSettings() override;
    QString ProgressText() const override;

private:
    ZoralComboBox* m_line = nullptr;
    ZoralComboBox* m_newLine = nullptr;
    QLineEdit* m_fiducial = nullptr;
    QComboBox* m_mode = nullptr;
};
