#pragma once
// The three dialogs of the project lifecycle: the new project's file and
// descriptive parameters, the open project's parameters, and the choice,
// when a project opens, between each document's saved file and the copy an
// unclean close left behind.
//
// Their logic runs without exec(): tests fill the controls, call the button
// handlers and read the results.
#include <QString>

#include <vector>

#include "app/project/ZrProjectFile.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
class QPushButton;
class CZrListCtrl;

class CDlgProjectNew : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProjectNew(QWidget* parent = nullptr);

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* GroupEdit() const { return m_group; }
    QLineEdit* HandlerEdit() const { return m_handler; }
    QLineEdit* RemarkEdit() const { return m_remark; }

    // The folder the project goes into; the project folder when the dialog
    // opens, the picked folder after "Browse". Always ends with '/' when set.
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);

    // "Browse": a save-file picker; its choice fills the name and the folder.
    void OnBrowse();
    // OK: checks the name, fills the results and accepts; false (the dialog
    // stays, the user has been told) when the name is refused.
    bool OnOK();

    // Results, filled by a successful OnOK.
    QString ProjectPath() const { return m_path; }
    zr::ZrProjectParams Params() const { return m_params; }

    // The name the user typed with ".zr" added when it lacks it; empty when
    // no name is left before the extension; `badChars` true when it holds a
    // character no file name may hold.
    static QString NormalisedName(const QString& typed, bool& badChars);

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_group = nullptr;
    QLineEdit* m_handler = nullptr;
    QLineEdit* m_remark = nullptr;
    QString m_folder;
    // The path the picker confirmed (with its overwrite question).
    QString m_browsedPath;
    QString m_path;
    zr::ZrProjectParams m_params;
};

class CDlgProjectParam : public CZoralDialogEx {
    Q_OBJECT
public:
    // Shows the project at `projectPath` with its parameters; read only.
    CDlgProjectParam(const QString& projectPath, const zr::ZrProjectParams& params, QWidget* parent = nullptr);

    // The shown texts in order: name, folder, creation date, group, handler,
    // remark.
    QStringList ShownTexts() const;

private:
    std::vector<QLineEdit*> m_edits;
};

class CDlgOpenFileManage : public CZoralDialogEx {
    Q_OBJECT
public:
    // `list` is the project's list of documents; curve groups are kept but
    // never shown.
    explicit CDlgOpenFileManage(const std::vector<ZrFileParam>& list, QWidget* parent = nullptr);

    // The list as the user left it (the caller takes it on OK).
    const std::vector<ZrFileParam>& List() const { return m_list; }
    CZrListCtrl* ListCtrl() const { return m_listCtrl; }

    void OnReadRawFile();
    void OnReadUnsavedFile();
    void OnToggle();
    void OnAllReadRaw();
    void OnAllReadUnsaved();

    // The "Read Type" and "File Type" texts of an entry.
    QString ReadTypeText(int entry) const;
    static QString FileTypeText(int type);

private:
    void FillList();
    void UpdateRow(int row);
    // The entry shown in the row at the selection mark, or -1.
    int SelectedEntry() const;

    CZrListCtrl* m_listCtrl = nullptr;
    std::vector<ZrFileParam> m_list;
    std::vector<int> m_hasCopy;
};
