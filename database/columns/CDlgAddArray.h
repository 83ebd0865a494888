#pragma once
// CDlgAddArray: "Add Array Channel". Inserts one element into an array (or,
// synchronised, into every array) at a position, optionally filled from a
// column of the current line or from an element of the same array. The work
// runs over all selected lines with progress; a cancel returns the database
// to its state before the tool.
#include <QString>

#include <QStringList>

#include <functional>
#include <optional>

#include "libs/dialogex/CZoralDialogEx.h"

class ZrDataBase;
class QComboBox;
class QLineEdit;

class CDlgAddArray : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgAddArray(ZrDataBase* db, QWidget* parent = nullptr);

    // Progress of the insertion. Begin gets the caption; Step gets done and
    // total work units and answers false once the user cancelled; End closes.
    struct Progress {
        std::function<void(const QString& caption)> begin;
        std::function<bool(long long done, long long total)> step;
        std::function<void()> end;
    };
    // Replaces the progress display (tests); the default is the main frame's
    // delayed progress indicator.
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Key of the document to mark busy while the work runs (may be null).
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: checks the input and closes the dialog with OK; true when it did.
    // The work itself is Insert's: it runs after the dialog has closed, so
    // that the progress display above it can be cancelled.
    bool OnOK();
    // Inserts the element the last OK asked for, over all selected lines,
    // with progress. True when done or cancelled by the user (the database
    // then restored); false when there was nothing to do or the database
    // refused the insertion (the user told, the database restored).
    bool Insert();
    // True when the last Insert was cancelled and the database restored.
    bool WasCancelled() const { return m_cancelled; }
    // Column index of the element inserted into the chosen array; -1 when none.
    int InsertedColumn() const { return m_inserted; }

    QComboBox* ArrayCombo() const { return m_array; }
    QComboBox* DataCombo() const { return m_data; }
    QLineEdit* PositionEdit() const { return m_pos; }
    QComboBox* SyncCombo() const { return m_sync; }

private:
    void accept() override;
    void restoreInputs();
    void saveInputs();
    // Copies column `src` into column `dst` on every selected line. False when
    // the user cancelled.
    bool copyColumn(int src, int dst, long long arrayIndex, long long arrays, long long totalPoints);

    struct Plan {
        QStringList arrays;          // the chosen array first
        int pos = 0;                 // 0-based element position
        std::optional<int> sourcePos; // element position of the source in each array
        int sourceColumn = -1;       // else a column index (for the chosen array)
    };

    ZrDataBase* m_db;
    std::optional<Plan> m_plan;
    Progress m_progress;
    const void* m_busyKey = nullptr;
    bool m_cancelled = false;
    int m_inserted = -1;
    QComboBox* m_array = nullptr;
    QComboBox* m_data = nullptr;
    QLineEdit* m_pos = nullptr;
    QComboBox* m_sync = nullptr;
};
