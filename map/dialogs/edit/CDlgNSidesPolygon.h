#pragma once
// "N-Gon Options": the number of sides of the regular-polygon tool, 3 to
// 360, remembered in the project's map settings file.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

class QLineEdit;

class CDlgNSidesPolygon : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kMinSides = 3;
    static constexpr int kMaxSides = 360;
    static constexpr int kDefaultSides = 5;

    explicit CDlgNSidesPolygon(QWidget* parent = nullptr);

    // Where the count is remembered; an empty path remembers nothing.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // Shows the remembered count, or `fallback` when nothing can be
    // remembered (no settings file).
    void Initialize(int fallback = kDefaultSides);

    // The remembered count (5 when none, and for one outside 3..360, which
    // only a hand-edited file can hold); without a settings file the last
    // count accepted here. Also stored as the dialog's value.
    int GetSides();

    bool OnOK();
    void accept() override;

    QLineEdit* SidesEdit() const { return m_edit; }

    // The remembered count read from a settings file, as GetSides reads it.
    static int RememberedSides(const QString& iniPath);

private:
    zr::mapdlg::MapDialogSettings m_settings;
    QString m_iniPath;
    int m_sides = 0;
    QLineEdit* m_edit = nullptr;
};
