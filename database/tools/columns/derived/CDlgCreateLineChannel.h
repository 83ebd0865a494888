#pragma once
// CDlgCreateLineChannel: "New Line Column". Fills a text column with an
// attribute of each selected line (its name in a fixed pattern, full name,
// type, number or version) on every point of the line. Constructed without
// a parent and handed the database; the launcher refreshes the window when
// it ends with OK. A cancel returns the database to its state before the
// tool (earlier unsaved edits kept) and remembers nothing.
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class ZrDataBase;
class ZrLine;

class CDlgCreateLineChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgCreateLineChannel(ZrDataBase* db, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The database window's document, busy while the run lets events through.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // OK: failed checks keep the dialog open (false); otherwise the column
    // is written and the dialog closes with OK (also after a cancel).
    bool OnOK();
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* OutputCombo() const { return m_output; }
    QComboBox* FormatCombo() const { return m_format; }

    // The text a line carries in `format`: 0 "type number.version:flight",
    // 1 the full name, 2 the type, 3 the number, 4 the version; any other
    // the full name.
    static QString LineText(ZrLine& line, int format);

protected:
    void accept() override;

private:
    void loadSettings();
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    const void* m_busyKey = nullptr;
    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;
    QComboBox* m_output = nullptr;
    QComboBox* m_format = nullptr;
};
