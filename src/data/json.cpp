#include "data/json.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A recursive-descent reader of one JSON text (RFC 8259, strict) that builds
// the Json value directly. nlohmann's own parser goes through a lexer that
// copies every byte twice and an ordered map whose key lookups are linear,
// which made a reply with many keys in one object quadratic; this one keeps
// the same results (number kinds, key order, the rule for repeated keys) and
// stays linear in the size of the text.
//
// Nesting is bounded, because copying, printing and comparing a Json recurse
// once per level and a reply of a few hundred kilobytes of "[" would overflow
// the stack long after it was parsed. Members and items are gathered in
// scratch stacks shared by every open object and list and moved into a
// container of their exact size when it closes: growing the containers in
// place copies every key (ordered_json's keys are const) on each growth.
class Reader {
public:
    Reader(const char *begin, const char *end, std::size_t maxDepth)
        : m_p(reinterpret_cast<const unsigned char *>(begin))
        , m_end(reinterpret_cast<const unsigned char *>(end))
        , m_maxDepth(maxDepth)
    {
    }

    bool document(Json &out)
    {
        if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;
        skipBlanks();
        if (!value(out))
            return false;
        skipBlanks();
        return m_p == m_end;
    }

private:
    // Objects of up to this many members find a repeated key by comparing
    // with each earlier key; larger ones keep a hash index of their keys.
    static constexpr std::size_t linearKeyLimit = 16;

    void skipBlanks()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(const char *word, std::size_t length)
    {
        if (std::size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    bool value(Json &out)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(out);
        case '[':
            return array(out);
        case '"': {
            out = Json(Json::value_t::string);
            return string(out.get_ref<std::string &>());
        }
        case 't':
            out = true;
            return literal("true", 4);
        case 'f':
            out = false;
            return literal("false", 5);
        case 'n':
            out = nullptr;
            return literal("null", 4);
        default:
            return number(out);
        }
    }

    bool open()
    {
        if (m_depth >= m_maxDepth)
            return false;
        ++m_depth;
        ++m_p;
        skipBlanks();
        return true;
    }

    bool object(Json &out)
    {
        if (!open())
            return false;
        const std::size_t base = m_members.size();
        KeyIndex index;
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
        } else {
            for (;;) {
                if (m_p == m_end || *m_p != '"')
                    return false;
                m_members.emplace_back();
                if (!string(m_members.back().first))
                    return false;
                const std::size_t slot = placeKey(base, index);
                skipBlanks();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                skipBlanks();
                Json member;
                if (!value(member))
                    return false;
                m_members[slot].second = std::move(member);
                skipBlanks();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    skipBlanks();
                    continue;
                }
                if (*m_p != '}')
                    return false;
                ++m_p;
                break;
            }
        }
        --m_depth;
        out = Json(Json::value_t::object);
        auto &members = out.get_ref<Json::object_t &>();
        members.reserve(m_members.size() - base);
        for (std::size_t i = base; i < m_members.size(); ++i)
            members.emplace_back(std::move(m_members[i].first), std::move(m_members[i].second));
        m_members.resize(base);
        return true;
    }

    bool array(Json &out)
    {
        if (!open())
            return false;
        const std::size_t base = m_items.size();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
        } else {
            for (;;) {
                Json item;
                if (!value(item))
                    return false;
                m_items.push_back(std::move(item));
                skipBlanks();
                if (m_p == m_end)
                    return false;
                if (*m_p == ',') {
                    ++m_p;
                    skipBlanks();
                    continue;
                }
                if (*m_p != ']')
                    return false;
                ++m_p;
                break;
            }
        }
        --m_depth;
        out = Json(Json::value_t::array);
        auto &items = out.get_ref<Json::array_t &>();
        items.reserve(m_items.size() - base);
        for (std::size_t i = base; i < m_items.size(); ++i)
            items.push_back(std::move(m_items[i]));
        m_items.resize(base);
        return true;
    }

    // Open-addressing set of member positions (offset from the object's
    // first member, plus one; zero marks a free slot), each with its key's
    // hash: a probe compares hashes before keys, and a growing table is
    // refilled without hashing every key again.
    struct KeySlot {
        std::uint32_t position = 0;
        std::uint32_t hash = 0;
    };
    struct KeyIndex {
        std::vector<KeySlot> table;
        std::size_t used = 0;
    };

    static std::uint32_t hashOf(const std::string &key)
    {
        const std::size_t h = std::hash<std::string_view>()(key);
        return std::uint32_t(h ^ (h >> 32));
    }

    static void insertIndexed(KeyIndex &index, KeySlot slot)
    {
        const std::size_t mask = index.table.size() - 1;
        std::size_t at = slot.hash & mask;
        while (index.table[at].position != 0)
            at = (at + 1) & mask;
        index.table[at] = slot;
        ++index.used;
    }

    // A table for `count` keys: the ones it held, and those of the first
    // `count` members when it held none.
    void rebuildIndex(std::size_t base, KeyIndex &index, std::size_t count)
    {
        std::size_t size = 64;
        while (size < count * 4)
            size *= 2;
        std::vector<KeySlot> old(size, KeySlot {});
        old.swap(index.table);
        index.used = 0;
        if (old.empty()) {
            for (std::size_t i = 0; i < count; ++i)
                insertIndexed(index, KeySlot { std::uint32_t(i + 1), hashOf(m_members[base + i].first) });
            return;
        }
        for (const KeySlot &slot : old) {
            if (slot.position != 0)
                insertIndexed(index, slot);
        }
    }

    // The position of the key just read (the last scratch member): its own,
    // or, when the object already has it, the earlier one's, so that a
    // repeated key keeps its first place and takes the last value, as
    // nlohmann's own parser does.
    std::size_t placeKey(std::size_t base, KeyIndex &index)
    {
        const std::size_t last = m_members.size() - 1;
        const std::string &key = m_members[last].first;
        const std::size_t count = last - base;
        if (index.table.empty()) {
            for (std::size_t i = base; i < last; ++i) {
                if (m_members[i].first == key) {
                    m_members.pop_back();
                    return i;
                }
            }
            if (count + 1 > linearKeyLimit)
                rebuildIndex(base, index, count + 1);
            return last;
        }
        const std::uint32_t hash = hashOf(key);
        const std::size_t mask = index.table.size() - 1;
        for (std::size_t at = hash & mask; index.table[at].position != 0; at = (at + 1) & mask) {
            if (index.table[at].hash != hash)
                continue;
            const std::size_t earlier = base + index.table[at].position - 1;
            if (m_members[earlier].first == key) {
                m_members.pop_back();
                return earlier;
            }
        }
        if ((index.used + 1) * 2 > index.table.size())
            rebuildIndex(base, index, count + 1);
        insertIndexed(index, KeySlot { std::uint32_t(count + 1), hash });
        return last;
    }

    static int hexDigit(unsigned char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1 when they are not.
    long codeUnit()
    {
        if (m_end - m_p < 4)
            return -1;
        long unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_p[i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        m_p += 4;
        return unit;
    }

    static void appendUtf8(std::string &out, unsigned long cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // The length of the well-formed UTF-8 sequence at m_p whose first byte is
    // at least 0x80 (no overlong forms, no surrogates, nothing past
    // U+10FFFF); 0 when it is not one.
    std::size_t utf8Sequence() const
    {
        const unsigned char lead = *m_p;
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return 0;
        }
        if (std::size_t(m_end - m_p) < length || m_p[1] < low || m_p[1] > high)
            return 0;
        for (std::size_t i = 2; i < length; ++i) {
            if (m_p[i] < 0x80 || m_p[i] > 0xBF)
                return 0;
        }
        return length;
    }

    // A string from its opening quote on; the text without escapes, as UTF-8.
    bool string(std::string &out)
    {
        ++m_p;
        const unsigned char *run = m_p;
        for (;;) {
            // Plain bytes are taken in runs; only escapes need the byte-wise path.
            while (m_p != m_end && *m_p >= 0x20 && *m_p != '"' && *m_p != '\\') {
                if (*m_p < 0x80) {
                    ++m_p;
                } else {
                    const std::size_t length = utf8Sequence();
                    if (length == 0)
                        return false;
                    m_p += length;
                }
            }
            if (m_p == m_end || *m_p < 0x20)
                return false;
            out.append(reinterpret_cast<const char *>(run), std::size_t(m_p - run));
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            if (!escape(out))
                return false;
            run = m_p;
        }
    }

    // An escape from its backslash on, appended to out.
    bool escape(std::string &out)
    {
        ++m_p;
        if (m_p == m_end)
            return false;
        const unsigned char c = *m_p++;
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += char(c);
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        const long unit = codeUnit();
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        if (unit < 0xD800 || unit > 0xDBFF) {
            appendUtf8(out, static_cast<unsigned long>(unit));
            return true;
        }
        // A high surrogate must be followed by the escape of a low one.
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
            return false;
        m_p += 2;
        const long lowUnit = codeUnit();
        if (lowUnit < 0xDC00 || lowUnit > 0xDFFF)
            return false;
        appendUtf8(out,
            0x10000 + ((static_cast<unsigned long>(unit) - 0xD800) << 10)
                + (static_cast<unsigned long>(lowUnit) - 0xDC00));
        return true;
    }

    bool digits()
    {
        const unsigned char *start = m_p;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9')
            ++m_p;
        return m_p != start;
    }

    // As nlohmann's parser: an integer without fraction or exponent is a
    // signed (when negative, "-0" included) or unsigned integer while it fits
    // 64 bits and a double beyond; a number whose double is infinite fails.
    bool number(Json &out)
    {
        const unsigned char *start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end)
            return false;
        if (*m_p == '0')
            ++m_p;
        else if (!digits())
            return false;
        bool integral = true;
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (!digits())
                return false;
            integral = false;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (!digits())
                return false;
            integral = false;
        }
        const char *first = reinterpret_cast<const char *>(start);
        const char *last = reinterpret_cast<const char *>(m_p);
        if (integral) {
            if (negative) {
                std::int64_t n = 0;
                if (std::from_chars(first, last, n).ec == std::errc()) {
                    out = Json::number_integer_t(n);
                    return true;
                }
            } else {
                std::uint64_t n = 0;
                if (std::from_chars(first, last, n).ec == std::errc()) {
                    out = Json::number_unsigned_t(n);
                    return true;
                }
            }
        }
        double d = 0;
        const auto [end, ec] = std::from_chars(first, last, d);
        if (ec == std::errc::result_out_of_range) {
            // Out of range is an overflow or an underflow; only an overflow
            // fails (to zero or a subnormal is what strtod gives too).
            d = cLocaleStrtod(first, last);
        } else if (ec != std::errc() || end != last) {
            return false;
        }
        if (!std::isfinite(d))
            return false;
        out = d;
        return true;
    }

    static double cLocaleStrtod(const char *first, const char *last)
    {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        const std::string text(first, last);
        return strtod_l(text.c_str(), nullptr, cLocale);
    }

    const unsigned char *m_p;
    const unsigned char *m_end;
    std::size_t m_maxDepth;
    std::size_t m_depth = 0;
    std::vector<std::pair<std::string, Json>> m_members;
    std::vector<Json> m_items;
};

} // namespace

std::optional<Json> parseJson(const QByteArray &bytes)
{
    Reader reader(bytes.constData(), bytes.constData() + bytes.size(), maxJsonDepth);
    Json value;
    if (!reader.document(value))
        return std::nullopt;
    return value;
}

QByteArray dumpJson(const Json &value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonToText(const Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return QString::fromUtf8(dumpJson(value));
}

QString jsonTypeName(const Json &value)
{
    return QString::fromLatin1(value.type_name());
}
