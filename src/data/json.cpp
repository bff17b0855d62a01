#include "data/json.h"

#include <utility>
#include <vector>

namespace {

// Builds the Json of a parse with two changes from nlohmann's own builder:
// nesting is bounded, because copying, printing and comparing a Json recurse
// once per level and a reply of a few hundred kilobytes of "[" would
// overflow the stack long after it was parsed; and each object or list is
// gathered in a scratch frame reused across siblings and moved into a vector
// of its exact size when it closes, instead of growing in place. The growth
// was most of the parse time of a large list reply.
class BoundedDomBuilder {
public:
    explicit BoundedDomBuilder(std::size_t maxDepth)
        : m_maxDepth(maxDepth)
    {
    }

    Json &result() { return m_result; }

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool value) { return place(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return place(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return place(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string &) { return place(Json(value)); }
    bool string(std::string &value) { return place(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return place(Json(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }

    bool key(std::string &key)
    {
        Frame &frame = m_frames[m_depth - 1];
        // A repeated key keeps its first place and takes the last value, as
        // nlohmann's own parser does.
        for (std::size_t i = 0; i < frame.members.size(); ++i) {
            if (frame.members[i].first == key) {
                frame.pending = i;
                return true;
            }
        }
        frame.members.emplace_back(std::move(key), Json());
        frame.pending = frame.members.size() - 1;
        return true;
    }

    bool end_object()
    {
        Frame &frame = m_frames[m_depth - 1];
        Json value(Json::value_t::object);
        auto &object = value.get_ref<Json::object_t &>();
        object.reserve(frame.members.size());
        for (auto &member : frame.members)
            object.emplace_back(std::move(member.first), std::move(member.second));
        frame.members.clear();
        --m_depth;
        return place(std::move(value));
    }

    bool end_array()
    {
        Frame &frame = m_frames[m_depth - 1];
        Json value(Json::value_t::array);
        auto &array = value.get_ref<Json::array_t &>();
        array.reserve(frame.items.size());
        for (auto &item : frame.items)
            array.push_back(std::move(item));
        frame.items.clear();
        --m_depth;
        return place(std::move(value));
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Frame {
        bool object = false;
        std::vector<std::pair<std::string, Json>> members;
        std::vector<Json> items;
        std::size_t pending = 0; // the member whose value comes next
    };

    bool open(bool object)
    {
        if (m_depth >= m_maxDepth)
            return false;
        if (m_frames.size() == m_depth)
            m_frames.emplace_back();
        m_frames[m_depth].object = object;
        ++m_depth;
        return true;
    }

    bool place(Json &&value)
    {
        if (m_depth == 0) {
            m_result = std::move(value);
            return true;
        }
        Frame &frame = m_frames[m_depth - 1];
        if (frame.object)
            frame.members[frame.pending].second = std::move(value);
        else
            frame.items.push_back(std::move(value));
        return true;
    }

    Json m_result;
    std::size_t m_maxDepth;
    std::size_t m_depth = 0;
    std::vector<Frame> m_frames;
};

} // namespace

std::optional<Json> parseJson(const QByteArray &bytes)
{
    BoundedDomBuilder builder(maxJsonDepth);
    const bool ok = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder, Json::input_format_t::json,
        /*strict=*/true, /*ignore_comments=*/false);
    if (!ok)
        return std::nullopt;
    return std::move(builder.result());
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
