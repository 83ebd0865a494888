#pragma once
// "Overall Setting of Basemap": the first step of the base-map wizard. The
// user picks the style (simple or standard) and the inner margins and border
// of the page's template; the total margin of each side (outer + inner +
// frame) stays what the template gave, so "Next>" moves the outer margins.
// A status line shows the paper's size, or in red which sides no longer fit.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/PaperTables.h"

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgBasemapLayout : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgBasemapLayout(QWidget* parent = nullptr);
    ~CDlgBasemapLayout() override;

    // The page's paper (for the status line), a copy of its template and its
    // scale denominator; then Initialize() fills the controls.
    void SetPaperSize(const zr::model::ZrPaperSize& paper) { m_paper = paper; }
    void SetTemplate(const zr::model::ZrTemplate& layout) { m_template = layout; }
    void SetScale(double scale) { m_scale = scale; }
    // Totals from the template, the controls filled, "Simple Style" chosen
    // and the status line computed.
    void Initialize();

    // The status line from the typed margins and border: the paper's size,
    // or the sides that exceed their total followed by "Exceeded paper
    // extent", drawn red.
    void CheckMargins();
    // Checks the inputs, takes the style, the inner margins and the border,
    // and moves each outer margin so that its side's total stays; false when
    // an input is refused (the dialog stays).
    bool OnNext();
    void accept() override;

    // After "Next>": the edited template and the style (0 simple, 1 standard).
    const zr::model::ZrTemplate& GetTemplate() const { return m_template; }
    int GetStyle() const { return m_style; }
    bool IsExceeded() const { return m_exceeded; }
    QString StatusText() const;

    QComboBox* StyleList() const { return m_styleList; }
    QLineEdit* ScaleEdit() const { return m_scaleEdit; }
    QLineEdit* TotalEdit(int side) const { return m_total[side]; }
    QLineEdit* InnerEdit(int side) const { return m_inner[side]; }
    QLineEdit* BorderEdit() const { return m_border; }
    QLabel* StatusLabel() const { return m_status; }
    QPushButton* NextButton() const { return m_next; }

    // The sides in the order of the edits.
    enum Side { kTop = 0, kBottom, kLeft, kRight, kSides };

private:
    zr::model::ZrPaperSize m_paper;
    zr::model::ZrTemplate m_template;
    double m_scale = 1.0;
    int m_style = 0;
    double m_totals[kSides] = {};
    bool m_exceeded = false;

    QComboBox* m_styleList = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QLineEdit* m_total[kSides] = {};
    QLineEdit* m_inner[kSides] = {};
    QLineEdit* m_border = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_next = nullptr;
};
