#include "map/dialogs/edit/EditDialogText.h"

namespace zr::edit {

QString StrippedNumber(double value)
{
    QString s = QString::asprintf("%f", value);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

double ReadNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace zr::edit
