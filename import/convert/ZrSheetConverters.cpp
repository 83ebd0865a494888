#include "import/convert/ZrSheetConverters.h"

#include <QGuiApplication>
#include <QSet>

#include <memory>

#include "import/convert/ZrAccessConversion.h"
#include "import/convert/ZrSpreadsheetConversion.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::convert {

namespace {

using Convert = bool (*)(const QString&, const QString&, QString*);

// The wait cursor while a conversion holds the user interface.
class ConvertingCursor {
public:
    ConvertingCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            m_set = false;
    }
    ~ConvertingCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    ConvertingCursor(const ConvertingCursor&) = delete;
    ConvertingCursor& operator=(const ConvertingCursor&) = delete;

private:
    bool m_set = true;
};

CDlgImportAsciiSheet::Converter Reporting(Convert convert, CDlgImportAsciiSheet& sheet,
                                          const std::shared_ptr<QSet<QString>>& told)
{
    return [convert, &sheet, told](const QString& source, const QString& target) {
        QString message;
        bool ok = false;
        {
            const ConvertingCursor wait;
            ok = convert(source, target, &message);
        }
        if (!message.isEmpty() && !told->contains(source)) {
            told->insert(source);
            ZrMessageBox::Show(message, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, &sheet);
        }
        return ok;
    };
}

} // namespace

void InstallSourceConverters(CDlgImportAsciiSheet& sheet)
{
    auto told = std::make_shared<QSet<QString>>();
    sheet.SetSpreadsheetConverter(Reporting(&ConvertSpreadsheetToText, sheet, told));
    sheet.SetAccessConverter(Reporting(&ConvertAccessToText, sheet, told));
}

} // namespace zr::convert
