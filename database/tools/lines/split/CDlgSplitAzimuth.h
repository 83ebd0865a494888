#pragma once
// CDlgSplitAzimuth: "Split by Azimuth". Cuts the lines of a scope where the
// heading of their steps changes class: each step (over the decimating factor
// of points) is classed by the azimuth entry its direction matches, a line
// turning back on itself counts apart, and the exact cut is found point by
// point. The azimuth list is edited in "Set Azimuth of Line"
// (CDlgSplitAzimuth_SelectAngle).
#include <vector>

#include "database/tools/lines/split/CDlgLineSplitBase.h"
#include "database/tools/lines/split/ZrAzimuthSplit.h"

class QPushButton;

class CDlgSplitAzimuth : public CDlgLineSplitBase {
    Q_OBJECT
public:
    explicit CDlgSplitAzimuth(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr);

    // "Set Azimuth": runs the list dialog over a copy of the list, takes its
    // list back whatever it returned and shows the list's text.
    void OnSetAzimuth();

    const std::vector<saLineAngle>& AzimuthList() const { return m_list; }
    void SetAzimuthList(const std::vector<saLineAngle>& list) { m_list = list; }

    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ScopeCombo() const { return m_scope; }
    QComboBox* RetainCombo() const { return m_retain; }
    QComboBox* DeviateCombo() const { return m_deviate; }
    QLineEdit* AzimuthText() const { return m_azimuthText; }
    QLineEdit* DecimateEdit() const { return m_decimate; }
    QPushButton* SetAzimuthButton() const { return m_setAzimuth; }

    // Entries restored from the settings at most (the list is typed by hand).
    static constexpr int kMaxRememberedEntries = 4096;

protected:
    bool Validate() override;
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override;
    void SaveSettings() override;
    QString ProgressText() const override;
    void Refresh() override;

private:
    void loadSettings();

    std::vector<saLineAngle> m_list;
    int m_decimateValue = 1;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_retain = nullptr;
    QComboBox* m_deviate = nullptr;
    QLineEdit* m_azimuthText = nullptr;
    QLineEdit* m_decimate = nullptr;
    QPushButton* m_setAzimuth = nullptr;
};
