#pragma once
// CDlgShowChannel: the small pop-up list of hidden columns under a column
// header ("Display Column"). OK, or a double click on one name, shows the
// chosen columns again and refreshes the view; losing the focus closes it
// without changes.
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QListWidget;
class QPushButton;

class CDlgShowChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgShowChannel(CDlgGridView* view, QWidget* parent = nullptr);

    // Column indices of the listed (hidden) columns, one per list row.
    const std::vector<int>& HiddenColumns() const { return m_hidden; }
    QListWidget* List() const { return m_list; }

    // Height of the pop-up for `listed` columns: up to ten rows of 15 pixels
    // plus the 20-pixel OK button.
    static int PopupHeight(int listed);
    // Places the pop-up with its top-left corner at `topLeft` (screen), at
    // least `width` wide, at the height PopupHeight gives.
    void Place(const QPoint& topLeft, int width);

    // Shows the selected columns (OK) or column `row` (double click).
    void OnOK();
    void OnDoubleClick(int row);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showColumns(const std::vector<int>& columns);
    // The list over the top, the OK button in the 20 pixels below it.
    void layoutChildren();

    CDlgGridView* m_view;
    std::vector<int> m_hidden;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_done = false;
};
