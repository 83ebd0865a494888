#pragma once
// "Batch Settings": gives several lithology codes one drawing style at once.
// The caller hands over a copy of its pattern list and its current row; the
// user moves codes into "Selected", ticks which of the four properties to
// apply (draw flag, pattern, pattern colour, background colour) and presses
// "Apply", which writes the ticked properties into the selected entries only
// and closes with OK. Entries are changed in place, never added, removed or
// reordered. Every handler is public so tests drive the dialog without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class QCheckBox;
class QColor;
class QComboBox;
class QListWidget;
class QString;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace zr {
class ZrColorButton;
}

namespace zr::scene3d::drillholes {

// A read-only table cell with centred text.
QTableWidgetItem* CentredTableItem(const QString& text);

} // namespace zr::scene3d::drillholes

class CDlg3DDHLithyBatchSet : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kUnselected = 1637;
    static constexpr int kSelected = 1633;
    static constexpr int kAdd = 2149;
    static constexpr int kRemove = 1670;
    static constexpr int kAddAll = 1578;
    static constexpr int kRemoveAll = 1673;
    static constexpr int kApplyDraw = 2545;
    static constexpr int kDraw = 2544;
    static constexpr int kApplyPattern = 2548;
    static constexpr int kPattern = 1343;
    static constexpr int kApplyPatternColor = 2546;
    static constexpr int kPatternColor = 2627;
    static constexpr int kApplyBackColor = 2547;
    static constexpr int kBackColor = 1983;

    explicit CDlg3DDHLithyBatchSet(QWidget* parent = nullptr);
    ~CDlg3DDHLithyBatchSet() override;

    // ---- set by the caller before OnInitDialog, read back after OK ----
    std::vector<zr::scene3d::drillholes::DHLithyPattern> Patterns;
    // The caller's current row (-1: none); only shows that entry's style.
    int CurrentIndex = -1;

    // The colours "Apply" writes (0x00BBGGRR).
    std::uint32_t PatternColor = 0;
    std::uint32_t BackColor = 0;

    void OnInitDialog();
    void OnAdd();
    void OnRemove();
    void OnAddAll();
    void OnRemoveAll();
    void OnApplyDrawCheck();
    void OnApplyPatternCheck();
    void OnApplyPatternColorCheck();
    void OnApplyBackColorCheck();
    void OnPatternChanged();
    void OnPatternColor();
    void OnBackColor();
    // Writes the ticked properties into the "Selected" entries and closes
    // with OK; false (the dialog stays open) when nothing is selected.
    bool OnApply();

    // The entry indexes a list holds, top to bottom.
    static std::vector<int> ListedEntries(const QListWidget& list);

    QListWidget* m_unselected = nullptr;
    QListWidget* m_selected = nullptr;
    QCheckBox* m_applyDraw = nullptr;
    QCheckBox* m_draw = nullptr;
    QCheckBox* m_applyPattern = nullptr;
    QComboBox* m_pattern = nullptr;
    QCheckBox* m_applyPatternColor = nullptr;
    zr::ZrColorButton* m_patternColorButton = nullptr;
    QCheckBox* m_applyBackColor = nullptr;
    zr::ZrColorButton* m_backColorButton = nullptr;

private:
    void ShowColors();
};
