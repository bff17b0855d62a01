// A page of 100 rows shown by the list frame, as a table and as cards,
// against a bare QTableView over the same model, in the same run, taking
// turns: each turn sets the page's rows, lets the event loop do what that
// asked for (the relayout and repaint of the shown window) and paints the
// widget once more (grab). Each piece pays for its own pending events only:
// what the others left is handled before its clock starts. Prints the
// median, min and max of each and the ratios of the medians to the bare view.
#include "core/run_task.h"
#include "data/json_cast.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

Json pageOf(int count, int salt)
{
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        rows.push_back(Json { { "id", i + salt }, { "cliente", { { "nombre", "Cliente " + std::to_string(i) } } },
            { "fecha", "2024-03-05" }, { "total", 1250.5 + i }, { "validez", "30 días" }, { "estado", "Pendiente" },
            { "usuario", { { "name", "Luisa Pineda" } } } });
    }
    return Json { { "data", rows }, { "meta", { { "current_page", 1 }, { "last_page", 50 }, { "total", 5000 } } } };
}

QList<JsonColumn> columns()
{
    return { { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }) },
        { QStringLiteral("Fecha"), json_columns::text("fecha") },
        { QStringLiteral("Total"), json_columns::text("total"), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Validez"), json_columns::text("validez") },
        { QStringLiteral("Estado"), json_columns::text("estado") },
        { QStringLiteral("Usuario"), json_columns::nested({ "usuario", "name" }) } };
}

QCoro::Task<Json> ready(Json body)
{
    co_return body;
}

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

// Runs what the event loop holds: posted relayouts and the window's repaint.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 31;

    std::vector<Json> pages;
    for (int i = 0; i < 2; ++i)
        pages.push_back(pageOf(100, i * 1000));

    JsonTableModel bareModel(columns());
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(1200, 800);
    bare.show();

    int turn = 0;
    PagedListView::Options options;
    options.texts.searchHint = QStringLiteral("Buscar...");
    const auto fetch = [&pages, &turn](ListRequest) { return ready(pages[size_t(turn % 2)]); };
    PagedListView table(columns(), options, fetch);
    table.resize(1200, 800);
    table.show();
    PagedListView cards(columns(), options, fetch);
    cards.resize(500, 800);
    cards.show();
    QCoreApplication::processEvents();

    std::vector<double> bareTimes, tableTimes, cardTimes;
    QElapsedTimer clock;
    for (int run = 0; run < runs + 2; ++run, ++turn) {
        settle();
        clock.start();
        bareModel.setRows(valueAt(pages[size_t(turn % 2)], "data"));
        settle();
        bare.grab();
        const double b = clock.nsecsElapsed() / 1e6;

        settle();
        clock.start();
        runTask(table.load(1));
        settle();
        table.grab();
        const double t = clock.nsecsElapsed() / 1e6;

        settle();
        clock.start();
        runTask(cards.load(1));
        settle();
        cards.grab();
        const double c = clock.nsecsElapsed() / 1e6;
        if (run >= 2) { // the first turns warm the caches
            bareTimes.push_back(b);
            tableTimes.push_back(t);
            cardTimes.push_back(c);
        }
    }
    if (table.model()->rowCount() != 100 || !cards.showsCards() || table.showsCards()) {
        std::fprintf(stderr, "the list frame did not show the page as expected\n");
        return 1;
    }
    const Spread b = spreadOf(bareTimes), t = spreadOf(tableTimes), c = spreadOf(cardTimes);
    std::printf("runs: %d, 100 rows x %d columns; median (min-max)\n", runs, int(columns().size()));
    std::printf("bare QTableView      %8.3f ms (%.3f-%.3f)\n", b.median, b.min, b.max);
    std::printf("list frame, table    %8.3f ms (%.3f-%.3f)  %.2fx\n", t.median, t.min, t.max, t.median / b.median);
    std::printf("list frame, cards    %8.3f ms (%.3f-%.3f)  %.2fx\n", c.median, c.min, c.max, c.median / b.median);
    return 0;
}
