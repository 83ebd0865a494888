#pragma once
// Archive bytes of item groups and pages, and a writer of hand-made records:
// the base group record followed by whatever the test writes after it.
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zr::items::test {

// The stored bytes of a group or a page.
template <class T>
QByteArray StoreBytes(T& object)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    object.Serialize(ar);
    return bytes;
}
inline QByteArray StoreGroup(zr::model::CBaseGroup& group) { return StoreBytes(group); }
inline QByteArray StorePage(zr::model::ZrBasemap& page) { return StoreBytes(page); }

inline void LoadGroup(zr::model::CBaseGroup& group, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    group.Serialize(ar);
}

// The base record of a new group of class T, then `rest`: the small writer
// of older and foreign records.
template <class T = zr::model::CBaseGroup>
QByteArray HandMadeRecord(const std::function<void(CArchive&)>& rest)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    T base;
    base.zr::model::CBaseGroup::Serialize(ar);
    rest(ar);
    return bytes;
}

// The item's own part of its record: what follows the base part.
inline QByteArray StoreOwnPart(zr::model::CBaseGroup& group)
{
    QByteArray base;
    QBuffer buffer(&base);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    group.zr::model::CBaseGroup::Serialize(ar);
    return StoreGroup(group).mid(base.size());
}

// A record as an older (or foreign) writer makes it: a fresh base part, the
// tag, then whatever `fields` writes.
inline QByteArray TaggedRecord(const QString& tag, const std::function<void(CArchive&)>& fields)
{
    return HandMadeRecord([&](CArchive& ar) {
        ar << tag;
        fields(ar);
    });
}

// Loads a group or a page; the exception, if any, is returned.
template <class T>
std::optional<CArchiveException> TryLoad(T& object, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        object.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e;
    }
    return std::nullopt;
}
inline std::optional<CArchiveException> LoadPageInto(zr::model::ZrBasemap& page, QByteArray bytes)
{
    return TryLoad(page, std::move(bytes));
}

// A page whose stored `bytes` have the record tag `tag` turned into the
// newer `newer` does not load, and an open page that tries stays byte for
// byte as it was.
template <class Item>
void ExpectNewerRecordLeavesAnOpenPage(const QByteArray& bytes, const char* tag, const char* newer)
{
    QByteArray changed = bytes;
    changed.replace(QByteArray(tag), QByteArray(newer));
    ASSERT_NE(changed, bytes) << tag;
    zr::model::ZrBasemap page;
    page.AddGroupToView(QStringLiteral("Kept"), std::make_unique<Item>(), true);
    const QByteArray before = StorePage(page);
    const auto error = LoadPageInto(page, changed);
    ASSERT_TRUE(error.has_value()) << newer;
    EXPECT_EQ(error->m_cause, CArchiveException::badSchema) << newer;
    EXPECT_EQ(StorePage(page), before) << newer;
}

// The texts of a group's annotations from `from` on, in order.
inline QStringList AnnotationTexts(const zr::model::CBaseGroup& group, int from = 0)
{
    QStringList texts;
    for (int i = from; i < group.GetAnnoteCount(); ++i)
        texts << group.GetAnnote(i)->GetText();
    return texts;
}

// Registers the item classes; waits for the deleted features at the end.
class ItemTest : public ::testing::Test {
protected:
    void SetUp() override { zr::items::RegisterMapItemGroupTypes(); }
    void TearDown() override { zr::model::CBaseGroup::WaitForClearing(); }
};

} // namespace zr::items::test
