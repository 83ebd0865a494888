/*
 * Moves column data between a channel and the evaluator's own copy, which is numeric or text
 * depending on `style`. LoadChannel fills one of the two vectors and empties the other, the
 * element methods read and change that copy, and WriteChannel puts it back in bulk. The channel
 * stays as it was until WriteChannel is called.
 */
#include "database/tools/calc/CalcValue.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"

int CalcValue::Count() const
{
    return style != 0 ? int(texts.size()) : int(numbers.size());
}

double CalcValue::ValueAt(int i) const
{
    if (i < 0 || i >= Count())
        return CALC_NULL;
    if (style == 0)
        return numbers[size_t(i)];
    const QString& t = texts[size_t(i)];
    if (!ProcessTools::IsAllNumber(t))
        return CALC_NULL;
    const QByteArray bytes = t.trimmed().toLatin1();
    return std::atof(bytes.constData());
}

void CalcValue::SetValueAt(int i, double v)
{
    if (i < 0 || i >= Count())
        return;
    v = Clamp(v);
    if (style != 0) {
        texts[size_t(i)] = v == CALC_NULL ? QString() : QString::asprintf("%f", v);
        return;
    }
    double& stored = numbers[size_t(i)];
    // The negated "<" also replaces a stored NaN, for which the comparison is false. A stored 2.0
    // stays when v is 2.000000001, since they differ by 1e-9.
    if (!(std::fabs(stored - v) < 1e-8))
        stored = v;
}

int CalcValue::AppendValue(double v)
{
    v = Clamp(v);
    if (style != 0) {
        texts.push_back(v == CALC_NULL ? QString() : QString::asprintf("%f", v));
        return int(texts.size()) - 1;
    }
    numbers.push_back(v);
    return int(numbers.size()) - 1;
}

void CalcValue::LoadChannel(const ZrChannel* channel)
{
    numbers.clear();
    texts.clear();
    // Without a channel the value ends up numeric and empty, so Count() is 0.
    style = 0;
    if (!channel)
        return;
    style = channel->GetChannelDataStyle();
    if (style != 0)
        texts = channel->GetChannelTexts();
    else
        numbers = channel->GetChannelValues();
}

void CalcValue::WriteChannel(ZrChannel* channel) const
{
    if (!channel)
        return;
    const int points = channel->GetChannelPointCount();
    const int n = std::min(Count(), points);
    if (style != 0) {
        // Whole texts in one call; the points past our values keep theirs.
        std::vector<QString> all;
        if (n < points)
            all = channel->GetChannelTexts();
        all.resize(size_t(points));
        std::copy(texts.begin(), texts.begin() + n, all.begin());
        channel->SetChannelTexts(all);
        return;
    }
    // With equal sizes no old value survives, so the channel need not be read first.
    if (n == points) {
        channel->SetChannelData(numbers.data(), n);
        return;
    }
    std::vector<double> all = channel->GetChannelValues();
    all.resize(size_t(points), CALC_NULL);
    std::copy(numbers.begin(), numbers.begin() + n, all.begin());
    channel->SetChannelData(all.data(), points);
}
