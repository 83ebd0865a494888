#pragma once
// "Save Polyline File" and "Save Polygon File": the outlines of a section
// map listed in a tree with check boxes (parent view, section view, outline
// "name  |  group"), the checked ones written to a section polyline file
// (".sline") or section polygon file (".sply") in survey coordinates.
//
// A check box set or cleared by the user carries its whole subtree along;
// only the outlines' own boxes decide what is written. Outlines of a view
// without a section to convert them through are left out, each with its
// message; when every checked outline is left out nothing is written and
// the user is told.
//
// The caller sets m_pSecMap, calls OnInitDialog() and runs the dialog; every
// handler is public, so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/layers/SectionOutlineFiles.h"

#include <QString>

#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zr::model {
class ZrSecBasemap;
}
namespace zr::section {
struct SectionOutlineChoice;
}

class CDlgSecSaveOutline : public CZoralDialogEx {
    Q_OBJECT
public:
    ~CDlgSecSaveOutline() override;

    zr::section::SectionOutlineKind Kind() const { return m_kind; }

    // The tree filled, everything checked; the default file name in the
    // project folder.
    void OnInitDialog();
    // The user set `item`'s check box: its children and grandchildren take
    // the same state.
    void OnItemChecked(QTreeWidgetItem* item);
    void OnBnClickedSelectAll();
    void OnBnClickedUnselectAll();
    // A save-file dialog; the chosen file's name and folder.
    void OnBnClickedBrowse();
    // Gathers and writes; true when the file was written (the dialog may end).
    bool OnBnClickedOk();
    void accept() override;

    // The checked outlines, in the tree's order.
    std::vector<zr::section::SectionOutlineChoice> CheckedOutlines() const;
    // The file the typed name gives (folder + name, extension added).
    QString FullPath() const;

    QTreeWidget* Tree() const { return m_tree; }
    QLineEdit* FileEdit() const { return m_file; }

    // The folder the file goes to; the project folder at the start.
    QString m_strFolder;
    zr::model::ZrSecBasemap* m_pSecMap = nullptr; // not owned

protected:
    CDlgSecSaveOutline(zr::section::SectionOutlineKind kind, QWidget* parent);

private:
    void SetAllChecked(bool checked);
    bool Polygon() const { return m_kind == zr::section::SectionOutlineKind::Polygon; }

    zr::section::SectionOutlineKind m_kind;
    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_file = nullptr;
    bool m_propagating = false;
};

class CDlgSecSaveSelLine : public CDlgSecSaveOutline {
    Q_OBJECT
public:
    explicit CDlgSecSaveSelLine(QWidget* parent = nullptr);
};

class CDlgSecSaveSelPolygon : public CDlgSecSaveOutline {
    Q_OBJECT
public:
    explicit CDlgSecSaveSelPolygon(QWidget* parent = nullptr);
};

namespace zr::section {

// Runs the matching save dialog over the page (ZrModalDialog); true after
// a file was written.
bool RunSectionOutlineSave(zr::model::ZrSecBasemap& page, SectionOutlineKind kind, QWidget* parent = nullptr);

} // namespace zr::section
