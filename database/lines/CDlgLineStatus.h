#pragma once
// Line selection files (".sel"): the selected lines of a database, one
// "type number version" record per text line, saved and loaded back.
#include <QPointer>
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr::lines {
// Replaces the selection of `db` by the one in the file. The whole file is
// read and checked first: a file that cannot be read, is too large, is not
// text or holds a record that is not "type number [version]" changes
// nothing and gives false with the reason in `error` (in the user's
// language). Records of unknown types or of lines this database lacks are
// skipped; a record selects the first line, in database order, with exactly
// its type, number and version.
bool LoadLineSelection(const QString& path, ZrDataBase& db, QString* error);
// The largest selection file read (far above any real list of lines).
inline constexpr qint64 kMaxSelectionFileBytes = 32LL * 1024 * 1024;
// The path a typed name stands for: the name in `folder` (the project
// folder when empty) with ".sel" added when it does not end so; empty for an
// empty name.
QString SelectionPathFromName(const QString& name, const QString& folder = QString());
} // namespace zr::lines

// "Save Line Status": writes the selected lines to a file.
class CDlgLineSaveSelection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineSaveSelection(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();
    void OnBrowse();
    QLineEdit* NameEdit() const { return m_name; }
    QString WrittenPath() const { return m_written; }

private:
    QPointer<CDlgGridView> m_owner;
    QLineEdit* m_name;
    QString m_browsed;
    QString m_written;
};

// "Load Line Status": replaces the selection by the one in a file.
class CDlgLineGetSelection : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineGetSelection(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();
    void OnBrowse();
    QLineEdit* NameEdit() const { return m_name; }

private:
    QPointer<CDlgGridView> m_owner;
    QLineEdit* m_name;
    QString m_browsed;
};
