#pragma once
// What "Map Title Block" and "Map Title Block Content" share: the texts
// they keep in section "MAP_LABEL" of the project's map settings (read each
// time the dialog opens, written on "Complete"), the buttons "<Previous",
// "Complete" and "Cancel", and the outcome the base-map wizard moves on:
// document::kTitleFinish, kTitleBack or kTitleCancel (also when the window
// is closed). Outside the wizard "<Previous" is hidden.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"

#include <QString>

#include <vector>

class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace zr::layout {

class BaseMapTitleDialog : public CZoralDialogEx {
    Q_OBJECT
public:
    // `inWizard` non-zero: a step of the base-map wizard.
    BaseMapTitleDialog(int inWizard, QWidget* parent);
    ~BaseMapTitleDialog() override;

    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    bool InWizard() const { return m_inWizard; }

    // The stored texts into the edits; the outcome back to Cancel.
    virtual void Initialize();
    // "Complete": checks, stores the texts and closes; false when the
    // dialog stays.
    bool OnComplete();
    // "<Previous": closes without storing anything.
    void OnPrevious();
    void accept() override;
    void reject() override;

    int ResultCode() const { return m_result; }
    QPushButton* PreviousButton() const { return m_previous; }
    QPushButton* CompleteButton() const { return m_complete; }
    // The edit of a "MAP_LABEL" key; null when the dialog has none.
    QLineEdit* TextEdit(const QString& key) const;

protected:
    // A text edit of at most 30 characters for `key`, added to `form`.
    QLineEdit* AddText(QFormLayout* form, const QString& label, const QString& key);
    // "<Previous", then `extra` (may be null), "Complete", "Cancel", "Help".
    QHBoxLayout* MakeButtonRow(QPushButton* extra);
    // Checks of the derived dialog before anything is stored.
    virtual bool CheckInputs() { return true; }
    // Values stored besides the texts.
    virtual void StoreExtra(mapdlg::MapDialogSettings&) {}
    mapdlg::MapDialogSettings OpenSettings() const;

private:
    struct Text {
        QString key;
        QLineEdit* edit = nullptr;
    };
    bool m_inWizard = false;
    int m_result;
    QString m_iniPath;
    QString m_projectFolder;
    std::vector<Text> m_texts;
    QPushButton* m_previous = nullptr;
    QPushButton* m_complete = nullptr;
};

} // namespace zr::layout
