/*
 * Splits a tag at its last underscore and folds the dotted number behind it into one integer.
 */
#include "platform/archive/VersionTag.h"
#include "platform/text/ZrText.h"

void ParseVersionTag(QString tag, QString& name, int& version)
{
    name.clear();
    version = 0;
    const qsizetype underscore = tag.lastIndexOf(QLatin1Char('_'));
    QString number = tag;
    if (underscore >= 0) {
        name = tag.left(underscore);
        number = tag.mid(underscore + 1);
    }
    // 32-bit signed arithmetic as the C original; wrap instead of overflow UB.
    std::uint32_t sum = 0;
    qsizetype dot;
    // "Grid_1.2.3" gives 1, 100, 102, 10200 and finally 10203; a tag without an underscore is all
    // number and leaves the name empty.
    while ((dot = number.indexOf(QLatin1Char('.'))) >= 0) {
        sum += static_cast<std::uint32_t>(zr::Atoi(number.left(dot)));
        sum *= 100u;
        number.remove(0, dot + 1);
    }
    sum += static_cast<std::uint32_t>(zr::Atoi(number));
    version = static_cast<int>(sum);
}
