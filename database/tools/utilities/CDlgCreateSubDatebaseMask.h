#pragma once
// "Mask Column to Create Sub-database": writes every line and every column
// of the active database, without the points where the mask column is
// null, to a new database file that the launcher then opens.
#include "database/tools/utilities/CDlgSubDatabaseBase.h"

class CDlgCreateSubDatebaseMask : public CDlgSubDatabaseBase {
    Q_OBJECT
public:
    explicit CDlgCreateSubDatebaseMask(ZrDataBase* db, QWidget* parent = nullptr);

public slots:
    // Checks the inputs and the target and writes the file on the worker.
    // True when the dialog closed: with the file in place, or after a
    // cancel of the writing (nothing written, nothing to open). False: the
    // dialog stays (a message, a No, or a failed writing).
    bool OnOK();

protected:
    void accept() override { OnOK(); }
};
