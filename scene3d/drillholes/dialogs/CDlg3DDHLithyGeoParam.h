#pragma once
// "Lithology Display Settings": lists the lithology codes that occur in the
// selected lines of a lithology interval database and lets the user decide,
// per code, whether it is drawn and with which pattern and colours. Works on
// a copy of the block's pattern list; OK writes it back. Every handler is
// public so tests drive the dialog without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::scene3d::drillholes {

// Merges the codes of the selected lines of `db` into `patterns`: the code
// is the trimmed text of the code channel (empty codes skipped), the name
// the text of the name channel (-1: none, every name empty). A numeric code
// finds the first entry whose code is a number of the same value (1 finds
// 1.0); any other code the first entry equal to it ignoring case. A code
// found nowhere appends an entry drawn with pattern 0 in `stroke`/`back`; the
// first row of a code names its entry; entries whose code no longer occurs
// are dropped; the rest are sorted by their code texts, character by
// character (10 before 9). Each column is read once per line.
void MergeLithologyCodes(ZrDataBase* db, int codeChannel, int nameChannel, std::vector<DHLithyPattern>& patterns,
                         std::uint32_t stroke, std::uint32_t back);

// How the table shows a code: a number as "%f" without trailing zeros and
// point (2.50 -> "2.5"), any other text as it is.
QString LithologyCodeText(const QString& code);

} // namespace zr::scene3d::drillholes

class CDlg3DDHLithyGeoParam : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kNameColumn = 2625;
    static constexpr int kTable = 2624;
    static constexpr int kDrawLithology = 2544;
    static constexpr int kNumber = 2626;
    static constexpr int kName = 1111;
    static constexpr int kExample = 2688;
    static constexpr int kPatternStyle = 1343;
    static constexpr int kPatternColor = 2627;
    static constexpr int kBackColor = 1983;
    static constexpr int kBatch = 2689;

    // The table's background of a row that is not drawn, and of the others.
    static constexpr std::uint32_t kHiddenRowColor = 0xC0C0C0;
    static constexpr std::uint32_t kShownRowColor = 0xFFFFFF;

    explicit CDlg3DDHLithyGeoParam(QWidget* parent = nullptr);
    ~CDlg3DDHLithyGeoParam() override;

    // The block whose database and code channel (LithyGeoID) are set; on OK
    // its Patterns are replaced. Not owned.
    void SetBlock(zr::scene3d::drillholes::DHGeoLithyParam* block) { m_block = block; }

    void OnInitDialog();
    void ScanLithologyCodes();
    void FillPatternTable();
    void OnPatternTableClick();
    void OnPatternStyleChanged();
    void OnDrawLithologyCheck();
    void OnPatternColor();
    void OnBackgroundColor();
    void OnBatchSettings();
    // Replaces the block's patterns and closes with OK; false (the dialog
    // stays open) when the list is empty.
    bool OnOK();
    // Paints every row: grey when its code is not drawn, else white.
    void OnPatternTableCustomDraw();

    // Makes `row` the table's current row and shows it (as a click does).
    void ClickRow(int row);
    // The picture the "Example" box shows (null before a row is shown).
    QImage ExampleImage() const { return m_example; }

    // The working list and the current row (-1: none).
    std::vector<zr::scene3d::drillholes::DHLithyPattern> m_patterns;
    int m_current = -1;

    QComboBox* m_nameColumn = nullptr;
    QTableWidget* m_table = nullptr;
    QCheckBox* m_drawLithology = nullptr;
    QLineEdit* m_number = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_exampleBox = nullptr;
    QComboBox* m_patternStyle = nullptr;
    zr::ZrColorButton* m_patternColorButton = nullptr;
    zr::ZrColorButton* m_backColorButton = nullptr;

private:
    void ShowExample(int pattern);

    zr::scene3d::drillholes::DHGeoLithyParam* m_block = nullptr;
    QImage m_example;
};
