// How long a sale's thermal ticket takes to lay out and encode (the preview
// lines, then the ESC/POS bytes), for 30 and 300 product lines. The floor is
// the encoding alone of the same finished lines' texts: what any printer
// stream pays, without the ticket's layout rules. Median (min-max) of runs
// taking turns.
#include "documents/escpos_stream.h"
#include "documents/escpos_ticket.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Spread {
    double median = 0, min = 0, max = 0;
};

std::vector<Spread> spreadMs(int runs, const std::vector<std::function<void()>> &work)
{
    std::vector<std::vector<double>> times(work.size());
    for (int i = 0; i < runs; ++i) {
        for (size_t w = 0; w < work.size(); ++w) {
            const auto start = std::chrono::steady_clock::now();
            work[w]();
            times[w].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    std::vector<Spread> out;
    for (auto &t : times) {
        std::sort(t.begin(), t.end());
        out.push_back({ t[t.size() / 2], t.front(), t.back() });
    }
    return out;
}

// The fixture's sale with its product lines repeated up to `count`.
Json saleWithLines(const Json &sale, int count)
{
    Json out = sale;
    const Json products = sale.at("detalles");
    out["detalles"] = Json::array();
    for (int i = 0; i < count; ++i) {
        Json line = products.at(size_t(i) % 2); // the two product lines, not the delivery
        line["producto"]["nombre"] = line["producto"]["nombre"].get<std::string>() + " " + std::to_string(i + 1);
        out["detalles"].push_back(std::move(line));
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;
    QFile file(QStringLiteral(TICKET_FIXTURE));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", TICKET_FIXTURE);
        return 1;
    }
    const std::optional<Json> fixture = parseJson(file.readAll());
    if (!fixture) {
        std::fprintf(stderr, "the fixture is not JSON\n");
        return 1;
    }
    const Json empresa = fixture->at("empresa");
    const DocumentPrintOptions options;

    volatile qsizetype sink = 0;
    std::printf("median (min-max) of %d runs, taking turns\n", runs);
    for (const int count : { 30, 300 }) {
        const Json sale = saleWithLines(fixture->at("venta"), count);
        const EscPosLines finished = venta_doc::buildEscPosPreviewLines(sale, empresa, options);
        const std::vector<Spread> ms = spreadMs(runs,
            {
                [&] {
                    const EscPosLines lines = venta_doc::buildEscPosPreviewLines(sale, empresa, options);
                    sink = sink + buildEscPosBytesForLines(lines, true, 6, false).size();
                },
                [&] {
                    QByteArray bytes;
                    for (const EscPosPreviewLine &line : finished)
                        bytes += encodeEscPosText(line.text) + '\n';
                    sink = sink + bytes.size();
                },
            });
        std::printf("%3d product lines (%lld ticket lines): ticket %.3f ms (%.3f-%.3f)   encoding alone %.3f ms "
                    "(%.3f-%.3f)   ratio %.2f\n",
            count, static_cast<long long>(finished.size()), ms[0].median, ms[0].min, ms[0].max, ms[1].median, ms[1].min,
            ms[1].max, ms[0].median / ms[1].median);
    }
    return 0;
}
