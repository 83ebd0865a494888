#pragma once
// The shared column picker: "Unselected" and "Selected" lists of the current
// line's channels, moved between with ">", "<", ">>", "<<". Every entry
// carries its channel index. A caller may put channel indices into the
// result before running it (they start in "Selected"); after OK the chosen
// indices are in both results, in the order of the "Selected" list.
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class QListWidget;
class QPushButton;
class ZrDataBase;

class CDlgChannelSelection : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgChannelSelection(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgChannelSelection() override;

    // The chosen channel indices, twice (both hold the same list after OK).
    std::vector<int> m_arChannels;
    std::vector<int> m_vecChannels;

    // Fills the lists from the current line and the preset results. Called
    // by the constructor; call again after changing the results before the
    // dialog is run.
    void Populate();

    QListWidget* UnselectedList() const { return m_unselected; }
    QListWidget* SelectedList() const { return m_selected; }
    // Channel indices in list order.
    std::vector<int> UnselectedChannels() const;
    std::vector<int> SelectedChannels() const;

public slots:
    void OnAdd();       // ">": highlighted entries of "Unselected" to the end of "Selected"
    void OnRemove();    // "<": the reverse
    void OnAddAll();    // ">>"
    void OnRemoveAll(); // "<<"
    void accept() override;

private:
    ZrDataBase* m_db = nullptr;
    QListWidget* m_unselected = nullptr;
    QListWidget* m_selected = nullptr;
};
