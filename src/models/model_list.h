// Lists of records inside a model: a JSON array read into a QList, one
// record per element in order, and written back. The strict readers suit
// nested lists whose shape must hold; the lenient one suits pickers and
// summaries, where one bad row must not hide the others.
#pragma once

#include "data/app_error.h"
#include "data/json.h"

#include <QList>
#include <QStringView>

#include <functional>
#include <optional>
#include <type_traits>

namespace model_list {

// The record type a reader gives for one element.
template<typename Read> using RecordOf = std::decay_t<std::invoke_result_t<Read &, const Json &>>;

// Whether each element must be an object before its reader sees it. Readers
// that check the element themselves keep their own failure text.
enum class Elements { AsTheReaderSays, MustBeObjects };

// Every element read by `read`, in order. A value that is not a list raises
// TypeFailure "<what>: expected a list, got <type>"; with MustBeObjects an
// element that is not an object raises TypeFailure "<what>: expected an
// object, got <type>"; a failure of `read` travels unchanged.
template<typename Read>
QList<RecordOf<Read>> readList(
    const Json &value, QStringView what, Read &&read, Elements elements = Elements::AsTheReaderSays)
{
    if (!value.is_array())
        throw TypeFailure(what.toString() + QStringLiteral(": expected a list, got ") + jsonTypeName(value));
    QList<RecordOf<Read>> out;
    out.reserve(qsizetype(value.size()));
    for (const Json &element : value) {
        if (elements == Elements::MustBeObjects && !element.is_object())
            throw TypeFailure(what.toString() + QStringLiteral(": expected an object, got ") + jsonTypeName(element));
        out.append(std::invoke(read, element));
    }
    return out;
}

// As readList, except that JSON null (an absent key) gives no list at all,
// which is not the same as an empty one.
template<typename Read>
std::optional<QList<RecordOf<Read>>> readOptionalList(
    const Json &value, QStringView what, Read &&read, Elements elements = Elements::AsTheReaderSays)
{
    if (value.is_null())
        return std::nullopt;
    return readList(value, what, std::forward<Read>(read), elements);
}

// Never fails: anything but a list gives an empty list, and an element that
// is not an object or that `read` refuses with an AppError is left out.
template<typename Read> QList<RecordOf<Read>> readListLeniently(const Json &value, Read &&read)
{
    QList<RecordOf<Read>> out;
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        if (!element.is_object())
            continue;
        try {
            out.append(std::invoke(read, element));
        } catch (const AppError &) {
        }
    }
    return out;
}

// A JSON array of `write(record)` for every record, in order.
template<typename T, typename Write> Json writeList(const QList<T> &records, Write &&write)
{
    Json out = Json::array();
    for (const T &record : records)
        out.push_back(std::invoke(write, record));
    return out;
}

// As writeList; JSON null when there is no list.
template<typename T, typename Write> Json writeList(const std::optional<QList<T>> &records, Write &&write)
{
    return records ? writeList(*records, std::forward<Write>(write)) : Json();
}

// The list's length as text, or "null" when there is no list (for debugging texts).
template<typename T> QString countOrNull(const std::optional<QList<T>> &records)
{
    return records ? QString::number(records->size()) : QStringLiteral("null");
}

}
