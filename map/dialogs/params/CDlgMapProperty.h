#pragma once
// "Map Properties": where a map document lives and how its page is set up,
// read only: path, creation time, paper and its size, coordinate system and
// unit, data range and scale. Without a document every field stays empty.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>
#include <array>

class QLineEdit;

namespace zr {
class CMapDoc;
}

class CDlgMapProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    // The fields in the order shown.
    enum Field {
        kPath,
        kCreationTime,
        kPaper,
        kPaperSize,
        kCoordinateSystem,
        kCoordinateUnit,
        kXMinimum,
        kXMaximum,
        kYMinimum,
        kYMaximum,
        kScaleBar,
        kFieldCount
    };
    using Texts = std::array<QString, kFieldCount>;

    explicit CDlgMapProperty(zr::CMapDoc* doc = nullptr, QWidget* parent = nullptr);
    ~CDlgMapProperty() override;

    // The eleven texts of a document (all empty for null).
    static Texts ComputeTexts(const zr::CMapDoc* doc);
    // "%lf" without trailing zeros and point: 100 -> "100", -0.25 -> "-0.25".
    static QString TrimmedNumber(double value);
    // The map scale as everywhere else: "1:50000" for a denominator of 50000.
    static QString ScaleText(double denominator);

    QLineEdit* FieldEdit(Field f) const { return m_edits[f]; }

private:
    std::array<QLineEdit*, kFieldCount> m_edits{};
};
