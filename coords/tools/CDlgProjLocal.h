#pragma once
// Conversion between longitude/latitude columns and a local plane system
// tied to a reference point (its longitude, latitude, local X and Y, the
// azimuth of the local Y axis and the length unit):
//   - CDlgProjGeoToLocal ("Lon/Lat -> X/Y");
//   - CDlgProjLocalToGeo ("X/Y -> Lon/Lat").
// Neither changes the current columns, the system or the coordinate storage.
// A cancel in the progress leaves the columns as they were.
#include "coords/tools/ZrCoordDialogSupport.h"
#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgProjLocalBase : public CZoralDialogEx {
    Q_OBJECT
public:
    // Checks, converts, saves the settings and closes with OK; false while
    // the dialog stays open.
    bool OnOK();

    QComboBox* InXList() const { return m_inX; }
    QComboBox* InYList() const { return m_inY; }
    QComboBox* OutXBox() const { return m_outX; }
    QComboBox* OutYBox() const { return m_outY; }
    QComboBox* UnitList() const { return m_unit; }
    QLineEdit* RefXEdit() const { return m_refX; }
    QLineEdit* RefYEdit() const { return m_refY; }
    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QLineEdit* RefLonEdit() const { return m_refLon; }
    QLineEdit* RefLatEdit() const { return m_refLat; }
    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }

protected:
    CDlgProjLocalBase(CDlgGridView& view, bool geoToLocal);

private:
    void LoadSettings();
    void SaveSettings();
    QString Key(const char* name) const;

    ZrDataBase& m_db;
    const bool m_geoToLocal;
    QComboBox* m_inX = nullptr;
    QComboBox* m_inY = nullptr;
    QComboBox* m_outX = nullptr;
    QComboBox* m_outY = nullptr;
    QComboBox* m_unit = nullptr;
    QLineEdit* m_refX = nullptr;
    QLineEdit* m_refY = nullptr;
    QLineEdit* m_azimuth = nullptr;
    QLineEdit* m_refLon = nullptr;
    QLineEdit* m_refLat = nullptr;
    zr::ZrToolProgress m_progress;
};

class CDlgProjGeoToLocal : public CDlgProjLocalBase {
    Q_OBJECT
public:
    explicit CDlgProjGeoToLocal(CDlgGridView& view) : CDlgProjLocalBase(view, true) {}
};

class CDlgProjLocalToGeo : public CDlgProjLocalBase {
    Q_OBJECT
public:
    explicit CDlgProjLocalToGeo(CDlgGridView& view) : CDlgProjLocalBase(view, false) {}
};
