#include "libs/linedb/CXMLSetting.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <pugixml.hpp>

#include <atomic>
#include <QByteArrayView>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace zr_xmlsetting {

const char* const kDocRoot = "Settings";
const char* const kRootTag = "Root";
const char* const kElementTag = "Element";
const char* const kItemTag = "Item";
const char* const kNameAttr = "name";
const char* const kKeyAttr = "key";

// Values must come back exactly: no line-end folding, and a value made only of
// blanks is kept.
// Deepest nesting of elements a settings file may have.
constexpr int kMaxDepth = 256;

constexpr unsigned kParseFlags = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// The child of `parent` with tag `tag` whose attribute `attr` equals `value`;
// created when `create` is set and there is none.
pugi::xml_node FindChild(pugi::xml_node parent, const char* tag, const char* attr, const QByteArray& value,
                         bool create)
{
    if (!parent)
        return {};
    for (pugi::xml_node n = parent.child(tag); n; n = n.next_sibling(tag))
        if (value == n.attribute(attr).value())
            return n;
    if (!create)
        return {};
    pugi::xml_node n = parent.append_child(tag);
    n.append_attribute(attr).set_value(value.constData());
    return n;
}

// True when the elements of `bytes` nest deeper than `limit`, as far as a
// scan of the tags tells (comments, CDATA, declarations and quoted attribute
// values skipped). It stops a deep file before it is parsed into nodes; the
// parsed document is checked exactly as well.
bool TagsNestDeeperThan(const QByteArray& bytes, int limit)
{
    const qsizetype n = bytes.size();
    const char* b = bytes.constData();
    auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype at = bytes.indexOf(end, from);
        return at < 0 ? n : at + qsizetype(std::strlen(end));
    };
    int depth = 0;
    qsizetype i = 0;
    while ((i = bytes.indexOf('<', i)) >= 0) {
        if (QByteArrayView(b + i, n - i).startsWith("<!--")) {
            i = skipTo(i + 4, "-->");
        } else if (QByteArrayView(b + i, n - i).startsWith("<![CDATA[")) {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && b[i + 1] == '?') {
            i = skipTo(i + 2, "?>");
        } else if (i + 1 < n && b[i + 1] == '!') {
            i = skipTo(i + 2, ">");
        } else if (i + 1 < n && b[i + 1] == '/') {
            --depth;
            i = skipTo(i + 2, ">");
        } else {
            qsizetype j = i + 1;
            char quote = 0;
            for (; j < n; ++j) {
                const char c = b[j];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= n)
                break;
            if (b[j - 1] != '/' && ++depth > limit)
                return true;
            i = j + 1;
        }
    }
    return false;
}

// True when the elements of `doc` nest deeper than `limit` (walked without recursion).
bool NodesNestDeeperThan(const pugi::xml_document& doc, int limit)
{
    pugi::xml_node node = doc.first_child();
    int depth = 1;
    while (node) {
        if (depth > limit && node.type() == pugi::node_element)
            return true;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc)
                return false;
        }
        if (node)
            node = node.next_sibling();
    }
    return false;
}

// Stamps of documents; 0 is never given out, so a default handle matches none.
unsigned long long NewStamp()
{
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

} // namespace zr_xmlsetting


CXMLSetting::CXMLSetting() : m_doc(std::make_unique<pugi::xml_document>()), m_stamp(zr_xmlsetting::NewStamp()) {}

CXMLSetting::~CXMLSetting() = default;

void CXMLSetting::reset()
{
    m_doc->reset();
    m_stamp = zr_xmlsetting::NewStamp();
    m_damaged = false;
    m_error.clear();
}

void CXMLSetting::setError(const QString& english, const QString& chinese)
{
    m_error = zr::IsEnglish() ? english : chinese;
}

bool CXMLSetting::IsCurrent(const CXMLElement& element) const
{
    return element.m_node != nullptr && element.m_stamp == m_stamp;
}

pugi::xml_node_struct* CXMLSetting::nodeOf(const CXMLElement& element) const
{
    return IsCurrent(element) ? element.m_node : nullptr;
}

bool CXMLSetting::OpenXml(const QString& path)
{
    using namespace zr_xmlsetting;
    reset();
    m_path = path;
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        m_damaged = true;
        setError(QStringLiteral("The settings file %1 cannot be opened.").arg(path),
                 QStringLiteral("无法打开设置文件%1。").arg(path));
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (!zr::IsUtf8(bytes)) {
        // Written by the Windows program in its local code page: re-encode,
        // and let the declaration say what the bytes now are.
        bytes = zr::GbkToUnicode(bytes).toUtf8();
        static const QRegularExpression decl(QStringLiteral("encoding\\s*=\\s*[\"'][^\"']*[\"']"));
        const qsizetype end = bytes.indexOf("?>");
        if (bytes.startsWith("<?xml") && end > 0) {
            QString head = QString::fromUtf8(bytes.left(end));
            head.replace(decl, QStringLiteral("encoding=\"UTF-8\""));
            bytes = head.toUtf8() + bytes.mid(end);
        }
    }
    // Settings nest four levels; a file nested far deeper is not ours, and
    // handling its nodes one level inside another would exhaust the stack.
    const bool tooDeep = TagsNestDeeperThan(bytes, kMaxDepth);
    pugi::xml_parse_result result;
    if (!tooDeep)
        result = m_doc->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kParseFlags,
                                    pugi::encoding_utf8);
    if (tooDeep || NodesNestDeeperThan(*m_doc, kMaxDepth)) {
        m_doc->reset();
        m_damaged = true;
        setError(QStringLiteral("The settings file %1 nests its items deeper than %2 levels and was not read; it is "
                                "kept as %1.bad when the settings are next saved.")
                     .arg(path)
                     .arg(kMaxDepth),
                 QStringLiteral("设置文件%1的嵌套层数超过%2层，未读取；下次保存设置时原文件保留为%1.bad。")
                     .arg(path)
                     .arg(kMaxDepth));
        return false;
    }
    const pugi::xml_node top = m_doc->document_element();
    const bool empty = bytes.trimmed().isEmpty();
    if (empty || (result && top && std::string(top.name()) == kDocRoot)) {
        if (empty)
            m_doc->reset(); // nothing was handed out since reset(): the stamp stays
        return true;
    }
    // Not a settings file of ours: start empty and keep the file aside when
    // the store is first saved.
    m_doc->reset();
    m_damaged = true;
    setError(QStringLiteral("The settings file %1 cannot be read and was ignored; it is kept as %1.bad when the "
                            "settings are next saved.")
                 .arg(path),
             QStringLiteral("无法读取设置文件%1，已忽略；下次保存设置时原文件保留为%1.bad。").arg(path));
    return false;
}

CXMLElement CXMLSetting::GetRootElement(const QString& name)
{
    using namespace zr_xmlsetting;
    pugi::xml_node top = m_doc->child(kDocRoot);
    if (!top)
        top = m_doc->append_child(kDocRoot);
    return CXMLElement(FindChild(top, kRootTag, kNameAttr, name.toUtf8(), true).internal_object(), m_stamp);
}

CXMLElement CXMLSetting::GetElement(CXMLElement parent, const QString& name)
{
    using namespace zr_xmlsetting;
    pugi::xml_node_struct* node = nodeOf(parent);
    if (!node)
        return {};
    return CXMLElement(FindChild(pugi::xml_node(node), kElementTag, kNameAttr, name.toUtf8(), true).internal_object(),
                       m_stamp);
}

QString CXMLSetting::ReadElement(CXMLElement element, const QString& key) const
{
    using namespace zr_xmlsetting;
    pugi::xml_node_struct* node = nodeOf(element);
    if (!node)
        return QString();
    const pugi::xml_node item = FindChild(pugi::xml_node(node), kItemTag, kKeyAttr, key.toUtf8(), false);
    if (!item)
        return QString();
    return QString::fromUtf8(item.child_value());
}

void CXMLSetting::WriteElement(CXMLElement element, const QString& key, const QString& value)
{
    using namespace zr_xmlsetting;
    pugi::xml_node_struct* node = nodeOf(element);
    if (!node)
        return;
    pugi::xml_node item = FindChild(pugi::xml_node(node), kItemTag, kKeyAttr, key.toUtf8(), true);
    // Replace whatever the item held by one text node.
    while (pugi::xml_node c = item.first_child())
        item.remove_child(c);
    if (!value.isEmpty())
        item.append_child(pugi::node_pcdata).set_value(value.toUtf8().constData());
}

namespace {

// A file system path of a file name as Qt holds it.
std::filesystem::path XmlFsPath(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

} // namespace

bool CXMLSetting::Save()
{
    using namespace zr_xmlsetting;
    if (m_path.isEmpty())
        return false;
    if (!m_doc->child(kDocRoot))
        m_doc->append_child(kDocRoot);
    StringWriter writer;
    m_doc->save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);

    // Written beside the file and renamed over it: a reader never sees half
    // a file, and a write that fails leaves the old one. Not forced to the
    // disk first: the file holds remembered inputs, which a power cut may
    // take back to the previous ones, and a sync would cost every tool run
    // tens of milliseconds.
    const QFileInfo target(m_path);
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    if (out.write(writer.out.data(), static_cast<qint64>(writer.out.size())) != static_cast<qint64>(writer.out.size()) ||
        !out.flush())
        return false;
    out.setPermissions(target.exists() ? target.permissions()
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther);
    if (m_damaged && target.exists()) {
        const QString bad = m_path + QStringLiteral(".bad");
        QFile::remove(bad);
        if (!QFile::rename(m_path, bad))
            return false;
    }
    out.close();
    std::error_code error;
    std::filesystem::rename(XmlFsPath(out.fileName()), XmlFsPath(m_path), error);
    if (error)
        return false;
    out.setAutoRemove(false);
    m_damaged = false;
    return true;
}

void CXMLSetting::Clear()
{
    m_doc->reset();
    m_stamp = zr_xmlsetting::NewStamp();
}
