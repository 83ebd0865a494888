#pragma once
// "Merge Section Views": moves the section views of one or more section
// groups into another group; the source groups leave the page. The whole
// merge is one undo step. "Select Merged Section View" chooses several
// source groups when the source is "List Selection".
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QListWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

class CDlgSelectSection : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kUnselectedList = 1637;
    static constexpr int kSelectedList = 1633;
    static constexpr int kAddButton = 1667;
    static constexpr int kRemoveButton = 1669;
    static constexpr int kAddAllButton = 1577;
    static constexpr int kRemoveAllButton = 1672;

    explicit CDlgSelectSection(QWidget* parent = nullptr);
    ~CDlgSelectSection() override;

    // False without a map; else "Unselected" lists the top-level section
    // groups but m_nExcludeViewId.
    bool OnInitDialog();
    void OnAdd();       // ">"
    void OnRemove();    // "<"
    void OnAddAll();    // ">>"
    void OnRemoveAll(); // "<<"
    bool OnBnClickedOk();
    void accept() override;

    QListWidget* UnselectedList() const { return m_lstUnselected; }
    QListWidget* SelectedList() const { return m_lstSelected; }

    std::vector<int> m_arrViewId; // result, in the order of "Selected"
    int m_nExcludeViewId = -1;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;

private:
    QListWidget* m_lstUnselected = nullptr;
    QListWidget* m_lstSelected = nullptr;
};

class CDlgMergeSection : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kTargetList = 2230;
    static constexpr int kSourceList = 1353;

    explicit CDlgMergeSection(QWidget* parent = nullptr);
    ~CDlgMergeSection() override;

    // False without a map; else both lists hold the section groups, the
    // source list after "List Selection"; nothing is selected.
    bool OnInitDialog();
    // Checks, picks the sources and merges; false keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* TargetList() const { return m_cmbTarget; }
    QComboBox* SourceList() const { return m_cmbSource; }

    // The document of the map (may stay null): the merge runs in its edit
    // scope and marks it modified.
    zr::ZrPageDocument* m_pDoc = nullptr;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr;

    // Runs the "List Selection" picker; the default runs it modally
    // (ZrModalDialog). Tests answer it here.
    using PickerRunner = std::function<int(CDlgSelectSection& picker)>;
    void SetPickerRunner(PickerRunner runner) { m_pickerRunner = std::move(runner); }

private:
    QComboBox* m_cmbTarget = nullptr;
    QComboBox* m_cmbSource = nullptr;
    PickerRunner m_pickerRunner;
};

namespace zr::section {

enum class MergeOutcome {
    Merged,
    NothingToMerge,  // no source, or an unknown target
    MergedWithItself, // a source is the target
    Stopped,         // a view record went missing midway; what moved stays moved
};

// After OK: for each source group in order, copies of its direct section
// views with their layers go under the target (new ids, names unique among
// the target's children, target laid out again), then the source group and
// everything in it leave the page. One undo step brings all back. `doc` may
// be null (no edit scope, nothing marked modified).
MergeOutcome MergeSectionGroups(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, int targetId,
                                const std::vector<int>& sourceIds);

// Command "Merge Section" of a section map window: runs the dialog modally
// on the page (ZrModalDialog); true when it merged (the document is then
// modified; the caller redraws with a rebuilt page image).
bool RunMergeSection(zr::model::ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent = nullptr);

} // namespace zr::section
