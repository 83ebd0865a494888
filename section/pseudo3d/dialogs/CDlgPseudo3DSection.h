#pragma once
// The parameter dialogs of one pseudo-3-D section, opened by "Set
// Parameters": "Resistivity Depth Map Properties", "Section Grid Properties"
// and "Section Curve Map Properties", with the grid's "Advanced Options".
// Each shows the open databases, the lines and the columns of the chosen
// one, and on OK makes a new parameter set of its kind, which the caller
// takes (TakeResult). A set handed in to edit is only read.
//
// Every handler is public: the dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/pseudo3d/Pseudo3DParams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::pseudo3d {

// The controls and steps the three section dialogs share.
class Pseudo3DSectionDialog : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kDatabase = 1406;
    static constexpr int kLine = 1478;
    static constexpr int kX = 2031;
    static constexpr int kY = 2053;
    static constexpr int kTrend = 1438;

    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_databases = std::move(databases); }
    // The set to edit (of this dialog's kind; null: a new one). Only read.
    void SetEditedSet(const Pseudo3DBase* set) { m_edited = set; }
    // The set made by OK; the caller owns it from then on.
    std::unique_ptr<Pseudo3DBase> TakeResult() { return std::move(m_result); }
    ZrDataBase* CurrentDatabase() const { return m_db; }

    void OnInitDialog();
    // Selection change of "Database".
    void OnDatabaseChange();
    // OK: the checks, then the new set; false keeps the dialog open.
    bool OnOK();

    QComboBox* m_database = nullptr;
    QComboBox* m_line = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_trend = nullptr;

protected:
    Pseudo3DSectionDialog(int kind, QWidget* parent);
    // The kind's controls below the shared ones, the buttons at the end.
    QGridLayout* Form() const { return m_form; }
    void FinishLayout();

    // Kind hooks.
    virtual void InitKind() = 0;
    // The channel lists of the current line filled (after the shared ones).
    virtual void FillKindLists() = 0;
    virtual void ShowEditedKind(const Pseudo3DBase& set) = 0;
    virtual void RegisterKindChecks() = 0;
    // A new set of the kind with its own fields filled.
    virtual std::unique_ptr<Pseudo3DBase> MakeKindSet() = 0;
    // Y of a channel: the null value or 0.
    virtual double ChannelYValue() const = 0;
    // X entry of a channel index and back (the curve dialog puts "Reference
    // Point" first).
    virtual int XEntryOf(int channel) const { return channel; }
    virtual int XChannelOf(int entry) const { return entry; }

    // The line of the "Line" entry (the first listed line for "List
    // Selection"), -1 for none.
    int WorkingLine() const;

    int m_kind;
    std::vector<ZrDataBase*> m_databases;
    ZrDataBase* m_db = nullptr;
    const Pseudo3DBase* m_edited = nullptr;
    std::unique_ptr<Pseudo3DBase> m_result;

private:
    QGridLayout* m_form = nullptr;
};

// The inverse-distance options of the section grid dialog.
class CDlgGridIDWParam : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kXRadius = 2310;
    static constexpr int kYRadius = 2311;
    static constexpr int kPoints = 2316;
    static constexpr int kPower = 2315;

    explicit CDlgGridIDWParam(QWidget* parent = nullptr);
    // Puts the values into the boxes and sets the caption.
    void OnInitDialog();
    // Reads the boxes; a box that is not a number keeps the dialog open.
    bool OnOK();

    double XRadius = 0.0;
    double YRadius = 0.0;
    int Points = 30;
    double Power = 2.0;

    QLineEdit* m_xRadius = nullptr;
    QLineEdit* m_yRadius = nullptr;
    QLineEdit* m_points = nullptr;
    QLineEdit* m_power = nullptr;
};

// "Resistivity Depth Map Properties" and "Section Grid Properties".
class Pseudo3DDepthDialog : public Pseudo3DSectionDialog {
    Q_OBJECT
public:
    static constexpr int kVertical = 1346;
    static constexpr int kVerticalUnit = 2176;
    static constexpr int kProperty = 1364;
    static constexpr int kPropertyUnit = 2177;
    static constexpr int kTopography = 2308;
    static constexpr int kRangeMin = 2175;
    static constexpr int kRangeMax = 1128;

    void OnVerticalChange();
    void OnPropertyChange();
    void OnVerticalUnit();
    void OnPropertyUnit();

    std::vector<int> DepthList;
    std::vector<int> ColorList;

    QComboBox* m_vertical = nullptr;
    QPushButton* m_verticalUnit = nullptr;
    QComboBox* m_property = nullptr;
    QPushButton* m_propertyUnit = nullptr;
    QComboBox* m_topography = nullptr;
    QLineEdit* m_rangeMin = nullptr;
    QLineEdit* m_rangeMax = nullptr;

protected:
    Pseudo3DDepthDialog(int kind, QWidget* parent);
    void FillKindLists() override;
    void ShowEditedKind(const Pseudo3DBase& set) override;
    // Fills the fields the two kinds share.
    template <class Set>
    void FillDepthFields(Set& set) const;
    double ChannelYValue() const override;
    // The entry's channels: every element of an array, or the first
    // channel of a plain column's name.
    void EntryChannels(QComboBox* list, QPushButton* unit, std::vector<int>& out);
};

class CDlgPseudo3D_CDI : public Pseudo3DDepthDialog {
    Q_OBJECT
public:
    explicit CDlgPseudo3D_CDI(QWidget* parent = nullptr);

protected:
    void InitKind() override;
    void RegisterKindChecks() override;
    std::unique_ptr<Pseudo3DBase> MakeKindSet() override;
};

class CDlgPseudo3D_Griding : public Pseudo3DDepthDialog {
    Q_OBJECT
public:
    static constexpr int kXCount = 2307;
    static constexpr int kXSpacing = 2305;
    static constexpr int kXCompute = 2302;
    static constexpr int kYCount = 2309;
    static constexpr int kYSpacing = 2306;
    static constexpr int kYCompute = 2303;
    static constexpr int kMethod = 2304;
    static constexpr int kAdvanced = 2249;

    explicit CDlgPseudo3D_Griding(QWidget* parent = nullptr);

    // "Compute": display aids, nothing is stored.
    void OnComputeHorizontal();
    void OnComputeVertical();
    void OnAdvancedOptions();

    // The pseudo-3-D dialog's logarithm settings (for "Compute" only).
    int XYLog = 0;
    int ZLog = 0;
    double XYBaseLog = 10.0;
    double ZBaseLog = 10.0;
    // Inverse-distance options.
    double XRad = 5.0;
    double YRad = 5.0;
    double powValue = 2.0;
    int HeadSize = 50;

    QLineEdit* m_xCount = nullptr;
    QLineEdit* m_xSpacing = nullptr;
    QLineEdit* m_yCount = nullptr;
    QLineEdit* m_ySpacing = nullptr;
    QComboBox* m_method = nullptr;

protected:
    void InitKind() override;
    void ShowEditedKind(const Pseudo3DBase& set) override;
    void RegisterKindChecks() override;
    std::unique_ptr<Pseudo3DBase> MakeKindSet() override;
};

class CDlgPseudo3D_Line : public Pseudo3DSectionDialog {
    Q_OBJECT
public:
    static constexpr int kCurveRadio = 2291;
    static constexpr int kSingle = 2284;
    static constexpr int kLineColor = 2285;
    static constexpr int kArrayRadio = 1656;
    static constexpr int kArray = 2063;
    static constexpr int kArrayUnit = 2180;
    static constexpr int kLineType = 2288;
    static constexpr int kLineWeight = 2289;
    static constexpr int kPointShow = 1360;
    static constexpr int kPointSize = 1151;
    static constexpr int kPointColor = 2179;

    explicit CDlgPseudo3D_Line(QWidget* parent = nullptr);

    void OnRadio();
    void OnArrayChange();
    void OnArrayUnit();
    void OnLineColor();
    void OnPointColor();

    std::vector<int> ArrayList;
    std::uint32_t LineColor = 0;
    std::uint32_t PointColor = 200;

    QRadioButton* m_curveRadio = nullptr;
    QComboBox* m_single = nullptr;
    zr::ZrColorButton* m_lineColor = nullptr;
    QRadioButton* m_arrayRadio = nullptr;
    QComboBox* m_array = nullptr;
    QPushButton* m_arrayUnit = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_lineWeight = nullptr;
    QComboBox* m_pointShow = nullptr;
    QLineEdit* m_pointSize = nullptr;
    zr::ZrColorButton* m_pointColor = nullptr;

protected:
    void InitKind() override;
    void FillKindLists() override;
    void ShowEditedKind(const Pseudo3DBase& set) override;
    void RegisterKindChecks() override;
    std::unique_ptr<Pseudo3DBase> MakeKindSet() override;
    double ChannelYValue() const override;
    int XEntryOf(int channel) const override { return channel + 1; }
    int XChannelOf(int entry) const override { return entry - 1; }
};

} // namespace zr::pseudo3d
