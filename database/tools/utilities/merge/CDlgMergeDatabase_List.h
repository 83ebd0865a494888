#pragma once
// CDlgMergeDatabase_List: "Merged Database List". The databases to merge:
// every known path as an entry showing its file name (the full path in its
// tooltip); a click toggles an entry. "Browse" adds files, "Select All" and
// "Deselect All" set or clear every entry; OK needs at least one.
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"

class QListWidget;

class CDlgMergeDatabase_List : public CZoralDialogEx {
    Q_OBJECT
public:
    // `known`: the paths offered; `chosen`: the paths selected at first (a
    // chosen path not among the known ones is added, as "name | path").
    CDlgMergeDatabase_List(const QStringList& known, const QStringList& chosen, QWidget* parent = nullptr);

    // After OK: the selected paths in list order.
    QStringList Chosen() const { return m_chosen; }
    QStringList Known() const { return m_known; }
    QListWidget* List() const { return m_list; }

    // OK: false (told, the dialog stays) without a selected entry.
    bool OnOK();

public slots:
    void OnBrowse();
    void OnSelectAll();
    void OnDeselectAll();

protected:
    void accept() override;

private:
    // The entry of `path` (letter case ignored), -1 when none.
    int FindKnown(const QString& path) const;
    void AddEntry(const QString& path, const QString& text, bool tooltip);

    QListWidget* m_list = nullptr;
    QStringList m_known;
    QStringList m_chosen;
};
