#pragma once
// CDlgLineSelection: "Line Selection". Picks an ordered set of lines of a
// database by moving them between an "Unselected" and a "Selected" list. The
// caller presets Lines() (the lines to start selected, in its order) and reads
// it back after OK: the selected lines from top to bottom, never empty.
#include <vector>

#include "database/pickers/CDualListDialog.h"

class ZrDataBase;
class QListWidget;
class QPushButton;

class CDlgLineSelection : public CDualListDialog {
    Q_OBJECT
public:
    explicit CDlgLineSelection(ZrDataBase* db, QWidget* parent = nullptr);

    // The preset before the dialog is shown; the result after OK.
    std::vector<int>& Lines() { return m_lines; }
    // Fills both lists from the database and the preset. Called when the
    // dialog is shown; a test calls it after setting the preset.
    void InitLists();

    // True when the dialog closed with OK.
    bool OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void accept() override;
    void addLine(QListWidget* list, int line);

    ZrDataBase* m_db;
    std::vector<int> m_lines;
    bool m_filled = false;
};
