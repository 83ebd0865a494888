#pragma once
// The settings store of one database: remembered tool inputs and other small
// texts, kept in an XML file beside the database (its path with ".xml").
//
// Callers address a value by a root element per tool family ("ColumnTools"),
// an element per tool ("ColumnTools:InterpolateDummies") and a key per
// parameter ("InterpolateDummies:Method"). Such names contain ':' or start
// with a digit ("3DTools"), which XML element names cannot, so every name is
// kept as an attribute value:
//
//   <Settings>
//     <Root name="ColumnTools">
//       <Element name="ColumnTools:InterpolateDummies">
//         <Item key="InterpolateDummies:Method">1</Item>
//       </Element>
//     </Root>
//   </Settings>
//
// Values are text of any content (quotes, '<', '&', line breaks, Chinese):
// they round-trip exactly. A file that cannot be parsed, or whose elements
// nest deeper than 256 levels, opens as an empty
// store; the damaged file is kept as "<path>.bad" when the store is first
// saved over it. Saving writes a temporary file and renames it into place.
#include <QString>
#include <memory>

namespace pugi {
struct xml_node_struct;
class xml_document;
} // namespace pugi

// Opaque handle of an element of a store. A handle is tied to the state of
// the store it came from: it stamps the document it points into, and the store
// refuses a handle whose stamp is not its current one. Reopening or clearing a
// store, or destroying it, makes its handles stale; a stale handle, a handle
// of another store and a default (null) handle read as "" and write nothing.
class CXMLElement {
public:
    CXMLElement() = default;
    // True for a default handle and for an element that was not found or made.
    // A handle that is not null may still be stale: see CXMLSetting::IsCurrent.
    bool IsNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const CXMLElement& other) const
    {
        return m_node == other.m_node && m_stamp == other.m_stamp;
    }

private:
    friend class CXMLSetting;
    CXMLElement(pugi::xml_node_struct* node, unsigned long long stamp) : m_node(node), m_stamp(stamp) {}
    pugi::xml_node_struct* m_node = nullptr;
    // The document the node belongs to; unique over the whole run of the
    // program, so a stamp is never reused by a later document.
    unsigned long long m_stamp = 0;
};

class CXMLSetting {
public:
    CXMLSetting();
    ~CXMLSetting();
    CXMLSetting(const CXMLSetting&) = delete;
    CXMLSetting& operator=(const CXMLSetting&) = delete;

    // Attaches the store to a file and reads it. A missing file gives an empty
    // store (created on Save); a damaged one too (see above). False when the
    // file exists but could not be read or parsed.
    bool OpenXml(const QString& path);
    QString GetPath() const { return m_path; }
    // Points the store at another file without reading it: what the store holds
    // is written there by the next Save.
    void SetPath(const QString& path) { m_path = path; }
    // True when the attached file existed but was not a readable settings file.
    bool IsDamaged() const { return m_damaged; }
    // Why the last OpenXml failed, for the user; "" after a good one.
    QString GetLastError() const { return m_error; }

    // The family's root element, created when absent.
    CXMLElement GetRootElement(const QString& name);
    // The named child of `parent`, created when absent.
    CXMLElement GetElement(CXMLElement parent, const QString& name);
    // The text stored under `key` in `element`; "" when absent.
    QString ReadElement(CXMLElement element, const QString& key) const;
    // Creates or replaces the text stored under `key`.
    void WriteElement(CXMLElement element, const QString& key, const QString& value);
    // Writes the store to its file. False when no file is attached or it
    // cannot be written (the old file then stays as it was).
    bool Save();

    // Drops every element (the file changes on the next Save). Handles
    // obtained before become stale.
    void Clear();

    // True when the handle points into this store's present document.
    bool IsCurrent(const CXMLElement& element) const;

private:
    void reset();
    void setError(const QString& english, const QString& chinese);
    // The node of a current handle; null for a null or stale one.
    pugi::xml_node_struct* nodeOf(const CXMLElement& element) const;

    std::unique_ptr<pugi::xml_document> m_doc;
    // Stamp of the present document: renewed whenever the document is
    // emptied or reloaded, which frees every node a handle could point to.
    unsigned long long m_stamp = 0;
    QString m_path;
    bool m_damaged = false;
    QString m_error;
};
