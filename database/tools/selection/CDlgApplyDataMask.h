#pragma once
// CDlgApplyDataMask: "Create Mask Column with Polygon File". Writes a mask
// column on the selected lines: 1 where the point lies inside the polygons of
// a polygon file ("Internal") or outside all of them ("External"), null
// elsewhere and where a coordinate is null. "Append" narrows an existing
// mask: its null points stay null. A cancel returns the database to where
// it was, the mask column it added included.
#include "database/tools/selection/CDlgMaskToolBase.h"

class CDlgApplyDataMask : public CDlgMaskToolBase {
    Q_OBJECT
public:
    explicit CDlgApplyDataMask(ZrDataBase* db, QWidget* parent = nullptr);

    bool OnOK() override;
    // The work: reads the polygon file (an error message when it cannot),
    // then writes mask column `mask` on every selected line. `retain` 0
    // Internal, 1 External; `append` 0 New, 1 Append. Steps the progress once
    // per line. 1 done, 0 failed or cancelled (WasCancelled; the caller
    // returns to the checkpoint).
    int CreateMaskColumn(const QString& path, int mask, int retain, int append);
    // The work's answer on the last run.
    int LastResult() const { return m_result; }

    QComboBox* MaskCombo() const { return m_mask; }
    QComboBox* RetainCombo() const { return m_retain; }
    QComboBox* AppendCombo() const { return m_append; }

private:
    void saveSettings();

    QComboBox* m_mask = nullptr;
    QComboBox* m_retain = nullptr;
    QComboBox* m_append = nullptr;
    int m_result = 0;
};
