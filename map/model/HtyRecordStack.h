#pragma once
// The list machinery both undo histories share: records in the order they
// were made, a position that counts the applied ones, a redo tail dropped by
// the next record, and a limit beyond which the oldest record goes. A record
// class has Undo(Page*) and Redo(Page*); the page is told after each step
// that its groups may have changed. The members that call a record or the
// page are defined in HtyRecordStackImpl.h, which the file of each history
// includes to instantiate its stack.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zr::model {

template <class Record, class Page, int MaxRecords>
class HtyRecordStack {
public:
    // The oldest record is dropped when a push would exceed this.
    static constexpr int kMaxRecords = MaxRecords;

    HtyRecordStack(const HtyRecordStack&) = delete;
    HtyRecordStack& operator=(const HtyRecordStack&) = delete;

    void SetOwner(Page* page) { m_owner = page; }
    Page* GetOwner() const { return m_owner; }

    // Takes ownership (null is ignored) of a record whose change the caller
    // has already made: the redo tail is deleted and the record appended as
    // applied; beyond kMaxRecords the oldest goes.
    void Push(std::unique_ptr<Record> record);
    void Undo();
    void Redo();
    bool CanUndo() const { return m_position > 0 && !m_records.empty(); }
    bool CanRedo() const { return m_position < GetCount() && !m_records.empty(); }

    // Deletes the records from index to the end; nothing when index is past
    // the last record. The position is kept within the count.
    void DiscardFrom(int index);
    void Clear();

    int GetCount() const { return static_cast<int>(m_records.size()); }
    // Number of records currently applied.
    int GetPosition() const { return m_position; }
    const Record* GetRecord(int index) const
    {
        if (index < 0 || index >= GetCount())
            return nullptr;
        return m_records[static_cast<size_t>(index)].get();
    }

    // Takes the records from index to the end out of the list, oldest
    // first, without undoing or deleting them (a caller gathers several
    // steps into one); the position is kept within the count.
    std::vector<std::unique_ptr<Record>> TakeFrom(int index)
    {
        std::vector<std::unique_ptr<Record>> taken;
        if (index < 0)
            index = 0;
        for (int i = index; i < GetCount(); ++i)
            taken.push_back(std::move(m_records[static_cast<size_t>(i)]));
        if (index < GetCount())
            m_records.resize(static_cast<size_t>(index));
        if (m_position > GetCount())
            m_position = GetCount();
        return taken;
    }

protected:
    HtyRecordStack() = default;
    ~HtyRecordStack() { Clear(); }

    Page* m_owner = nullptr;

private:
    std::vector<std::unique_ptr<Record>> m_records;
    int m_position = 0;
};

} // namespace zr::model
