#include "database/formats/ZrFormatKeys.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

namespace zr {

namespace {

const QString kRoot = QStringLiteral("ChannelHead");
const QString kElement = QStringLiteral("ChannelHead:FormatNames");

// Record of one column: "<position>|<format name>", keyed by the column name.
QString Key(const QString& column)
{
    return QStringLiteral("Format:") + column;
}

struct Watched {
    QPointer<QObject> owner;
    ZrDataBase* db = nullptr;
};

std::vector<Watched>& Registry()
{
    static std::vector<Watched> list;
    return list;
}

void Prune()
{
    auto& list = Registry();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Watched& w) { return w.owner.isNull(); }),
               list.end());
}

// Writes the records of the columns not flagged in `skip` (all when null).
void Record(ZrDataBase& db, const std::vector<char>* skip)
{
    CXMLSetting* store = db.GetXmlDBSetting();
    if (!store)
        return;
    CXMLElement el = store->GetElement(store->GetRootElement(kRoot), kElement);
    bool changed = false;
    const int count = db.GetChannelCount();
    for (int i = 0; i < count; ++i) {
        if (skip && static_cast<size_t>(i) < skip->size() && (*skip)[static_cast<size_t>(i)])
            continue;
        ChannelHead head;
        if (!db.GetChannelHead(i, head))
            continue;
        QString value;
        if (!ZrDataFormat::IsBuiltIn(head.format)) {
            const std::optional<DataFormat> f = ProcessTools::m_zrDataFormat.GetDataFormat(head.format);
            if (f)
                value = QString::number(head.format) + QLatin1Char('|') + f->name;
        }
        // An empty record clears what an earlier column of that name left.
        if (store->ReadElement(el, Key(head.name)) != value) {
            store->WriteElement(el, Key(head.name), value);
            changed = true;
        }
    }
    if (changed)
        store->Save();
}

} // namespace

void RememberFormatNames(ZrDataBase& db)
{
    Record(db, nullptr);
}

int ApplyFormatNames(ZrDataBase& db, std::vector<char>* changedColumns)
{
    const int count = db.GetChannelCount();
    if (changedColumns)
        changedColumns->assign(static_cast<size_t>(std::max(count, 0)), 0);
    CXMLSetting* store = db.GetXmlDBSetting();
    if (!store)
        return 0;
    CXMLElement el = store->GetElement(store->GetRootElement(kRoot), kElement);
    int changed = 0;
    for (int i = 0; i < count; ++i) {
        ChannelHead head;
        if (!db.GetChannelHead(i, head))
            continue;
        const QString record = store->ReadElement(el, Key(head.name));
        const int bar = record.indexOf(QLatin1Char('|'));
        if (bar <= 0)
            continue;
        bool ok = false;
        const int stored = record.left(bar).toInt(&ok);
        // The record speaks for this column only while the file still holds
        // the position it was written with; anything else changed it since.
        if (!ok || stored != head.format)
            continue;
        const int now = ProcessTools::m_zrDataFormat.GetDataFormatIndex(record.mid(bar + 1));
        const int target = now >= 0 ? now : 0;
        if (target != head.format) {
            db.SetChannelFormat(i, target);
            ++changed;
            if (changedColumns)
                (*changedColumns)[static_cast<size_t>(i)] = 1;
        }
    }
    return changed;
}

int RemapAfterFormatDelete(ZrDataBase& db, int position)
{
    if (ZrDataFormat::IsBuiltIn(position))
        return 0;
    int changed = 0;
    const int count = db.GetChannelCount();
    for (int i = 0; i < count; ++i) {
        ChannelHead head;
        if (!db.GetChannelHead(i, head))
            continue;
        if (head.format == position) {
            db.SetChannelFormat(i, 0);
            ++changed;
        } else if (head.format > position) {
            db.SetChannelFormat(i, head.format - 1);
            ++changed;
        }
    }
    return changed;
}

void WatchFormats(QObject* owner, ZrDataBase* db)
{
    if (!owner || !db)
        return;
    Prune();
    std::vector<char> moved;
    ApplyFormatNames(*db, &moved);
    // Columns the names moved keep their records (their file still holds the
    // old position); all others are recorded as the file holds them.
    Record(*db, &moved);
    auto& list = Registry();
    for (const Watched& w : list)
        if (w.db == db)
            return;
    list.push_back({owner, db});
    // The owner goes before its database: drop the entry with it.
    QObject::connect(owner, &QObject::destroyed, [db]() {
        auto& l = Registry();
        l.erase(std::remove_if(l.begin(), l.end(), [db](const Watched& w) { return w.db == db; }), l.end());
    });
}

int NotifyFormatDeleted(int position)
{
    Prune();
    std::vector<ZrDataBase*> open;
    for (const Watched& w : Registry())
        if (w.db)
            open.push_back(w.db);
    // Every database window's database, whether or not it registered.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* view = qobject_cast<CDlgGridView*>(widget))
                if (ZrDataBase* db = view->GetDataBase())
                    open.push_back(db);
    }
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    for (ZrDataBase* db : open)
        RemapAfterFormatDelete(*db, position);
    return static_cast<int>(open.size());
}

} // namespace zr
