#pragma once
// CDlgDrawArrayChart: "Select Array to Draw". Lists the array columns of the
// database's current line (one entry per label) and draws the elements of
// the chosen one as one curve group in the database window's current
// profile pane. "..." narrows the elements with the array column picker.
#include <QString>

#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CChildFrame;
class CDlgGridView;
class ZrDataBase;
class QComboBox;
class QPushButton;

class CDlgDrawArrayChart : public CZoralDialogEx {
    Q_OBJECT
public:
    // Over the spreadsheet view of a database window; draws into the panes
    // of the window that holds the view.
    explicit CDlgDrawArrayChart(CDlgGridView* view);

    // The selection of the array list changed: the elements become every
    // column of the current line with that label (ignoring case).
    void OnArraySelected();
    // "...": lets the user narrow the elements; they stay as they were when
    // the picker is cancelled.
    void OnChooseElements();
    // OK: draws and closes; refuses (the dialog stays) when no array is
    // chosen. True when the dialog closed.
    bool OnDraw();

    QString ArrayLabel() const { return m_label; }
    const std::vector<int>& Elements() const { return m_elements; }
    QComboBox* ArrayList() const { return m_list; }
    QPushButton* ChooseButton() const { return m_choose; }

    static QString NoArrayText();

private:
    void accept() override;
    CChildFrame* databaseWindow() const;

    QComboBox* m_list = nullptr;
    QPushButton* m_choose = nullptr;
    QString m_label;
    CDlgGridView* m_view;
    ZrDataBase* m_db;
    std::vector<int> m_elements;
};
