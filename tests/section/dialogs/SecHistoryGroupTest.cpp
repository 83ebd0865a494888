// Gathering the records a dialog's OK pushes into one undo step, whatever
// the history held before (nothing, applied records, a redo tail).
#include "section/dialogs/SecCompoundRecord.h"

#include "map/model/CSecHTYStack.h"
#include "map/model/ZrSecBasemap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Writes its tag into a shared log on each step.
class TagRecord final : public zr::model::CSecHTYObject {
public:
    TagRecord(std::string tag, std::vector<std::string>& log) : CSecHTYObject(200), m_tag(std::move(tag)), m_log(log) {}
    void Undo(zr::model::ZrSecBasemap*) override { m_log.push_back("-" + m_tag); }
    void Redo(zr::model::ZrSecBasemap*) override { m_log.push_back("+" + m_tag); }

private:
    std::string m_tag;
    std::vector<std::string>& m_log;
};

TEST(SecHistoryGroup, RecordsPushedMeanwhileBecomeOneStep)
{
    struct Case {
        const char* name;
        int before;     // records pushed before the group
        int undone;     // of those, undone (a redo tail)
        int pushed;     // inside the group
        int count;      // records after
        int position;
    } cases[] = {
        {"empty history, three pushed", 0, 0, 3, 1, 1},
        {"two applied, two pushed", 2, 0, 2, 3, 3},
        {"redo tail dropped, two pushed", 3, 2, 2, 2, 2},
        {"one pushed stays as it is", 2, 0, 1, 3, 3},
        {"nothing pushed keeps the redo tail", 3, 1, 0, 3, 2},
        {"nothing pushed on a fresh history", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zr::model::ZrSecBasemap page;
        zr::model::CSecHTYStack& history = *page.GetHistory();
        std::vector<std::string> log;
        for (int i = 0; i < c.before; ++i)
            history.Push(std::make_unique<TagRecord>("old" + std::to_string(i), log));
        for (int i = 0; i < c.undone; ++i)
            history.Undo();
        {
            zr::section::SecHistoryGroup group(&history);
            for (int i = 0; i < c.pushed; ++i)
                history.Push(std::make_unique<TagRecord>("new" + std::to_string(i), log));
        }
        EXPECT_EQ(history.GetCount(), c.count);
        EXPECT_EQ(history.GetPosition(), c.position);
        if (c.pushed < 2)
            continue;
        // One Undo takes every new record back, newest first; Redo in order.
        log.clear();
        history.Undo();
        std::vector<std::string> undone;
        for (int i = c.pushed - 1; i >= 0; --i)
            undone.push_back("-new" + std::to_string(i));
        EXPECT_EQ(log, undone);
        log.clear();
        history.Redo();
        ASSERT_EQ(log.size(), static_cast<size_t>(c.pushed));
        EXPECT_EQ(log.front(), "+new0");
    }
}

} // namespace
