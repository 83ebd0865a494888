#pragma once
// "Section Map Properties": read-only facts about a section or integrated
// map document (its file, creation time, paper and paper size). Closing it
// changes nothing.
//
// The caller sets m_pDoc (not owned; null shows empty fields), calls
// OnInitDialog() and runs the dialog.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

class QLineEdit;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
struct PageSetupParam;
}

class CDlgSecProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kPathEdit = 2539;
    static constexpr int kPaperEdit = 2540;
    static constexpr int kPaperSizeEdit = 2541;
    static constexpr int kCreateTimeEdit = 2542;

    explicit CDlgSecProperty(QWidget* parent = nullptr);
    ~CDlgSecProperty() override;

    // Fills the four strings from the document (section page or plan page;
    // a document without a section page shows no paper) and shows them.
    void OnInitDialog();

    QLineEdit* PathEdit() const { return m_path; }
    QLineEdit* CreateTimeEdit() const { return m_createTime; }
    QLineEdit* PaperEdit() const { return m_paper; }
    QLineEdit* PaperSizeEdit() const { return m_paperSize; }

    zr::ZrPageDocument* m_pDoc = nullptr;
    QString m_strPath;
    QString m_strCreateTime;
    QString m_strPaper;
    QString m_strPaperSize;

private:
    QLineEdit* m_path = nullptr;
    QLineEdit* m_createTime = nullptr;
    QLineEdit* m_paper = nullptr;
    QLineEdit* m_paperSize = nullptr;
};

namespace zr::section {

// "<width> X <height>" of a paper in centimetres shown in millimetres:
// 29.7 x 21 gives "297 X 210", 21.05 gives "210.5".
QString PaperSizeText(double widthCm, double heightCm);

// Runs "Section Map Properties" modally on the document (ZrModalDialog).
void ShowSectionMapProperties(zr::ZrPageDocument* doc, QWidget* parent = nullptr);

} // namespace zr::section
