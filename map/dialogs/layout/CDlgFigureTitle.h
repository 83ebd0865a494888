#pragma once
// "Map Title Block": the simple style's title texts (map name, map number,
// sequence number). Inside the base-map wizard "Complete" also stores the
// block's position as not placed, so the simple block always takes its
// default place; outside it ("Insert Label") the stored position stays.
#include "map/dialogs/layout/BaseMapTitleDialog.h"

class QLineEdit;

class CDlgFigureTitle : public zr::layout::BaseMapTitleDialog {
    Q_OBJECT
public:
    explicit CDlgFigureTitle(int inWizard, QWidget* parent = nullptr);
    ~CDlgFigureTitle() override;

    QLineEdit* MapNameEdit() const { return m_name; }
    QLineEdit* MapIdEdit() const { return m_id; }
    QLineEdit* SubIdEdit() const { return m_sub; }

protected:
    void StoreExtra(zr::mapdlg::MapDialogSettings& settings) override;

private:
    QLineEdit* m_name = nullptr;
    QLineEdit* m_id = nullptr;
    QLineEdit* m_sub = nullptr;
};
