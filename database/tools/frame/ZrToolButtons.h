#pragma once
// The closing button row every tool dialog ends with: OK, Cancel and Help
// (any of them), with their texts in both languages, standard icons and
// tooltips, OK wired to accept(), Cancel to reject() and Help to ShowHelp().
#include <QDialogButtonBox>
#include <QString>

#include <functional>

class QDialog;

namespace zrtool {

inline constexpr QDialogButtonBox::StandardButtons kToolOkCancelHelp =
    QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help;

// A button box owned by `dialog` holding the buttons of `which` (OK, Cancel
// and Help only). OK carries `okTip`; Cancel carries `cancelTip`, or "Close
// without changes" when that is empty. Help is wired only when `dialog` is a
// CZoralDialogEx. The caller places the box.
QDialogButtonBox* MakeToolButtons(QDialog* dialog, const QString& okTip,
                                  QDialogButtonBox::StandardButtons which = kToolOkCancelHelp,
                                  const QString& cancelTip = QString());

// The same for a dialog that does its work on OK and closes itself only
// when that succeeded: OK calls `onOk` instead of accept().
QDialogButtonBox* MakeToolButtonsRunningOk(QDialog* dialog, const QString& okTip, std::function<void()> onOk,
                                           QDialogButtonBox::StandardButtons which = kToolOkCancelHelp);

// The row of a result window: OK (the default, tooltip `okTip`, control id
// `okId`) closing it as accepted, and Save (tooltip `saveTip`, control id
// `saveId`) calling `onSave`; both with their standard icons.
QDialogButtonBox* MakeCloseSaveButtons(QDialog* dialog, const QString& okTip, int okId, const QString& saveTip,
                                       int saveId, std::function<void()> onSave);

} // namespace zrtool
