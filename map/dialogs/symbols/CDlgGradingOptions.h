#pragma once
// "Grading Options": the grade levels of colour-graded symbols, one row per
// grade with its maximum, colour, symbol shape and symbol size. The caller
// (the colour grading symbols dialog) sets the number of grades, the data
// range of the colour column and its grades, runs the dialog and on OK reads
// back the first grade-count grades. Grades the caller does not hold yet get
// defaults spread evenly over the data range. The last grade's maximum is the
// data maximum and cannot be edited.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace zr {
class ZrColorButton;
}

namespace zr::mapdlg {

struct GradeLevel {
    double maximum = 0.0;
    std::uint32_t color = 0; // 0x00BBGGRR
    int symbol = 0;          // index into zr::PointSymbolNames()
    double size = 1.5;
};

} // namespace zr::mapdlg

class CDlgGradingOptions : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kMaxGrades = 12;
    // The colour of grade v when the caller holds none: entry v mod 12.
    static std::uint32_t DefaultGradeColor(int grade);

    explicit CDlgGradingOptions(QWidget* parent = nullptr);
    ~CDlgGradingOptions() override;

    // Clamped to 1..kMaxGrades.
    void SetGradeCount(int count);
    int GradeCount() const { return m_count; }
    void SetDataRange(double minimum, double maximum);
    void SetSizesEditable(bool editable) { m_sizesEditable = editable; }
    void SetGrades(const std::vector<zr::mapdlg::GradeLevel>& grades) { m_grades = grades; }
    // After OK: the edited grades (at least GradeCount() of them).
    const std::vector<zr::mapdlg::GradeLevel>& Grades() const { return m_grades; }

    // Builds the rows and fills them; call after the setters, before showing.
    void Initialize();

    bool OnOK();
    void accept() override;
    void OnColorButton(int row);

    // The rows' controls, for the caller's tests.
    QLineEdit* MaximumEdit(int row) const;
    zr::ZrColorButton* ColorButton(int row) const;
    QComboBox* SymbolList(int row) const;
    QLineEdit* SizeEdit(int row) const;
    QLabel* RowLabel(int row) const;
    QLabel* DataRangeLabel() const { return m_dataRange; }

private:
    struct GradeRow {
        QLabel* label = nullptr;
        QLineEdit* maximum = nullptr;
        zr::ZrColorButton* color = nullptr;
        QComboBox* symbol = nullptr;
        QLineEdit* size = nullptr;
    };
    void ClearRows();

    int m_count = 1;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    bool m_sizesEditable = true;
    std::vector<zr::mapdlg::GradeLevel> m_grades;
    std::vector<GradeRow> m_rows;
    QGridLayout* m_grid = nullptr;
    QLabel* m_dataRange = nullptr;
};
