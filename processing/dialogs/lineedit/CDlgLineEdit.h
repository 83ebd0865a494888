#pragma once
// CDlgLineEdit: the parameters of one line or array editing function, in
// rows of labelled controls that depend on the function (columns, scope,
// the raw lines, files, distances and times, arrays, the result database).
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/lineedit/LineEditingDialogs.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class ZrDataBase;

namespace zr::proc {

class CDlgLineEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineEdit(ZrDataBase* db, LineEditTool tool, const LineEditParams& params, QWidget* parent = nullptr);

    // The parameters as the controls show them.
    LineEditParams Params() const;
    // "Set Azimuth": edits the azimuth list in the line tools' list dialog.
    void OnSetAzimuth();

    QComboBox* Combo(const char* key) const;
    QLineEdit* Edit(const char* key) const;

protected:
    void accept() override;

private:
    QComboBox* addColumnRow(const char* key, const QString& label, const QString& tip, const QString& value,
                            bool allowNone);
    QComboBox* addChoiceRow(const char* key, const QString& label, const QString& tip, const QStringList& items,
                            int index);
    QLineEdit* addEditRow(const char* key, const QString& label, const QString& tip, const QString& value);
    void addFileRow(const char* key, const QString& label, const QString& tip, const QString& value,
                    const QString& filter);

    ZrDataBase* m_db = nullptr;
    LineEditTool m_tool;
    LineEditParams m_params;
    QGridLayout* m_grid = nullptr;
    int m_rows = 0;
};

} // namespace zr::proc
