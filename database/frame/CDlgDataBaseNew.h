#pragma once
// CDlgDataBaseNew: the "New Database" dialog. It asks for the new database's
// file name and folder (the project folder unless "Browse" picks another),
// makes sure the name ends in ".zdb" and holds no character a file name
// cannot hold. It creates nothing: the caller creates the database at Path().
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CDlgDataBaseNew : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDataBaseNew(QWidget* parent = nullptr);

    // The folder the name is joined to (ending with '/').
    QString Folder() const { return m_folder; }
    void SetFolder(const QString& folder);
    void SetName(const QString& name);
    QLineEdit* NameEdit() const { return m_nameEdit; }

    // Results after OK: the file name (with ".zdb") and the full path.
    QString Name() const { return m_name; }
    QString Path() const { return m_path; }

    // The name as it will be used: ".zdb" added unless it ends with it.
    static QString WithExtension(const QString& name);

    // The name last accepted for a new database in a project, kept in the
    // program's settings, so the next run proposes it again; empty when
    // none. An empty project path means no project.
    static QString RememberedName(const QString& projectPath);
    static void RememberName(const QString& projectPath, const QString& name);

public slots:
    // Checks the name; closes with OK when it is fit. False (the dialog
    // stays) for an empty name or one holding a forbidden character.
    bool OnOK();
    // Picks folder and name with a save-file question.
    void OnBrowse();

private:
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_folderLabel = nullptr;
    QString m_folder;
    QString m_name;
    QString m_path;
};
