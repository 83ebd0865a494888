#pragma once
// The column-name dialogs of the magnetotelluric imports.
//
// Each import writes one array channel per measured quantity and keeps the
// channel names itself; these small dialogs only let the user edit them. The
// owner copies its names into the dialog's fields, runs it, and takes the
// fields back only when DoModal() returned QDialog::Accepted:
//
//     CDlgImportEH4_Res dlg;
//     dlg.SetNames(myResNames);                 // or dlg.m_ResXY = ...
//     if (dlg.DoModal() == QDialog::Accepted)
//         myResNames = dlg.Names();
//
// Every name must be non-empty; OK with an empty box keeps the dialog open
// (the dialog library tells the user) and leaves the fields as they were.
// Names are not compared with each other or with the database's channels:
// what a duplicate does is the writer's affair.
#include <QString>
#include <QStringList>

#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;

// One name of a dialog: its edit box, how it is labelled, the owner field it
// belongs to (also the settings key after "ImportMTEDI:" / "ImportEH4:") and
// its default.
struct ZrColumnNameField {
    int controlId;
    const char* label;
    const char* checkName; // how the input check names the box (labels repeat across halves)
    const char* field;
    const char* defaultName;
};

class CDlgImportColumnNames : public CZoralDialogEx {
    Q_OBJECT
public:
    ~CDlgImportColumnNames() override;

    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    // The owner-field names in field order ("ResXY", "PhaseXY", ...).
    QStringList FieldKeys() const;
    // Index of the field named `key` (case-sensitive), or -1.
    int FieldIndex(const QString& key) const;

    // The texts of the fields, in field order.
    QStringList Names() const;
    // Copies `names` into the fields in order; extra entries are ignored and
    // fields without an entry keep their text. Takes effect on the edit boxes
    // at the next OnInitDialog() (DoModal runs it).
    void SetNames(const QStringList& names);
    QString Name(int i) const;
    void SetName(int i, const QString& name);

    // The edit box of field i (null outside the range).
    QLineEdit* Edit(int i) const;

    // Puts each field's text into its edit box.
    void OnInitDialog();
    // OnInitDialog, then runs the dialog through the program's modal seam.
    int DoModal();
    // The OK handler: all boxes must be non-empty; then the fields take the
    // boxes' texts and the dialog ends with Accepted. Otherwise the dialog
    // stays open and the fields keep their texts.
    void OnOK();
    void accept() override { OnOK(); }

protected:
    CDlgImportColumnNames(const std::vector<ZrColumnNameField>& fields, QWidget* parent);
    // Creates the edit box of field i (parented to `parent`) with its id and tooltip.
    QLineEdit* MakeEdit(int i, QWidget* parent);
    // Adds the OK/Cancel row to `layout`'s owner.
    QWidget* MakeButtons();
    const ZrColumnNameField& Field(int i) const { return m_layout[static_cast<size_t>(i)]; }
    // Layout helper: label + edit rows for fields [first, last) into a form.
    QWidget* MakeRows(int first, int last, QWidget* parent);

    // Field pointers: each derived class points these at its own named members.
    std::vector<QString*> m_fields;

private:
    // How each name is shown and stored, in edit-box order.
    std::vector<ZrColumnNameField> m_layout;
    std::vector<QLineEdit*> m_edits;
};

// "Resistivity Phase Data" of the MT EDI import: 12 names.
class CDlgImportMTEDI_Res : public CDlgImportColumnNames {
    Q_OBJECT
public:
    explicit CDlgImportMTEDI_Res(QWidget* parent = nullptr);
    static const std::vector<ZrColumnNameField>& Fields();
    static QStringList Defaults();

    QString m_ResXY, m_ResXYMax, m_ResXYMin, m_PhaseXY, m_PhaseXYMax, m_PhaseXYMin;
    QString m_ResYX, m_ResYXMax, m_ResYXMin, m_PhaseYX, m_PhaseYXMax, m_PhaseYXMin;
};

// "Impedance Tipper Data" of the MT EDI import: 18 names.
class CDlgImportMTEDI_Imp : public CDlgImportColumnNames {
    Q_OBJECT
public:
    explicit CDlgImportMTEDI_Imp(QWidget* parent = nullptr);
    static const std::vector<ZrColumnNameField>& Fields();
    static QStringList Defaults();

    QString m_ZXXReal, m_ZXXImag, m_ZXXError, m_ZXYReal, m_ZXYImag, m_ZXYError;
    QString m_ZYXReal, m_ZYXImag, m_ZYXError, m_ZYYReal, m_ZYYImag, m_ZYYError;
    QString m_TXReal, m_TXImag, m_TXError, m_TYReal, m_TYImag, m_TYError;
};

// "Resistivity Phase Data" of the EH4 import: 4 names.
class CDlgImportEH4_Res : public CDlgImportColumnNames {
    Q_OBJECT
public:
    explicit CDlgImportEH4_Res(QWidget* parent = nullptr);
    static const std::vector<ZrColumnNameField>& Fields();
    static QStringList Defaults();

    QString m_ResXY, m_PhaseXY, m_ResYX, m_PhaseYX;
};

// "Impedance" of the EH4 import: 8 names.
class CDlgImportEH4_Imp : public CDlgImportColumnNames {
    Q_OBJECT
public:
    explicit CDlgImportEH4_Imp(QWidget* parent = nullptr);
    static const std::vector<ZrColumnNameField>& Fields();
    static QStringList Defaults();

    QString m_ZXXReal, m_ZXXImag, m_ZXYReal, m_ZXYImag, m_ZYXReal, m_ZYXImag, m_ZYYReal, m_ZYYImag;
};
