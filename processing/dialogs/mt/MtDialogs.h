#pragma once
// The MT functions of the processing menus: resistivity and phase <->
// impedance and the impedance tensor's rotation into new databases, the
// Niblett-Bostick depth and resistivity arrays written beside the soundings,
// and the 1-D model of every station (forward or Occam inversion) written as
// a new database. Stations are worked on a worker thread with progress and
// Cancel; a cancel leaves no result file and the database as it was.
#include <QString>

#include <functional>

#include "processing/dialogs/mt/MtWork.h"

class CDlgProgressVastel;
class ZrDataBase;

namespace zr::proc {

struct ProcCall;

// Tests answer the settings dialog here: fill the proposed settings and
// return true for OK. Empty: the dialog is shown.
using MtAnswer = std::function<bool(MtTool, MtParams&)>;
void SetMtAnswer(MtAnswer answer);
// Tests watch the progress dialog of a run (pressing its Cancel). Empty: none.
void SetMtPoll(std::function<void(CDlgProgressVastel&)> poll);

// The settings first offered on `db` for `tool`: those remembered under
// "Processing", else the MT import's array names when the database has them.
MtParams ProposedMtParams(ZrDataBase& db, MtTool tool, const QString& function);

// The function of the four MT rows.
int RunMtFunction(ProcCall& call);

} // namespace zr::proc
