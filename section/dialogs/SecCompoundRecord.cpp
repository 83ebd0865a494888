#include "section/dialogs/SecCompoundRecord.h"

#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

SecHistoryGroup::SecHistoryGroup(zr::model::CSecHTYStack* history) : m_history(history)
{
    if (m_history && m_history->GetPosition() > 0)
        m_lastBefore = m_history->GetRecord(m_history->GetPosition() - 1);
}

SecHistoryGroup::~SecHistoryGroup()
{
    Close();
}

void SecHistoryGroup::Close()
{
    if (!m_history)
        return;
    zr::model::CSecHTYStack* history = m_history;
    m_history = nullptr;
    // A push drops the redo tail, so after one the position is the count;
    // without one a redo tail may still follow the position.
    const int count = history->GetCount();
    if (count == 0 || history->GetPosition() != count)
        return;
    // The last record applied before stays alive (it is neither part of a
    // redo tail nor new): the new records are those after it.
    int first = 0;
    if (m_lastBefore) {
        first = count;
        for (int i = count - 1; i >= 0; --i) {
            if (history->GetRecord(i) == m_lastBefore) {
                first = i + 1;
                break;
            }
        }
    }
    if (count - first < 2)
        return;
    auto compound = std::make_unique<SecCompoundRecord>();
    compound->parts = history->TakeFrom(first);
    history->Push(std::move(compound));
}

} // namespace zr::section
