#pragma once
// The two dialogs that name what the coordinates of a database are:
//   - CDlgProjCurCoordSetting picks the current X, Y and Z columns; when the
//     coordinate storage knows the system of the X/Y pair, that system
//     becomes the database's;
//   - CDlgProjGeoreferCoordSetting assigns a system to an X/Y pair through
//     the chooser, stores it (saved at once) and, on request, makes the pair
//     and its system the database's current ones.
// Both work on the database and the coordinate storage of a database
// window's view. Tests set the controls and call OnOK() without exec().
#include "coords/tools/ZrCoordDialogSupport.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class ProjStorage;
class QComboBox;
class ZrDataBase;

class CDlgProjCurCoordSetting : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProjCurCoordSetting(CDlgGridView& view);

    // Checks, applies and closes with OK; false (dialog open) when a check failed.
    bool OnOK();

    QComboBox* XList() const { return m_x; }
    QComboBox* YList() const { return m_y; }
    QComboBox* ZList() const { return m_z; }

private:
    void LoadSettings();
    void SaveSettings();

    CDlgGridView& m_view;
    ZrDataBase& m_db;
    ProjStorage& m_storage;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_z = nullptr;
};

class CDlgProjGeoreferCoordSetting : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProjGeoreferCoordSetting(CDlgGridView& view);

    // "Set Coordinate System": checks, runs the chooser on the pair's stored
    // system and records the choice. False (dialog open) when a check failed
    // or the chooser was cancelled.
    bool OnOK();

    QComboBox* XList() const { return m_x; }
    QComboBox* YList() const { return m_y; }
    QComboBox* ApplyList() const { return m_apply; }
    void SetChooser(zr::coords::SystemChooser chooser) { m_choose = std::move(chooser); }

private:
    void LoadSettings();
    void SaveSettings();

    CDlgGridView& m_view;
    ZrDataBase& m_db;
    ProjStorage& m_storage;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_apply = nullptr;
    zr::coords::SystemChooser m_choose;
};
