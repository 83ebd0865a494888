#pragma once
// CDlgDrawArraySelect: "Select Column for Drawing". The one picker for the
// elements of an array column: the elements of the database's current line
// whose array label matches (ignoring case) are moved between an
// "Unselected" and a "Selected" list. The caller gives the element indices
// chosen before (possibly none) and reads the new choice after OK. The
// database is only read.
#include <QString>

#include <vector>

#include "database/pickers/CDualListDialog.h"

class ZrDataBase;
class QListWidget;

class CDlgDrawArraySelect : public CDualListDialog {
    Q_OBJECT
public:
    // `chosen`: column indices (on the current line) that start in the
    // Selected list; indices that are no element of `arrayLabel` are ignored.
    CDlgDrawArraySelect(ZrDataBase* db, std::vector<int> chosen, const QString& arrayLabel,
                        QWidget* parent = nullptr);

    // Runs the picker modally. On OK `chosen` becomes the picked indices and
    // true is returned; otherwise `chosen` is left as it was. Nothing runs
    // for an empty label.
    static bool Choose(ZrDataBase* db, const QString& arrayLabel, std::vector<int>& chosen,
                       QWidget* parent = nullptr);

    // The preset until OK; after OK the picked indices, ascending, each once.
    const std::vector<int>& ColumnIndex() const { return m_columns; }
    QString ArrayLabel() const { return m_label; }

    // Refuses an empty Selected list (the dialog stays open); true when the
    // dialog closed with OK.
    bool OnOK();

    static QString NothingSelectedText();

private:
    void accept() override;
    void fillLists();

    ZrDataBase* m_db;
    std::vector<int> m_columns;
    QString m_label;
};
