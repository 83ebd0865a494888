#pragma once
// One line (survey profile) of a database: its identity (type, number,
// version), task number, date, selection flag, fiducial start and master
// sample, and one ZrChannel per database column.
//
// Pointers to a line and to its channels stay valid until the line or the
// column is deleted, or the database is read, restored or resumed again.
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/linedb/ZrRecords.h"

class ZrChannel;
class ZrDataBase;

class ZrLine {
public:
    ~ZrLine();
    ZrLine(const ZrLine&) = delete;
    ZrLine& operator=(const ZrLine&) = delete;

    // The database the line belongs to.
    ZrDataBase* GetDataBase() const { return m_db; }

    // Rows of the line: the largest point count of its channels.
    int GetPointCount() const;
    // Appends a row to every channel (a channel shorter than the line is first
    // filled up with missing values); returns the new row's index, -1 on failure.
    int AddRow();
    // Inserts `count` rows of missing values at `at` in every channel that
    // reaches `at` (at is clamped to [0, point count]).
    void InsertRow(int at, int count);
    // Deletes rows [first, first + count) from every channel (clamped).
    void DeleteRow(int first, int count);

    // The channel of database column `index`; nullptr when there is none.
    ZrChannel* GetChannel(int index);
    int GetChannelCount() const;
    // Column index of a name; exact match first, then ignoring case; -1 if none.
    int GetChannelIndex(const QString& name) const;
    // Channel fiducial start minus the line's fiducial start.
    int GetChannelRelativeStart(int channel) const;

    int GetLineFidStart() const;
    // Column index of the line's master sample, -1 when none.
    int GetLineMasterSample() const;
    // -1 (or an index that is no column) clears it.
    void SetLineMasterSample(int channel);

    // Type letter and number, then "." and the version when it is not 0: "L12", "T5.2".
    QString GetLineFullName() const;
    bool GetLineSelect() const;
    void SetLineSelect(bool select);
    int GetLineFlightNo() const;
    void SetLineFlightNo(int flightNo);
    QString GetLineDate() const;
    void SetLineDate(const QString& date);
    QString GetLineNo() const;
    void SetLineNo(const QString& number);
    QString GetLineStyle() const;
    // A type name or letter ("L", "line") is stored as the type's name; any
    // other text is kept as given.
    void SetLineStyle(const QString& type);
    int GetLineVersion() const;
    void SetLineVersion(int version);

    // Gives channel `channel` of this line a new fiducial start (`base`, the
    // zero-based base number) and increment (at least 1). The samples stay in
    // their slots.
    void ChangeFiducial(int channel, int base, int increment);
    // Copies the samples, fiducial start and increment of channel `source`
    // into channel `target` of this line; the target keeps its name and its
    // data style (values pass through their text when the styles differ).
    void CopyChannelDataAndInfo(int source, int target);

    // The line's identity record.
    LineIndex GetLineIndexRecord() const;

private:
    friend class ZrDataBase;
    friend class ZrChannel;
    ZrLine(ZrDataBase* db, int64_t id);

    // Creates the line's channel objects from storage on first use.
    bool ensureSeries() const;
    void markDirty();
    void recountPoints() const;
    ZrChannel* channelAt(int index) const;

    ZrDataBase* m_db;
    int64_t m_id;
    LineIndex m_info;
    int64_t m_masterId = 0;

    // Point count as stored, used while the channels are not loaded.
    int m_storedPoints = 0;
    mutable bool m_seriesLoaded = false;
    mutable std::vector<std::unique_ptr<ZrChannel>> m_channels;
    mutable int m_pointCount = 0;
    mutable bool m_countStale = false;
    bool m_dirty = false;
};
