#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/ZrToolButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

using zr::Lang;

namespace zrcolcopy {

void AddFormRow(QGridLayout* grid, const QString& label, QWidget* field, const QString& tip, int controlId)
{
    const int row = grid->rowCount();
    auto* text = new QLabel(label, field->parentWidget());
    text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    text->setBuddy(field);
    field->setToolTip(tip);
    CZoralDialogEx::SetControlId(field, controlId);
    grid->addWidget(text, row, 0);
    grid->addWidget(field, row, 1);
}

QComboBox* NewColumnCombo(QWidget* parent, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable);
    combo->setMinimumContentsLength(20);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (editable)
        combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QLineEdit* NewNumberEdit(QWidget* parent, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setMaxLength(32);
    return edit;
}

long long LeadingInteger(const QString& text)
{
    constexpr long long kLimit = 1000000000000000000LL;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        negative = t[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (t[i].unicode() - '0');
        if (value > kLimit)
            value = kLimit;
    }
    return negative ? -value : value;
}

double LeadingReal(const QString& text)
{
    // The C library's reading, independent of the user's locale.
    static const QRegularExpression leading(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = leading.match(text.trimmed());
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(0), &ok);
    return ok ? value : 0;
}

} // namespace zrcolcopy
