#pragma once
// CDlgCopyChannelMask: "Reference Copy Column". Copies one column of every
// line with its fiducials into a new or existing column and makes the copy
// missing wherever a mask reference column is missing. One tool run: a
// cancel returns the database to where it was, earlier unsaved edits kept.
#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class ZrDataBase;

class CDlgCopyChannelMask : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgCopyChannelMask(ZrDataBase* db, CDlgGridView* view = nullptr, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

    // As CDlgCopyChannel::OnOK.
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* ColumnCombo() const { return m_column; }
    QComboBox* NewColumnCombo() const { return m_newColumn; }
    // "None" first (entry 0), then the columns.
    QComboBox* MaskCombo() const { return m_mask; }

protected:
    void accept() override;

private:
    void build();
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    CDlgGridView* m_view = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_column = nullptr;
    QComboBox* m_newColumn = nullptr;
    QComboBox* m_mask = nullptr;
};
