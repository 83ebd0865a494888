#pragma once
// The coordinate-system chooser: the user picks the kind of system
// (projected, geographic or undefined) and, for a projected one, an
// ellipsoid, a regional datum of it, a system defined on it and a unit of
// length. OK turns the choice into a system name and a proj4 text. The datum
// and system groups carry the buttons that create and delete the user's own
// datums and systems.
//
// Other parts of the program call zr::ChooseCoordinateSystem
// (ZrCoordSystemChooser.h) rather than this class. Every handler is public so
// that tests can drive the dialog without running it.
#include "coords/chooser/CoordSystemParam.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/geodesy/GeoRecords.h"

#include <QString>

#include <array>
#include <vector>

class CProjectionTable;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgSetProjection : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kParamRows = 8;

    explicit CDlgSetProjection(const CoordSystemParam* initial = nullptr, QWidget* parent = nullptr);
    ~CDlgSetProjection() override;

    void SetProjectionTable(CProjectionTable* table) { m_pProjectionTable = table; }
    void SetProjectedOnly(int flag) { m_nProjectedOnly = flag; }

    // Fills the dialog from m_coordParam; runs once (also when first shown).
    void OnInitDialog();

    // ---- handlers --------------------------------------------------------
    void SetSystemKind(int kind);
    void OnKindClicked();
    void OnEllipsoidChanged();
    void OnDatumChanged();
    void OnSystemChanged();
    void OnUnitChanged();
    void ToggleEllipsoidGroup();
    void ToggleDatumGroup();
    void ToggleParamGroup();
    void OnNewDatum();
    // Deleting asks first; false when nothing was deleted.
    bool OnDeleteDatum();
    void OnNewSystem();
    bool OnDeleteSystem();
    // False (and the dialog stays open) when the choice is incomplete.
    bool OnOK();

    // ---- what tests and callers look at -----------------------------------
    int CurrentKind() const { return m_nCurrentKind; }
    QRadioButton* KindButton(int kind) const { return m_kindButtons[static_cast<size_t>(kind)]; }
    QComboBox* UnitCombo() const { return m_unitCombo; }
    QLineEdit* UnitRatioEdit() const { return m_ratioEdit; }
    QLabel* UnitCaption() const { return m_unitCaption; }
    QComboBox* EllipsoidCombo() const { return m_ellipsoidCombo; }
    QComboBox* DatumCombo() const { return m_datumCombo; }
    QComboBox* SystemCombo() const { return m_systemCombo; }
    QLabel* WarningMark() const { return m_warningMark; }
    QPushButton* DeleteDatumButton() const { return m_deleteDatum; }
    QPushButton* DeleteSystemButton() const { return m_deleteSystem; }
    QLabel* HeadingLabel() const { return m_heading; }
    QLabel* ShiftValue(int line) const { return m_shiftValues[static_cast<size_t>(line)]; }
    QLabel* ParamLabel(int row) const { return m_paramLabels[static_cast<size_t>(row)]; }
    QLabel* ParamValue(int row) const { return m_paramValues[static_cast<size_t>(row)]; }
    QLabel* ProjectionTypeName() const { return m_typeName; }
    bool IsEllipsoidGroupOpen() const;
    bool IsDatumGroupOpen() const;
    bool IsParamGroupOpen() const;
    const std::vector<Srs>& Systems() const { return m_systems; }
    const std::vector<Datum>& Datums() const { return m_datums; }

    // Exchange members (see ZrCoordSystemChooser.h).
    QString m_strXName;
    QString m_strYName;
    int m_nProjectedOnly = 0;
    CoordSystemParam m_coordParam;
    CProjectionTable* m_pProjectionTable = nullptr;
    QString m_strProjName;
    QString m_strProjParam;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CProjectionTable& Table();
    void BuildControls();
    void FillUnitList(int kind, const QString& name);
    void ShowUnitRatio();
    void FillEllipsoidList(const QString& acronym, bool allowNone);
    void ShowEllipsoid();
    void FillDatumList(const QString& acronym, const QString& definition);
    void ShowDatumShift();
    void FillSystemList(const QString& acronym, const QString& name);
    // withUnit: also select the system's own unit (not when a group only opens or closes).
    void ShowSystem(bool withUnit = true);
    void SetGroupOpen(QGroupBox* group, QPushButton* button, bool open);
    const Ellipsoid* SelectedEllipsoid() const;
    const Datum* SelectedDatum() const;
    const Srs* SelectedSystem() const;
    void ReportStorageFailure();

    bool m_initialised = false;
    int m_nCurrentKind = CoordSystemParam::kUndefined;
    std::vector<Ellipsoid> m_ellipsoids;  // behind the ellipsoid list; an empty acronym is "not given"
    std::vector<Datum> m_datums;
    std::vector<Srs> m_systems;

    QLabel* m_heading = nullptr;
    std::array<QRadioButton*, 3> m_kindButtons{};
    QButtonGroup* m_kindGroup = nullptr;
    QLabel* m_unitCaption = nullptr;
    QComboBox* m_unitCombo = nullptr;
    QLineEdit* m_ratioEdit = nullptr;
    QComboBox* m_ellipsoidCombo = nullptr;
    QPushButton* m_ellipsoidToggle = nullptr;
    QGroupBox* m_ellipsoidGroup = nullptr;
    QLabel* m_ellAcronym = nullptr;
    QLabel* m_ellRadius = nullptr;
    QLabel* m_ellSecond = nullptr;
    QLabel* m_ellMeridian = nullptr;
    QComboBox* m_datumCombo = nullptr;
    QPushButton* m_datumToggle = nullptr;
    QGroupBox* m_datumGroup = nullptr;
    std::array<QLabel*, 3> m_shiftLabels{};
    std::array<QLabel*, 3> m_shiftValues{};
    QPushButton* m_newDatum = nullptr;
    QPushButton* m_deleteDatum = nullptr;
    QComboBox* m_systemCombo = nullptr;
    QPushButton* m_paramToggle = nullptr;
    QLabel* m_warningMark = nullptr;
    QGroupBox* m_paramGroup = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_typeName = nullptr;
    std::array<QLabel*, kParamRows> m_paramLabels{};
    std::array<QLabel*, kParamRows> m_paramValues{};
    QPushButton* m_newSystem = nullptr;
    QPushButton* m_deleteSystem = nullptr;
};
