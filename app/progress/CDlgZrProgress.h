#pragma once
// The main frame's progress dialog: caption "Progress Bar" (replaced by the
// operation's text), the self-drawn bar, a percent label "0%" and a Cancel
// button. Modeless; no default button. Cancel (the button, Escape or the
// window's close box) only sets the cancelled flag: the dialog stays until
// the indicator's End destroys it.
#include <QDialog>

class CCtrlProgress;
class QLabel;
class QPushButton;

class CDlgZrProgress : public QDialog {
public:
    explicit CDlgZrProgress(QWidget* parent = nullptr);

    // Stores pos, redraws the bar for pos of range and sets the label to
    // "%0.0f%%" of pos / range * 100.
    void SetPos(int pos, int range);

    int Position() const { return m_position; }
    bool IsCancelled() const { return m_cancelled; }
    CCtrlProgress* Bar() const { return m_bar; }
    QLabel* PercentLabel() const { return m_percent; }
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;            // Escape: cancel, stay open

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();

    CCtrlProgress* m_bar = nullptr;
    QLabel* m_percent = nullptr;
    int m_position = 0;
    bool m_cancelled = false;
    QPushButton* m_cancel = nullptr;
};
