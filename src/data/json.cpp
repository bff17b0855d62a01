#include "data/json.h"

#include <vector>

namespace {

// nlohmann's own DOM builder with a bound on nesting: copying, printing and
// comparing a Json recurse once per level, so a reply of a few hundred
// kilobytes of "[" would overflow the stack long after it was parsed.
// Strings and keys are moved out of the lexer instead of copied.
class BoundedDomBuilder
{
public:
    BoundedDomBuilder(Json &root, std::size_t maxDepth) : m_root(root), m_maxDepth(maxDepth) { }

    bool null() { return place(nullptr); }
    bool boolean(bool value) { return place(value); }
    bool number_integer(Json::number_integer_t value) { return place(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
    bool number_float(Json::number_float_t value, const std::string &) { return place(value); }
    bool string(std::string &value) { return place(std::move(value)); }
    bool binary(Json::binary_t &value) { return place(std::move(value)); }

    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &key)
    {
        auto &object = m_stack.back()->get_ref<Json::object_t &>();
        // A repeated key keeps its first place and takes the last value, as
        // nlohmann's own parser does.
        for (auto &entry : object) {
            if (entry.first == key) {
                m_element = &entry.second;
                return true;
            }
        }
        object.emplace_back(std::move(key), Json());
        m_element = &object.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    template<typename V>
    Json *put(V &&value)
    {
        if (m_stack.empty()) {
            m_root = Json(std::forward<V>(value));
            return &m_root;
        }
        Json *top = m_stack.back();
        if (top->is_array()) {
            auto &array = top->get_ref<Json::array_t &>();
            array.emplace_back(std::forward<V>(value));
            return &array.back();
        }
        *m_element = Json(std::forward<V>(value));
        return m_element;
    }

    template<typename V>
    bool place(V &&value)
    {
        put(std::forward<V>(value));
        return true;
    }

    bool open(Json::value_t type)
    {
        if (m_stack.size() >= m_maxDepth)
            return false;
        m_stack.push_back(put(type));
        return true;
    }

    bool close()
    {
        m_stack.pop_back();
        return true;
    }

    Json &m_root;
    std::size_t m_maxDepth;
    std::vector<Json *> m_stack;
    Json *m_element = nullptr;
};

} // namespace

std::optional<Json> parseJson(const QByteArray &bytes)
{
    Json value;
    BoundedDomBuilder builder(value, maxJsonDepth);
    const bool ok = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder, Json::input_format_t::json,
                                    /*strict=*/true, /*ignore_comments=*/false);
    if (!ok)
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
