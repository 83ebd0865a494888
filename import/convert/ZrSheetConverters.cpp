/*
 * Wraps the two conversion functions in callbacks and hands them to the import sheet. Each call
 * runs its conversion under a busy cursor and a progress display, then sorts the outcome: a cancel
 * is noted on the sheet, a message is shown to the user, and the result goes back to the caller.
 * Both callbacks share one set of the source paths already reported.
 */
#include "import/convert/ZrSheetConverters.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <memory>

#include "import/convert/ZrAccessConversion.h"
#include "import/convert/ZrSpreadsheetConversion.h"
#include "import/wizard/CDlgImportAsciiSheet.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::convert {

namespace {

using Convert = bool (*)(const QString&, const QString&, QString*, const ConvertProgress&);

// The busy cursor while a conversion holds the user interface (the
// progress window's Cancel stays at hand).
class ConvertingCursor {
public:
    ConvertingCursor()
    {
        // Without a QGuiApplication there is no cursor to override; m_set then keeps the
        // destructor from restoring one that was not set here.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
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
                                          const std::shared_ptr<QSet<QString>>& told, const ZrToolProgress& progress)
{
    // The sheet is held by reference and must outlive the callback; the shared pointer keeps the
    // set of paths alive after InstallSourceConverters returns.
    return [convert, &sheet, told, progress](const QString& source, const QString& target) {
        QString message;
        bool ok = false;
        // Tells a cancel from a failure, since the conversion returns false for both.
        bool stopped = false;
        {
            // The block ends before the message box below, so the cursor is restored and the
            // progress ended by then.
            const ConvertingCursor wait;
            if (progress.begin)
                progress.begin(QStringLiteral("Converting %1 to text...").arg(QFileInfo(source).fileName()), 500);
            ok = convert(source, target, &message, [&](qint64 done, qint64 total) {
                // Without a step callback nothing stops the conversion. An unknown total of 0 is
                // passed on as 1.
                if (!progress.step || progress.step(done, std::max<qint64>(total, 1)))
                    return true;
                stopped = true;
                return false;
            });
            if (progress.end)
                progress.end();
        }
        if (stopped) {
            // The user's own choice: nothing to report.
            sheet.NoteConversionCancelled();
            return false;
        }
        if (!message.isEmpty() && !told->contains(source)) {
            told->insert(source);
            ZrMessageBox::Show(message, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning, &sheet);
        }
        return ok;
    };
}

} // namespace

void InstallSourceConverters(CDlgImportAsciiSheet& sheet, ZrToolProgress progress)
{
    auto told = std::make_shared<QSet<QString>>();
    sheet.SetSpreadsheetConverter(Reporting(&ConvertSpreadsheetToText, sheet, told, progress));
    sheet.SetAccessConverter(Reporting(&ConvertAccessToText, sheet, told, progress));
}

} // namespace zr::convert
