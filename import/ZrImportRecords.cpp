#include "import/ZrImportRecords.h"

void ColumnParam::GetClearCharacters(QStringList& out) const
{
    out = ImportTokens(m_strClearChars);
}

void SeparatorOptions::GetSeparators(QStringList& out) const
{
    out.clear();
    if (m_nComma)
        out << QStringLiteral(",");
    if (m_nSpace)
        out << QStringLiteral(" ");
    if (m_nSemicolon)
        out << QStringLiteral(";");
    if (m_nTab)
        out << QStringLiteral("\t");
    if (m_nOther && !m_strOther.isEmpty())
        out << ImportTokens(m_strOther);
}

void SeparatorOptions::GetClearCharacters(QStringList& out) const
{
    out = ImportTokens(m_strClearChars);
}

QStringList ImportTokens(const QString& text)
{
    QStringList tokens;
    if (text.isEmpty())
        return tokens;
    if (text.size() <= 2) {
        tokens << text;
        return tokens;
    }
    // Cutting at each comma and trimming the rest gives the same pieces as
    // splitting at once: blanks became commas, so trimming only drops tabs
    // and other white space around the pieces.
    QString rest = text;
    rest.replace(QLatin1Char(' '), QLatin1Char(','));
    qsizetype start = 0;
    while (true) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        const QString piece = rest.mid(start, comma - start);
        if (!piece.isEmpty())
            tokens << piece;
        start = comma + 1;
        // The rest is trimmed of white space at both ends.
        while (start < rest.size() && rest.at(start).isSpace())
            ++start;
        qsizetype end = rest.size();
        while (end > start && rest.at(end - 1).isSpace())
            --end;
        rest.truncate(end);
    }
    const QString last = rest.mid(start);
    if (!last.isEmpty())
        tokens << last;
    return tokens;
}

void ClearCharacters(QString& text, const QStringList& tokens, int retain)
{
    if (text.isEmpty() || tokens.isEmpty())
        return;
    for (const QString& token : tokens) {
        if (token.isEmpty())
            continue;
        if (retain)
            text.replace(token, QString(token.size(), QLatin1Char(' ')));
        else
            text.remove(token);
    }
}

namespace {

// The separator that starts at `pos` (the first of the list when several
// do), or null.
const QString* SeparatorAt(const QString& text, qsizetype pos, const QStringList& separators)
{
    for (const QString& sep : separators) {
        if (!sep.isEmpty() && QStringView(text).mid(pos).startsWith(sep))
            return &sep;
    }
    return nullptr;
}

} // namespace

void SplitQuotedLine(const QString& text, const QStringList& separators, int repeat, QStringList& fields)
{
    fields.clear();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    while (true) {
        QString field;
        qsizetype i = pos;
        if (i < n && text.at(i) == QLatin1Char('"')) {
            // A quoted field: up to the closing quote, "" standing for one.
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
        }
        // Up to the next separator (text after a closing quote included).
        const QString* sep = nullptr;
        qsizetype at = i;
        while (at < n && !(sep = SeparatorAt(text, at, separators)))
            ++at;
        field += QStringView(text).mid(i, at - i);
        fields << field;
        if (!sep)
            return;
        pos = at + sep->size();
        if (repeat) {
            while (pos < n) {
                const QString* more = SeparatorAt(text, pos, separators);
                if (!more)
                    break;
                pos += more->size();
            }
        }
        // A separator at the very end adds no empty field.
        if (pos >= n)
            return;
    }
}

void SplitImportLine(QString& text, const QStringList& separators, const SplitSettings& settings,
                     QStringList& fields)
{
    fields.clear();
    if (text.isEmpty())
        return;
    if (settings.fixedWidth) {
        qsizetype pos = 0;
        for (int w : settings.widths) {
            if (pos >= text.size())
                break;
            const qsizetype take = w < 0 ? 0 : std::min<qsizetype>(w, text.size() - pos);
            fields << text.mid(pos, take);
            pos += take;
        }
        if (pos < text.size())
            fields << text.mid(pos);
        text.clear();
        return;
    }
    if (separators.isEmpty() || separators.front().isEmpty()) {
        fields << text;
        text.clear();
        return;
    }
    if (text.contains(QLatin1Char('"'))) {
        SplitQuotedLine(text, separators, settings.repeat, fields);
        text.clear();
        return;
    }
    const QString& sep = separators.front();
    for (qsizetype i = 1; i < separators.size(); ++i) {
        if (!separators[i].isEmpty())
            text.replace(separators[i], sep);
    }
    // Walks the text once instead of erasing from its front each time.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (true) {
        const qsizetype at = text.indexOf(sep, start);
        if (at < 0 || at >= end)
            break;
        fields << text.mid(start, at - start);
        start = at + sep.size();
        if (settings.repeat) {
            // Characters of the separator are trimmed from both ends of the rest.
            while (start < end && sep.contains(text.at(start)))
                ++start;
            while (end > start && sep.contains(text.at(end - 1)))
                --end;
        }
        if (start >= end) {
            text.clear();
            return;
        }
    }
    fields << text.mid(start, end - start);
    text.clear();
}
