/*
 * Turns numbers into edit box text and back; text that does not parse reads as 0.
 */
#include "map/dialogs/edit/EditDialogText.h"

#include "platform/text/ZrText.h"

namespace zr::edit {

QString StrippedNumber(double value)
{
    return zr::FormatTrimmed(value);
}

double ReadNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace zr::edit
