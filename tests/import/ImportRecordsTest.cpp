/*
 * Checks the steps that turn a line of text into import fields. A typed list is broken into
 * tokens, the options object turns its flags and its own list into separators, unwanted characters
 * are cleared from the line, and the line is then cut at separators or at fixed widths. Each test
 * feeds literal input to one step alone, so no result passes from one test to the next.
 */
#include <gtest/gtest.h>

#include "import/ZrImportRecords.h"

TEST(ImportRecordsTest, TokenLists)
{
    const struct {
        const char* text;
        QStringList tokens;
    } cases[] = {
        {"", {}},
        {",", {","}},
        {", ", {", "}},
        {"||", {"||"}},
        {"::", {"::"}},
        {"# ; |", {"#", ";", "|"}},
        {"#,;,|", {"#", ";", "|"}},
        {"ab,,cd ", {"ab", "cd"}},
        {"  x", {"x"}},
    };
    // For "," and ", " the comma belongs to the token itself, while in "#,;,|" it only divides the
    // list. Empty pieces are dropped, so "ab,,cd " gives two tokens.
    for (const auto& c : cases)
        EXPECT_EQ(ImportTokens(QString::fromUtf8(c.text)), c.tokens) << c.text;
}

TEST(ImportRecordsTest, SeparatorsInOrder)
{
    SeparatorOptions o;
    o.m_nTab = o.m_nComma = o.m_nSemicolon = o.m_nSpace = 1;
    o.m_nOther = 1;
    o.m_strOther = QStringLiteral("#,|");
    QStringList seps;
    o.GetSeparators(seps);
    // The order does not follow the assignments above: comma, space, semicolon and tab come first,
    // then the tokens of m_strOther, where "#,|" adds "#" and "|" but no second comma.
    EXPECT_EQ(seps, (QStringList{",", " ", ";", "\t", "#", "|"}));
}

TEST(ImportRecordsTest, ClearingKeepsOrRemovesPositions)
{
    QString retained = QStringLiteral("#ab#,1");
    // With 1 each cleared character becomes a space, so the six characters stay six and "1" keeps
    // its column; with 0 they are taken out and four remain.
    ClearCharacters(retained, {QStringLiteral("#")}, 1);
    EXPECT_EQ(retained, QStringLiteral(" ab ,1"));
    QString removed = QStringLiteral("#ab#,1");
    ClearCharacters(removed, {QStringLiteral("#")}, 0);
    EXPECT_EQ(removed, QStringLiteral("ab,1"));
}

TEST(ImportRecordsTest, Splitting)
{
    const struct {
        const char* text;
        QStringList separators;
        bool fixed;
        // Widths {3, 2} cut "abcdefgh" into "abc", "de" and the rest, "fgh". A line that ends
        // early gives only the fields it reaches, and quotes are ordinary characters here.
        std::vector<int> widths;
        // With 1 a run of separators counts as one, so "a,,b" loses its empty field, yet ",a"
        // still starts with one. A separator at the end of the line adds no field in either mode.
        int repeat;
        QStringList fields;
    } cases[] = {
        {"a,,b", {","}, false, {}, 0, {"a", "", "b"}},
        {"a,,b", {","}, false, {}, 1, {"a", "b"}},
        {"a,b,", {","}, false, {}, 0, {"a", "b"}},
        {"a,b,", {","}, false, {}, 1, {"a", "b"}},
        {",a", {","}, false, {}, 1, {"", "a"}},
        {"1;2,3", {",", ";"}, false, {}, 0, {"1", "2", "3"}},
        {"a::b", {"::"}, false, {}, 0, {"a", "b"}},
        {"a  b   c", {" "}, false, {}, 1, {"a", "b", "c"}},
        {" a b", {" "}, false, {}, 0, {"", "a", "b"}},
        {"a b", {}, false, {}, 0, {"a b"}},
        {"abcdefgh", {}, true, {3, 2}, 0, {"abc", "de", "fgh"}},
        {"ab", {}, true, {3, 2}, 0, {"ab"}},
        {"  12  34", {}, true, {4, 4}, 0, {"  12", "  34"}},
        {"", {","}, false, {}, 0, {}},
        // Quoted fields keep their separators; the quotes go.
        {"\"Smith, J\",12.5", {","}, false, {}, 0, {"Smith, J", "12.5"}},
        {"\"say \"\"hi\"\"\",1", {","}, false, {}, 0, {"say \"hi\"", "1"}},
        {"\"a;b\",c", {",", ";"}, false, {}, 0, {"a;b", "c"}},
        {"1,\"\",2", {","}, false, {}, 0, {"1", "", "2"}},
        {"\"x\"y,2", {","}, false, {}, 0, {"xy", "2"}},
        {"\"a\",\"b\",", {","}, false, {}, 0, {"a", "b"}},
        {"\"a\",,\"b\"", {","}, false, {}, 1, {"a", "b"}},
        {"\"a\",,\"b\"", {","}, false, {}, 0, {"a", "", "b"}},
        {"\"abc,1", {","}, false, {}, 0, {"abc,1"}},
        {"\"a b\"  c", {" "}, false, {}, 1, {"a b", "c"}},
        {"\"ab\"cd", {}, true, {3}, 0, {"\"ab", "\"cd"}},
    };
    for (const auto& c : cases) {
        QString text = QString::fromUtf8(c.text);
        QStringList fields;
        SplitSettings settings;
        settings.fixedWidth = c.fixed;
        settings.widths = c.widths;
        settings.repeat = c.repeat;
        SplitImportLine(text, c.separators, settings, fields);
        EXPECT_EQ(fields, c.fields) << c.text << " repeat " << c.repeat;
    }
}
