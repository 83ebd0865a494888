#pragma once
// "Region Symbol Selection": the symbols of a region legend, one row each
// with its description and a sample of the symbol; the user chooses which
// are drawn ("Draw") and types their descriptions. It edits its own copy of
// the entries; the caller takes them back after OK.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/layout/RegionLegend.h"

#include <vector>

class QCheckBox;
class QLineEdit;
class QTableWidget;

class CDlgPolygonLegendSelect : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgPolygonLegendSelect(QWidget* parent = nullptr);
    ~CDlgPolygonLegendSelect() override;

    // The entries to show; the first becomes current.
    void SetEntries(std::vector<zr::layout::PolygonParam> entries);
    const std::vector<zr::layout::PolygonParam>& Entries() const { return m_entries; }

    // The row the fields show and edit; -1 before any.
    int CurrentRow() const { return m_current; }
    void SetCurrentRow(int row);
    // "Draw" clicked: the current entry drawn or not.
    void OnDrawClicked(bool checked);
    // The typed description into the current entry (when "Description"
    // loses the focus, and before OK).
    void CommitDescription();

    bool OnOK();
    void accept() override;

    QTableWidget* List() const { return m_list; }
    QCheckBox* DrawCheck() const { return m_draw; }
    QLineEdit* DescriptionEdit() const { return m_description; }

protected:
    // A click on the dialog's background takes the focus, so a description
    // being typed is stored.
    void mousePressEvent(QMouseEvent* event) override;

private:
    void RefreshRowText(int row);

    std::vector<zr::layout::PolygonParam> m_entries;
    int m_current = -1;
    QTableWidget* m_list = nullptr;
    QCheckBox* m_draw = nullptr;
    QLineEdit* m_description = nullptr;
};
