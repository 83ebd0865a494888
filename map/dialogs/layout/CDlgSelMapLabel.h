#pragma once
// "Label Style": which title block "Insert Label" places. "Yes" chooses
// the standard block, "No" the simple one; both close with OK. "Cancel" (or
// the close box) ends the command.
#include <QDialog>

class QPushButton;

class CDlgSelMapLabel : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStandard = 0;
    static constexpr int kSimple = 1;

    explicit CDlgSelMapLabel(QWidget* parent = nullptr);
    ~CDlgSelMapLabel() override;

    // kStandard or kSimple after OK; -1 before either answer.
    int Choice() const { return m_choice; }
    void OnYes();
    void OnNo();

    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    int m_choice = -1;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_cancel = nullptr;
};
