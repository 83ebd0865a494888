#include "ZrHtyStack.h"

#include "ZrBase.h"

namespace zr::model {

ZrHtyStack::ZrHtyStack() = default;

ZrHtyStack::~ZrHtyStack()
{
    Clear();
}

void ZrHtyStack::Push(std::unique_ptr<ZrHtyObject> record)
{
    if (!record)
        return;
    DiscardFrom(m_position);
    m_records.push_back(std::move(record));
    m_position = GetCount();
    if (GetCount() > kMaxRecords) {
        // A thousand pointers move down; cheap next to the clones a record holds.
        m_records.erase(m_records.begin());
        m_position = GetCount();
    }
}

void ZrHtyStack::Undo()
{
    if (m_position <= 0 || m_records.empty()) {
        m_position = 0;
        return;
    }
    --m_position;
    m_records[static_cast<size_t>(m_position)]->Undo(m_owner);
    if (m_owner)
        m_owner->NoteGroupsChanged();
}

void ZrHtyStack::Redo()
{
    if (m_position > GetCount() - 1) {
        m_position = GetCount();
        return;
    }
    if (m_position < 0)
        m_position = 0;
    m_records[static_cast<size_t>(m_position)]->Redo(m_owner);
    ++m_position;
    if (m_owner)
        m_owner->NoteGroupsChanged();
}

void ZrHtyStack::DiscardFrom(int index)
{
    if (index < 0)
        index = 0;
    if (index > GetCount() - 1)
        return;
    // Newest first, as Clear does.
    while (GetCount() > index)
        m_records.pop_back();
    if (m_position > GetCount())
        m_position = GetCount();
}

void ZrHtyStack::Clear()
{
    // Newest first: a later record may hold what an earlier one gave away.
    while (!m_records.empty())
        m_records.pop_back();
    m_records.shrink_to_fit();
    m_position = 0;
}

const ZrHtyObject* ZrHtyStack::GetRecord(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_records[static_cast<size_t>(index)].get();
}

} // namespace zr::model
