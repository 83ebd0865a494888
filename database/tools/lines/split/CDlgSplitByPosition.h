#pragma once
// The three split tools that cut lines by the positions of their points:
// CDlgSplitOnDistance ("Split by Distance"), CDlgSplitPointDistance ("Split
// by Point Spacing") and CDlgSplitXYBreaks ("Split by Azimuth Distance").
// They share X and Y column combos, the line scope, "Retain Raw Line" and a
// distance edit box; the azimuth-distance tool adds "Line Azimuth".
#include "database/tools/lines/split/CDlgLineSplitBase.h"

class CDlgSplitByPosition : public CDlgLineSplitBase {
    Q_OBJECT
public:
    QComboBox* XCombo() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ScopeCombo() const { return m_scope; }
    QComboBox* RetainCombo() const { return m_retain; }
    QLineEdit* DistanceEdit() const { return m_distance; }
    // "Line Azimuth" (azimuth distance only; null otherwise).
    QComboBox* DirectionCombo() const { return m_direction; }

protected:
    enum class Kind { Distance, PointSpacing, AzimuthDistance };
    CDlgSplitByPosition(Kind kind, CDlgGridView* view, ZrDataBase* db, QWidget* parent);

    bool Validate() override;
    zrsplit::ZrSplitResult RunWork(DatabaseProcessor& processor) override;
    void SaveSettings() override;
    QString ProgressText() const override;

private:
    QString toolName() const;

    Kind m_kind;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_direction = nullptr;
    QComboBox* m_scope = nullptr;
    QComboBox* m_retain = nullptr;
    QLineEdit* m_distance = nullptr;
};

class CDlgSplitOnDistance : public CDlgSplitByPosition {
    Q_OBJECT
public:
    explicit CDlgSplitOnDistance(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr)
        : CDlgSplitByPosition(Kind::Distance, view, db, parent)
    {
    }
};

class CDlgSplitPointDistance : public CDlgSplitByPosition {
    Q_OBJECT
public:
    explicit CDlgSplitPointDistance(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr)
        : CDlgSplitByPosition(Kind::PointSpacing, view, db, parent)
    {
    }
};

class CDlgSplitXYBreaks : public CDlgSplitByPosition {
    Q_OBJECT
public:
    explicit CDlgSplitXYBreaks(CDlgGridView* view, ZrDataBase* db = nullptr, QWidget* parent = nullptr)
        : CDlgSplitByPosition(Kind::AzimuthDistance, view, db, parent)
    {
    }
};
