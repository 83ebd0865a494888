// Numbers are measured from the widths of their characters and neighbouring
// pairs: every width equals the one the whole text is shaped to, in each
// installed kind of face and at many sizes, whether the pairs were learnt by
// this meter or by an earlier one; other texts are shaped whole.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>
#include <gtest/gtest.h>

#include "map/model/FeatureRenderSupport.h"

namespace textmeter_test {

using zr::model::render_detail::AnnoteTextMeter;

// The width and height the whole text shapes to, truncated as measured.
QSize Shaped(const QFont& font, const QString& text)
{
    const QFontMetricsF m(font);
    return QSize(int(m.horizontalAdvance(text)), int(m.height()));
}

TEST(TextMeter, NumbersMeasureAsTheWholeTextShapes)
{
    ASSERT_NE(qGuiApp, nullptr);
    const QStringList texts = {QStringLiteral("1000"),     QStringLiteral("11"),       QStringLiteral("-12.5"),
                               QStringLiteral("1 234,50"), QStringLiteral("+7"),       QStringLiteral("7.7.7"),
                               QStringLiteral(" 1 "),      QStringLiteral("0.000001"), QStringLiteral("25975"),
                               QStringLiteral("--"),       QStringLiteral("4"),        QStringLiteral("1111111")};
    const QStringList others = {QStringLiteral("Point12"), QStringLiteral("1e5"), QString::fromUtf8("测线 3"),
                                QStringLiteral("")};
    for (const char* family : {"Sans Serif", "Serif", "Monospace", "Liberation Sans", "DejaVu Sans"}) {
        for (int px : {1, 7, 12, 13, 33, 64}) {
            for (bool bold : {false, true}) {
                QFont font{QString::fromLatin1(family)};
                font.setPixelSize(px);
                font.setBold(bold);
                // A first meter learns the pairs, a second one reuses them.
                for (int round = 0; round < 2; ++round) {
                    const AnnoteTextMeter meter(font);
                    for (const QString& t : texts)
                        EXPECT_EQ(meter.Measure(t), Shaped(font, t)) << family << ' ' << px << ' ' << t.toStdString();
                    for (const QString& t : others)
                        EXPECT_EQ(meter.Measure(t), Shaped(font, t)) << family << ' ' << px << ' ' << t.toStdString();
                }
            }
        }
    }
}

// Pairs learnt for a kerned font are not taken for the same font unkerned.
TEST(TextMeter, AFontWithoutKerningLearnsItsOwnPairs)
{
    const QStringList texts = {QStringLiteral("11"), QStringLiteral("7.7"), QStringLiteral("1111111"),
                               QStringLiteral("-1.1")};
    for (const char* family : {"Sans Serif", "Liberation Sans", "DejaVu Sans"}) {
        QFont kerned{QString::fromLatin1(family)};
        kerned.setPixelSize(29);
        QFont plain = kerned;
        plain.setKerning(false);
        for (const QFont& font : {kerned, plain}) {
            const AnnoteTextMeter meter(font);
            for (const QString& t : texts)
                EXPECT_EQ(meter.Measure(t), Shaped(font, t)) << family << ' ' << font.kerning() << ' ' << t.toStdString();
        }
    }
}

TEST(TextMeter, ManyMetersOnOneFontAgree)
{
    QFont font{QStringLiteral("Sans Serif")};
    font.setPixelSize(17);
    std::vector<QSize> first;
    {
        const AnnoteTextMeter meter(font);
        for (int i = 0; i < 200; ++i)
            first.push_back(meter.Measure(QString::number(i * 37 - 500)));
    }
    const AnnoteTextMeter again(font);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(again.Measure(QString::number(i * 37 - 500)), first[std::size_t(i)]) << i;
}

} // namespace textmeter_test
