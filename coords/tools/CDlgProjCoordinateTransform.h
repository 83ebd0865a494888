#pragma once
// "Coordinate Conversion": converts an X/Y column pair of every selected line
// between a projected system and longitude/latitude into a second pair,
// records both pairs in the coordinate storage (saved at once) and makes the
// projected pair and its system the database's current ones. A cancel in
// the progress leaves the columns as they were.
#include "coords/tools/ZrCoordDialogSupport.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class ProjStorage;
class QComboBox;
class QLabel;
class QPushButton;
class ZrDataBase;

class CDlgProjCoordinateTransform : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgProjCoordinateTransform(CDlgGridView& view);

    void OnMethodChanged();
    // Runs the chooser (projected systems only) on the dialog's system.
    void OnCoordinateSystemSettings();
    // Checks and converts; false while the dialog stays open (a failed
    // check, no output column, no projected system).
    bool OnOK();

    QComboBox* MethodList() const { return m_method; }
    QComboBox* InXList() const { return m_inX; }
    QComboBox* InYList() const { return m_inY; }
    QComboBox* OutXBox() const { return m_outX; }
    QComboBox* OutYBox() const { return m_outY; }
    QLabel* ColumnLabel(int i) const { return m_labels[i]; }
    QString SystemName() const { return m_projName; }
    QString SystemParam() const { return m_projParam; }
    void SetSystem(const QString& name, const QString& param)
    {
        m_projName = name;
        m_projParam = param;
    }
    void SetChooser(zr::coords::SystemChooser chooser) { m_choose = std::move(chooser); }
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

private:
    void LoadSettings();
    void SaveSettings();

    CDlgGridView& m_view;
    ZrDataBase& m_db;
    ProjStorage& m_storage;
    QComboBox* m_method = nullptr;
    QComboBox* m_inX = nullptr;
    QComboBox* m_inY = nullptr;
    QComboBox* m_outX = nullptr;
    QComboBox* m_outY = nullptr;
    QLabel* m_labels[4] = {};
    QPushButton* m_systemButton = nullptr;
    QString m_projName;
    QString m_projParam;
    zr::coords::SystemChooser m_choose;
    zr::ZrToolProgress m_progress;
};
