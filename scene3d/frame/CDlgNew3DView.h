#pragma once
// "New 3D Map": asks for the file name and folder of a new 3-D map (the
// project folder unless "Browse" picks another), adds ".zr3d" when the name
// lacks it, refuses characters a file name cannot hold, and records the name
// as typed in the project file ("[3DViewNew]" past the project block) so
// that the next run proposes it. It creates nothing: the caller makes the
// map at GetMapPath().
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;

namespace zr::scene3d {

class CDlgNew3DView : public CZoralDialogEx {
    Q_OBJECT
public:
    // `projectFolder`: where the map goes unless browsed elsewhere;
    // `projectFile`: the file the record is read from and appended to
    // (empty: none).
    CDlgNew3DView(const QString& projectFolder, const QString& projectFile, QWidget* parent = nullptr);

    // Puts the last recorded name into the box.
    void OnInitDialog();
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QString MapFolder() const { return m_folder; }

    // After OK: the full path, with ".zr3d".
    QString GetMapPath() const { return m_path; }

    // The name of the last "[3DViewNew]" record of `projectFile`; "" when none.
    static QString ReadNewRecord(const QString& projectFile);
    static bool AppendNewRecord(const QString& projectFile, const QString& typed);
    // `name` with ".zr3d" unless it ends with it (ignoring case).
    static QString WithExtension(const QString& name);

public slots:
    // Checks the name; closes with OK when it is fit. False (the dialog
    // stays, nothing written) for an empty name or a forbidden character.
    bool OnOK();
    void OnBrowse();

private:
    QLineEdit* m_nameEdit = nullptr;
    QString m_folder;
    QString m_projectFile;
    QString m_path;
};

} // namespace zr::scene3d
