#include "ZrProfileDialogs.h"

bool RunProfileCurveSettings(CDlgChartView&)
{
    return false;
}

bool RunRemoveProfileCurves(CDlgChartView&)
{
    return false;
}
