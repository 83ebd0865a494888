#include "processing/dialogs/ProcessingDialogs.h"

#include <utility>

namespace zr::proc {

namespace {
ProfileFilterAnswer& Answer()
{
    static ProfileFilterAnswer answer;
    return answer;
}
} // namespace

void InstallProcessingDialogs() {}

void SetProfileFilterAnswer(ProfileFilterAnswer answer) { Answer() = std::move(answer); }

} // namespace zr::proc
