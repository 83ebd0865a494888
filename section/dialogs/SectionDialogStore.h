#pragma once
// The remembered inputs of a section creation dialog in its database's
// settings: one element below the dialog's root element, every key under
// the dialog's prefix. A field whose stored value is empty keeps what it
// shows, so that a first run starts from the dialog's defaults.
#include "libs/linedb/CXMLSetting.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zr::section {

class SectionDialogStore {
public:
    // Without a database or its settings nothing is read or written
    // (IsOpen() is false).
    SectionDialogStore(ZrDataBase* db, const char* root, const char* dialog, const char* prefix);

    bool IsOpen() const { return m_store != nullptr; }
    // The settings, element and key prefix, for the readers and writers of
    // shared parts (the point settings). Only while open.
    CXMLSetting& Setting() const { return *m_store; }
    const CXMLElement& Element() const { return m_element; }
    const QString& Prefix() const { return m_prefix; }

    QString Read(const char* key) const;
    // A stored text, entry position or tick (non-zero) put into the field.
    void ReadText(const char* key, QLineEdit* edit) const;
    void ReadPosition(const char* key, QComboBox* list) const;
    void ReadCheck(const char* key, QCheckBox* box) const;
    // A stored 0x00BBGGRR colour (or the no-colour value) put into `color`;
    // any other text leaves it as it is.
    void ReadColor(const char* key, std::uint32_t& color) const;

    // The axis fields the section dialogs share ("XLog", "YLog", "XLogBase",
    // "YLogBase", "XAxisSet", "YAxisType").
    struct AxisFields {
        QCheckBox* xLog;
        QCheckBox* yLog;
        QLineEdit* xLogBase;
        QLineEdit* yLogBase;
        QComboBox* xAxisSet;
        QComboBox* yAxisType;
    };
    void ReadAxes(const AxisFields& fields) const;
    void WriteAxes(const AxisFields& fields) const;

    // One remembered field and where its value lives: a text field, a list's
    // entry position, a tick (stored as 1 or 0) or a 0x00BBGGRR colour.
    struct Field {
        const char* key;
        std::variant<QLineEdit*, QComboBox*, QCheckBox*, std::uint32_t*> value;
    };
    // Each field read as ReadText, ReadPosition, ReadCheck and ReadColor do.
    void ReadFields(const std::vector<Field>& fields) const;
    // Each field written, in their order.
    void WriteFields(const std::vector<Field>& fields) const;

    void Write(const char* key, const QString& value) const;
    void WriteNumber(const char* key, int value) const;
    // Writes the settings file.
    void Save() const;

private:
    CXMLSetting* m_store = nullptr;
    CXMLElement m_element;
    QString m_prefix;
};

} // namespace zr::section
