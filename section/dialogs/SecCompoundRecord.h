#pragma once
// One undo step made of several records of the page history: undone last
// first, redone in order. A dialog whose OK changes the page in several
// recorded steps gathers them here so that one Undo takes it all back.
#include "map/model/CSecHTYStack.h"

#include <memory>
#include <vector>

namespace zr::section {

class SecCompoundRecord final : public zr::model::CSecHTYObject {
public:
    // None of the history's own kinds, so no code casts it for one of them.
    static constexpr int kType = 101;

    SecCompoundRecord() : CSecHTYObject(kType) {}

    void Undo(zr::model::ZrSecBasemap* page) override
    {
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            (*it)->Undo(page);
    }
    void Redo(zr::model::ZrSecBasemap* page) override
    {
        for (auto& part : parts)
            part->Redo(page);
    }

    std::vector<std::unique_ptr<zr::model::CSecHTYObject>> parts;
};

// Gathers the records pushed onto the page's history while it lives into
// one step (none pushed: nothing; one: left as it is).
class SecHistoryGroup {
public:
    explicit SecHistoryGroup(zr::model::CSecHTYStack* history);
    ~SecHistoryGroup();
    SecHistoryGroup(const SecHistoryGroup&) = delete;
    SecHistoryGroup& operator=(const SecHistoryGroup&) = delete;

    // Ends the group now (the destructor does it otherwise).
    void Close();

private:
    zr::model::CSecHTYStack* m_history;
    const zr::model::CSecHTYObject* m_lastBefore = nullptr;
};

} // namespace zr::section
