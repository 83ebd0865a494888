#pragma once
// "Grid Statistics": the summary figures of one grid, read only.
#include "libs/dialogex/CZoralDialogEx.h"

#include <array>

class CGrdData;
class QLineEdit;

// The seven texts the dialog shows, formatted from a grid.
struct GridStatisticsTexts {
    QString path;
    QString validCount;
    QString invalidCount;  // rows * columns - valid count
    QString maximum;
    QString minimum;
    QString nullValue;     // fixed notation below 1e9 in magnitude, else exponent
    QString mean;
};
GridStatisticsTexts MakeGridStatisticsTexts(const QString& path, const CGrdData& grid);

class CDlgGridStatistics : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGridStatistics(QWidget* parent = nullptr);

    void SetTexts(const GridStatisticsTexts& texts);
    GridStatisticsTexts Texts() const;

    enum Field { Path, Valid, Invalid, Maximum, Minimum, Null, Mean, FieldCount };
    QLineEdit* FieldEdit(Field field) const { return m_edits[size_t(field)]; }

private:
    std::array<QLineEdit*, FieldCount> m_edits{};
};

// Shows the statistics of `grid` modally (for the grid properties dialog).
void ShowGridStatistics(const QString& path, const CGrdData& grid, QWidget* parent = nullptr);
