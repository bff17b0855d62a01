// How long large replies take to decode (and, for the list, to read) with
// our Json value against QJsonDocument on the same bytes, in the same run,
// taking turns. Three shapes: a product list of 5,000 records (about 2 MB)
// with the loose value types the backend really sends (prices as "12.50" or
// 12.5, flags as 0/1); one object of 64,000 keys (about 1.4 MB); and a tree
// of nested objects and lists nine levels deep.
#include "data/json.h"
#include "data/json_cast.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes the list reply by hand as JSON text, so the number forms and quoting are exactly those
// spelled out here, not what a serialiser would choose. Both readers must come to the same totals
// on it, so a new field or form added here has to be read the same way in readOurs and readQt.
QByteArray makeReply(int records)
{
    // A fixed seed gives the same draws on each start with a given standard library, so timings of
    // separate runs compare the same bytes. Adding or moving a pick shifts all the values drawn
    // after it.
    std::mt19937 rng(20240305);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const char *const names[] = { "Camisa manga larga", "Pantalón de mezclilla", "Café molido 500 g",
        "Agua purificada 1 L", "Zapato deportivo", "Cuaderno rayado", "Jabón de tocador", "Arroz blanco 2 lb",
        "Frijoles rojos", "Tortillas" };
    static const char *const categories[] = { "Ropa", "Calzado", "Abarrotes", "Bebidas", "Papelería", "Higiene" };

    std::string out;
    // About 420 bytes a record, so that the text seldom has to be moved as it grows; a wrong
    // estimate costs time, not correctness.
    out.reserve(size_t(records) * 420);
    out += "{\"data\":[";
    for (int i = 0; i < records; ++i) {
        if (i)
            out += ',';
        // Prices are drawn in whole cents and split by hand, which keeps two decimals: 123405
        // gives "1234" + "." + "0" + "5", that is 1234.05. Without the padding zero it would read
        // 1234.5.
        const int cents = pick(100, 999999);
        const std::string price
            = std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
        // Index into the six categories; the id sent is one higher, so it runs from 1 to 6.
        const int cat = pick(0, 5);
        out += "{\"id\":" + std::to_string(i + 1);
        out += ",\"nombre\":\"" + std::string(names[pick(0, 9)]) + " " + std::to_string(i) + "\"";
        out += ",\"codigo\":\"P" + std::to_string(100000 + i) + "\"";
        // The base of 11 digits keeps the width constant whatever is drawn: with the "74" in front
        // the code has 13 digits. It needs the LL because it doesn't fit in 32 bits.
        out += ",\"codigo_barra\":\"74" + std::to_string(10000000000LL + pick(0, 99999999)) + "\"";
        // Records 0, 3, 6 and so on carry null here, which both readers must count as no
        // characters.
        out += ",\"descripcion\":" + std::string(i % 3 ? "\"Producto de venta al detalle con garantía\"" : "null");
        // Half the prices as text, half as numbers: both forms reach the screens.
        out += ",\"precio\":" + (i % 2 ? "\"" + price + "\"" : price);
        // The whole part is 60% of the price: 123405 cents give 740430 / 1000 = 740. The decimals
        // are drawn apart, from 10 up, so they need no padding.
        out += ",\"precio_compra\":" + std::to_string(cents * 6 / 1000) + "." + std::to_string(pick(10, 99));
        // Each seventh record, from the first on, sends its stock as the quoted text "-1", so the
        // number readers also meet a negative number in text form.
        out += ",\"stock\":" + (i % 7 ? std::to_string(pick(0, 500)) : std::string("\"-1\""));
        out += ",\"categoria\":{\"id\":" + std::to_string(cat + 1) + ",\"nombre\":\"" + categories[cat] + "\"}";
        out += ",\"activo\":" + std::string(i % 5 ? "1" : "0");
        out += ",\"imagenes\":[";
        // Zero is a possible draw, so empty lists occur among the records too.
        const int images = pick(0, 3);
        for (int k = 0; k < images; ++k) {
            if (k)
                out += ',';
            out += "\"productos/p" + std::to_string(i + 1) + "_" + std::to_string(k) + ".jpg\"";
        }
        out += "],\"created_at\":\"2024-03-05T14:30:00.000000Z\",\"updated_at\":\"2024-03-06 09:15:00\"}";
    }
    out += "],\"meta\":{\"current_page\":1,\"last_page\":1,\"total\":" + std::to_string(records) + "}}";
    return QByteArray(out.data(), qsizetype(out.size()));
}

// What a screen does with each record: every field read once, in the loose way.
struct Totals {
    qint64 ids = 0;
    // Holds the stock as well as the two prices.
    double prices = 0;
    // Counts the UTF-16 units of all the texts read, codes, dates and image paths included, not of
    // the names alone.
    qint64 nameChars = 0;
    qint64 images = 0;
    qint64 active = 0;
    // Compares the price sums exactly, with no tolerance. This holds because both readers add the
    // same doubles in the same order; reordering the additions in one of them could change the
    // last bits and make main stop.
    bool operator==(const Totals &) const = default;
};

// Parses and reads in one go, so its time includes the decoding. Bytes that don't parse give
// totals of zero.
Totals readOurs(const QByteArray &bytes)
{
    Totals t;
    const std::optional<Json> reply = parseJson(bytes);
    if (!reply)
        return t;
    for (const Json &record : valueAt(*reply, "data")) {
        t.ids += readInt(valueAt(record, "id")).value_or(0);
        t.nameChars += readString(valueAt(record, "nombre")).size();
        t.nameChars += readString(valueAt(record, "codigo")).size();
        t.nameChars += readString(valueAt(record, "codigo_barra")).size();
        t.nameChars += readText(valueAt(record, "descripcion")).value_or(QString()).size();
        t.prices += readDouble(valueAt(record, "precio")).value_or(0);
        t.prices += readDouble(valueAt(record, "precio_compra")).value_or(0);
        t.prices += readDouble(valueAt(record, "stock")).value_or(0);
        const Json &categoria = valueAt(record, "categoria");
        t.ids += readInt(valueAt(categoria, "id")).value_or(0);
        t.nameChars += readString(valueAt(categoria, "nombre")).size();
        t.active += readBool(valueAt(record, "activo")).value_or(false) ? 1 : 0;
        for (const Json &image : valueAt(record, "imagenes"))
            t.nameChars += readString(image).size();
        t.images += qint64(valueAt(record, "imagenes").size());
        t.nameChars += readString(valueAt(record, "created_at")).size();
        t.nameChars += readString(valueAt(record, "updated_at")).size();
    }
    return t;
}

// Takes a JSON number as it is and a text such as "12.50" as 12.5; null, an empty text or one that
// isn't a number counts as 0.
double qtNumber(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? d : 0;
}

// Same idea for whole numbers: the text "7" gives 7, while a number with a fraction, such as 12.5,
// gives toInteger's default of 0.
qint64 qtInteger(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toInteger();
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

// Follows readOurs field by field and in the same order, which the exact comparison of the totals
// relies on. A value of an unexpected type turns into an empty object, list or text, so it adds
// nothing instead of failing.
Totals readQt(const QByteArray &bytes)
{
    Totals t;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const QJsonArray data = doc.object().value(QLatin1String("data")).toArray();
    for (const QJsonValue &value : data) {
        const QJsonObject record = value.toObject();
        t.ids += qtInteger(record.value(QLatin1String("id")));
        t.nameChars += record.value(QLatin1String("nombre")).toString().size();
        t.nameChars += record.value(QLatin1String("codigo")).toString().size();
        t.nameChars += record.value(QLatin1String("codigo_barra")).toString().size();
        t.nameChars += record.value(QLatin1String("descripcion")).toString().size();
        t.prices += qtNumber(record.value(QLatin1String("precio")));
        t.prices += qtNumber(record.value(QLatin1String("precio_compra")));
        t.prices += qtNumber(record.value(QLatin1String("stock")));
        const QJsonObject categoria = record.value(QLatin1String("categoria")).toObject();
        t.ids += qtInteger(categoria.value(QLatin1String("id")));
        t.nameChars += categoria.value(QLatin1String("nombre")).toString().size();
        const QJsonValue activo = record.value(QLatin1String("activo"));
        // A real boolean is taken as it is; otherwise the flag counts as set when it reads as the
        // integer 1.
        t.active += (activo.isBool() ? activo.toBool() : qtInteger(activo) == 1) ? 1 : 0;
        const QJsonArray images = record.value(QLatin1String("imagenes")).toArray();
        for (const QJsonValue &image : images)
            t.nameChars += image.toString().size();
        t.images += images.size();
        t.nameChars += record.value(QLatin1String("created_at")).toString().size();
        t.nameChars += record.value(QLatin1String("updated_at")).toString().size();
    }
    return t;
}

// Numbering from 100000 keeps the keys distinct, equally long and in ascending order: 64,000 keys
// run from clave_100000 to clave_163999.
QByteArray makeManyKeys(int keys)
{
    std::string out = "{";
    out.reserve(size_t(keys) * 24);
    for (int i = 0; i < keys; ++i) {
        if (i)
            out += ',';
        out += "\"clave_" + std::to_string(100000 + i) + "\":\"valor " + std::to_string(i) + "\"";
    }
    out += '}';
    return QByteArray(out.data(), qsizetype(out.size()));
}

// An account catalogue: every node has an id, a name, a flag and its
// children, three per node, `depth` levels down.
void appendNode(std::string &out, int depth, int &next)
{
    // The counter is shared by the whole recursion through the reference, so ids are unique and a
    // parent's is lower than its children's. A depth of 9 makes (3^9 - 1) / 2 = 9,841 nodes.
    const int id = next++;
    out += "{\"id\":" + std::to_string(id) + ",\"nombre\":\"Cuenta " + std::to_string(id)
        + "\",\"saldo\":" + std::to_string(id % 997) + ".25,\"activa\":true,\"hijos\":[";
    // The last level still writes its list of children, but empty. Each node adds an object and a
    // list, so 9 levels nest 18 containers deep.
    if (depth > 1) {
        for (int k = 0; k < 3; ++k) {
            if (k)
                out += ',';
            appendNode(out, depth - 1, next);
        }
    }
    out += "]}";
}

QByteArray makeNested(int depth)
{
    std::string out;
    int next = 1;
    appendNode(out, depth, next);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// The order of the fields matters: spreadMs fills them by position.
struct Spread {
    double min = 0, median = 0, max = 0;
};

// The processor time this thread has taken, in milliseconds.
double threadCpuMs()
{
    // The clock belongs to the calling thread, so work handed to another thread would not show. A
    // single reading means little; callers subtract two of them.
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The spread of times of each piece of work, as the processor time of this
// thread (the decoding is all on it): on a machine busy with other work the
// wall clock also counts the time other processes took the core. The pieces
// take turns within every run so that what remains of that slows them alike.
std::vector<Spread> spreadMs(int runs, const std::vector<std::function<void()>> &work)
{
    // One list of times for each piece, in the order of `work`; the result keeps that order, and
    // main picks its figures by index.
    std::vector<std::vector<double>> times(work.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < work.size(); ++w) {
            const double start = threadCpuMs();
            work[w]();
            times[w].push_back(threadCpuMs() - start);
        }
    }
    std::vector<Spread> spreads;
    for (auto &t : times) {
        std::sort(t.begin(), t.end());
        // Needs at least one run, or there would be no element to take. With 21 runs the median is
        // the sorted time at index 10; with an even number it is the higher of the two middle
        // ones.
        spreads.push_back({ t.front(), t[t.size() / 2], t.back() });
    }
    return spreads;
}

// The ratio divides our median by Qt's: 2.00 means Json took twice as long, and below 1 it was
// faster.
void printLine(const char *what, const Spread &ours, const Spread &qt)
{
    std::printf("%-28s Json %7.2f ms (%.2f-%.2f)   QJsonDocument %7.2f ms (%.2f-%.2f)   ratio %.2f\n", what,
        ours.median, ours.min, ours.max, qt.median, qt.min, qt.max, ours.median / qt.median);
}

} // namespace

// Checks first that the parsers agree on the data, and ends with 1 before timing anything if they
// don't, since times of readers with different results could not be compared.
int main(int argc, char **argv)
{
    // An argument that isn't a number reads as 0 and is raised to 1, which keeps spreadMs from
    // getting no runs.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const QByteArray reply = makeReply(5000);
    const QByteArray manyKeys = makeManyKeys(64000);
    const QByteArray nested = makeNested(9);

    const Totals ours = readOurs(reply);
    const Totals qt = readQt(reply);
    if (!(ours == qt)) {
        std::fprintf(stderr, "the two readers disagree on the reply\n");
        return 1;
    }
    for (const QByteArray *bytes : { &reply, &manyKeys, &nested }) {
        const std::optional<Json> value = parseJson(*bytes);
        // The final false turns exceptions off: bad input gives a discarded value rather than a
        // throw. The two values are then compared through their dumped text.
        const Json reference = Json::parse(bytes->constBegin(), bytes->constEnd(), nullptr, false);
        if (!value || dumpJson(*value) != dumpJson(reference)) {
            std::fprintf(stderr, "parseJson and nlohmann's parser disagree on a reply\n");
            return 1;
        }
    }

    // Each piece of work adds its result to this volatile, so the compiler can't drop the decoding
    // as unused.
    volatile qint64 sink = 0;
    // The returned lambda refers to the array without copying it, so the array has to outlive
    // spreadMs; a temporary passed here would be gone by the time it runs.
    const auto oursOn = [&](const QByteArray &bytes) { return [&] { sink = sink + (parseJson(bytes) ? 1 : 0); }; };
    const auto qtOn
        = [&](const QByteArray &bytes) { return [&] { sink = sink + QJsonDocument::fromJson(bytes).isNull(); }; };
    // The position of each piece is its index in the printing below: 0 to 2 decode the list, 3 and
    // 4 decode and read it, 5 and 6 take the many keys, 7 and 8 the tree. A piece inserted in
    // between shifts those indexes.
    const std::vector<Spread> ms = spreadMs(runs,
        {
            oursOn(reply),
            qtOn(reply),
            [&] {
                const Json value = Json::parse(reply.constBegin(), reply.constEnd(), nullptr, false);
                sink = sink + (value.is_discarded() ? 0 : 1);
            },
            [&] { sink = sink + readOurs(reply).ids; },
            [&] { sink = sink + readQt(reply).ids; },
            oursOn(manyKeys),
            qtOn(manyKeys),
            oursOn(nested),
            qtOn(nested),
        });

    std::printf("median (min-max) of %d runs, taking turns\n", runs);
    std::printf("list: %lld bytes, 5000 records\n", static_cast<long long>(reply.size()));
    printLine("  decode", ms[0], ms[1]);
    // This ratio too is against QJsonDocument's decode (ms[1]), not against our Json, so it can be
    // set beside the one in the line above.
    std::printf("  nlohmann's own DOM parse: %.2f ms (%.2f-%.2f), ratio %.2f\n", ms[2].median, ms[2].min, ms[2].max,
        ms[2].median / ms[1].median);
    printLine("  decode and read", ms[3], ms[4]);
    std::printf("one object: %lld bytes, 64000 keys\n", static_cast<long long>(manyKeys.size()));
    printLine("  decode", ms[5], ms[6]);
    std::printf("nested: %lld bytes, 9 levels, 3 children a node\n", static_cast<long long>(nested.size()));
    printLine("  decode", ms[7], ms[8]);
    return 0;
}
