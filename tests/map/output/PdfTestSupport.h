#pragma once
// Reading back what the PDF writer wrote, the way a PDF reader finds it: the
// decoded content of the page's streams and the text its glyphs stand for.
#include <QByteArray>
#include <QChar>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QtEndian>
#include <QtGlobal>

namespace pdftest {

// The decoded content of every Flate stream of a PDF, and the other streams
// as they stand (images left out).
inline QByteArray PdfStreams(const QByteArray& pdf)
{
    QByteArray all;
    qsizetype at = 0;
    for (;;) {
        const qsizetype s = pdf.indexOf("stream", at);
        if (s < 0)
            break;
        if (s >= 3 && pdf.mid(s - 3, 3) == "end") {
            at = s + 6;
            continue;
        }
        qsizetype begin = s + 6;
        if (pdf.mid(begin, 2) == "\r\n")
            begin += 2;
        else if (pdf.mid(begin, 1) == "\n")
            begin += 1;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        const QByteArray dict = pdf.mid(pdf.lastIndexOf("<<", s), s - pdf.lastIndexOf("<<", s));
        if (dict.contains("FlateDecode") && !dict.contains("/Subtype /Image")) {
            QByteArray z(4, '\0');
            qToBigEndian<quint32>(1u << 20, z.data());
            z += pdf.mid(begin, end - begin);
            all += qUncompress(z);
            all += '\n';
        } else if (!dict.contains("/Subtype /Image")) {
            all += pdf.mid(begin, end - begin);
            all += '\n';
        }
        at = end + 9;
    }
    return all;
}

// The text shown by the page's text operators (hex glyph strings before Tj),
// decoded through the fonts' ToUnicode maps; whitespace comes out as one
// space, each text object ends a line. Meant for documents whose text is in
// one font (the glyph codes of the fonts' maps are merged).
inline QString PdfText(const QByteArray& pdf)
{
    const QString streams = QString::fromLatin1(PdfStreams(pdf));
    QHash<uint, QString> glyphs;
    auto hexText = [](const QString& hex) {
        QString text;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return text;
    };
    // <first> <last> [<u1> <u2> ...] and <first> <last> <u>, then <code> <u>.
    const QRegularExpression ranges(QStringLiteral("beginbfrange(.*?)endbfrange"),
                                    QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression rangeArray(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*\\[([^\\]]*)\\]"));
    const QRegularExpression rangeStart(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    const QRegularExpression hexItem(QStringLiteral("<([0-9A-Fa-f]+)>"));
    for (auto block = ranges.globalMatch(streams); block.hasNext();) {
        const QString body = block.next().captured(1);
        for (auto m = rangeArray.globalMatch(body); m.hasNext();) {
            const auto r = m.next();
            uint code = r.captured(1).toUInt(nullptr, 16);
            for (auto item = hexItem.globalMatch(r.captured(3)); item.hasNext(); ++code)
                glyphs.insert(code, hexText(item.next().captured(1)));
        }
        for (auto m = rangeStart.globalMatch(body); m.hasNext();) {
            const auto r = m.next();
            const uint first = r.captured(1).toUInt(nullptr, 16);
            const uint last = r.captured(2).toUInt(nullptr, 16);
            const uint unicode = r.captured(3).toUInt(nullptr, 16);
            for (uint code = first; code <= last && code - first < 0x10000; ++code)
                glyphs.insert(code, QString(QChar(char16_t(unicode + (code - first)))));
        }
    }
    const QRegularExpression chars(QStringLiteral("beginbfchar(.*?)endbfchar"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression pair(QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>"));
    for (auto block = chars.globalMatch(streams); block.hasNext();)
        for (auto m = pair.globalMatch(block.next().captured(1)); m.hasNext();) {
            const auto r = m.next();
            glyphs.insert(r.captured(1).toUInt(nullptr, 16), hexText(r.captured(2)));
        }

    QString text;
    const QRegularExpression objects(QStringLiteral("\\bBT\\b(.*?)\\bET\\b"),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression shown(QStringLiteral("<([0-9A-Fa-f]+)>\\s*Tj"));
    for (auto object = objects.globalMatch(streams); object.hasNext();) {
        QString line;
        for (auto m = shown.globalMatch(object.next().captured(1)); m.hasNext();) {
            const QString hex = m.next().captured(1);
            for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
                line += glyphs.value(hex.mid(i, 4).toUInt(nullptr, 16));
        }
        text += line.simplified() + QLatin1Char('\n');
    }
    return text;
}

} // namespace pdftest
