#pragma once
// The bodies of HtyRecordStack's members that call a record or the page;
// included only where a history instantiates its stack (explicitly), with
// the record and page classes complete.
#include "HtyRecordStack.h"

#include <cstddef>
#include <utility>

namespace zr::model {

template <class Record, class Page, int MaxRecords>
void HtyRecordStack<Record, Page, MaxRecords>::Push(std::unique_ptr<Record> record)
{
    if (!record)
        return;
    DiscardFrom(m_position);
    m_records.push_back(std::move(record));
    m_position = GetCount();
    if (GetCount() > kMaxRecords) {
        // The pointers move down; cheap next to what a record holds.
        m_records.erase(m_records.begin());
        m_position = GetCount();
    }
}

template <class Record, class Page, int MaxRecords>
void HtyRecordStack<Record, Page, MaxRecords>::Undo()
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

template <class Record, class Page, int MaxRecords>
void HtyRecordStack<Record, Page, MaxRecords>::Redo()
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

template <class Record, class Page, int MaxRecords>
void HtyRecordStack<Record, Page, MaxRecords>::DiscardFrom(int index)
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

template <class Record, class Page, int MaxRecords>
void HtyRecordStack<Record, Page, MaxRecords>::Clear()
{
    // Newest first: a later record may hold what an earlier one gave away.
    while (!m_records.empty())
        m_records.pop_back();
    m_records.shrink_to_fit();
    m_position = 0;
}

} // namespace zr::model
