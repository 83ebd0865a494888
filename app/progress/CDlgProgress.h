#pragma once
// The dialog of the window-independent progress display: caption
// "Data Reading......" (replaced by the global title), a progress bar, a
// percent label and a Cancel button inside a group box. Modeless, no parent.
// Cancel (the button, Escape or the close box) only sets the cancelled flag.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class CDlgProgress : public QDialog {
public:
    explicit CDlgProgress(QWidget* parent = nullptr);

    // Sets the bar's position (clamped to its range for the bar itself) and
    // the label to "%0.0f%%" of (pos - lower) / (upper - lower) * 100,
    // computed in single precision from the bar's range.
    void SetPos(int pos);

    bool IsCancelled() const { return m_cancelled; }
    QProgressBar* Bar() const { return m_bar; }
    QLabel* PercentLabel() const { return m_percent; }
    QPushButton* CancelButton() const { return m_cancel; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();

    QProgressBar* m_bar = nullptr;
    bool m_cancelled = false;
    QLabel* m_percent = nullptr;
    QPushButton* m_cancel = nullptr;
};
