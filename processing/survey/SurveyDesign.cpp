#include "processing/survey/SurveyDesign.h"

namespace survey {

void InstallSurveyDesign()
{
}

} // namespace survey
