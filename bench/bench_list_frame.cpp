// A page of 100 rows shown by the list frame, as a table and as cards,
// against a bare QTableView over the same model, in the same run, taking
// turns: each turn sets the page's rows and paints the widget once (grab).
// Prints the median of each and the ratios to the bare view.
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const auto fetch = [&pages, &turn](Query) { return ready(pages[size_t(turn % 2)]); };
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
        clock.start();
        bareModel.setRows(valueAt(pages[size_t(turn % 2)], "data"));
        bare.grab();
        const double b = clock.nsecsElapsed() / 1e6;

        clock.start();
        runTask(table.load(1));
        table.grab();
        const double t = clock.nsecsElapsed() / 1e6;

        clock.start();
        runTask(cards.load(1));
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
    const double b = median(bareTimes), t = median(tableTimes), c = median(cardTimes);
    std::printf("runs: %d, 100 rows x %d columns\n", runs, int(columns().size()));
    std::printf("bare QTableView      %8.3f ms\n", b);
    std::printf("list frame, table    %8.3f ms  (%.2fx)\n", t, t / b);
    std::printf("list frame, cards    %8.3f ms  (%.2fx)\n", c, c / b);
    return 0;
}
