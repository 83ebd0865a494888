#pragma once
// CDlgMt: the settings of one MT function: the frequency array and the
// sounding arrays it reads (picked among the database's arrays), the
// coordinate and station columns, the transform's or the model's settings,
// the line scope and the result database.
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/mt/MtWork.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class ZrDataBase;

namespace zr::proc {

class CDlgMt : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgMt(ZrDataBase* db, MtTool tool, const MtParams& params, QWidget* parent = nullptr);

    // The settings as the controls show them (numbers that do not read are NaN).
    MtParams Params() const;

    QComboBox* Combo(const char* key) const;
    QLineEdit* Edit(const char* key) const;

private:
    QComboBox* addArrayRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                           const QString& value, bool allowNone);
    QComboBox* addColumnRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                            const QString& value, bool allowNone);
    QComboBox* addChoiceRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                            const QStringList& items, int index);
    QLineEdit* addEditRow(QGridLayout* grid, int& row, const char* key, const QString& label, const QString& tip,
                          const QString& value);
    // Enables the controls the chosen direction or mode uses.
    void updateEnabled();

    ZrDataBase* m_db = nullptr;
    MtTool m_tool;
    MtParams m_params;
    QStringList m_arrays;
};

} // namespace zr::proc
