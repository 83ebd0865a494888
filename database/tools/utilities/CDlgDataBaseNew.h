#pragma once
// CDlgDataBaseNew: the "New Database" dialog. It asks for the new database's
// file name and folder (the project folder unless "Browse" picks another),
// makes sure the name ends in ".zdb" and holds no character a file name
// cannot hold, and records the accepted name in the project file (a
// "[DataBaseCreate]" record past the project block) so that the next run
// proposes it again. It creates nothing: the caller creates the database at
// Path().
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
    // Shows `name` as the proposal: its base name selected, so that typing
    // replaces it and the extension stays.
    void SetName(const QString& name);
    QLineEdit* NameEdit() const { return m_nameEdit; }
    // Whether the name shown is still the proposal, neither typed over nor
    // clicked into yet.
    bool IsProposalUntouched() const { return m_proposalUntouched; }

    // Results after OK: the file name (with ".zdb") and the full path.
    QString Name() const { return m_name; }
    QString Path() const { return m_path; }

    // The name as it will be used: ".zdb" added unless it ends with it.
    static QString WithExtension(const QString& name);

    // The project file the record goes to: the open project's file, "" when
    // no project is open.
    static QString ProjectFilePath();
    // The name of the last "[DataBaseCreate]" record past the project block
    // of `projectFile`; "" when there is none (or no such file).
    static QString ReadCreateRecord(const QString& projectFile);
    // Appends a "[DataBaseCreate]" record naming `name` to `projectFile`
    // (padding a file shorter than the project block first, so the record
    // lies past it). False when the file cannot be written.
    static bool AppendCreateRecord(const QString& projectFile, const QString& name);

public slots:
    // Checks the name; closes with OK when it is fit. False (the dialog
    // stays) for an empty name or one holding a forbidden character.
    bool OnOK();
    // Picks folder and name with a save-file question.
    void OnBrowse();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectProposal();

    QLineEdit* m_nameEdit = nullptr;
    bool m_proposalUntouched = false;
    QLabel* m_folderLabel = nullptr;
    QString m_folder;
    QString m_name;
    QString m_path;
};
