// A page of 100 sales shown by the sales list (VentasScreen, signed in as
// the administrator, so every action is drawn) as a table and as cards,
// against a bare QTableView over the same rows, in the same run, taking
// turns. Each of the three asks the in-process fake backend for the same
// page through the same client; the bare view then sets the rows into a
// plain model. After that each lets the event loop do what the page asked
// for and paints once more (grab). Each is timed from the moment the
// backend has the page's answer ready to the end of that paint: the
// answer's way back and its decoding, which all three pay alike, and the
// showing of the page, but not the request's way out nor the backend's
// work. The whole load (request included) is printed too. Prints the median,
// min and max of each and the ratios of the medians to the bare view.
#include "core/run_task.h"
#include "data/json_cast.h"
#include "screens/ventas/ventas_list_screen.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace {

Json pageOf(int count)
{
    static const char *estados[] = { "Facturada", "Pendiente", "Anulada", "Facturada" };
    static const char *condiciones[] = { "Credito", "Contado", "Contado", "Contado" };
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) {
        const int k = i % 4;
        rows.push_back(
            Json { { "id", 5000 + i }, { "numero_factura", k == 1 ? "" : "000-001-01-0000" + std::to_string(1000 + i) },
                { "tipo_registro", "Venta" }, { "estado", estados[k] }, { "condicion_pago", condiciones[k] },
                { "total", 1250.5 + i }, { "saldo_pendiente", k == 0 ? 600.25 : 0.0 }, { "notas", nullptr },
                { "cliente", { { "id", i }, { "nombre", "Cliente " + std::to_string(i) } } },
                { "sucursal", { { "id", 1 }, { "nombre", "Casa Matriz" } } },
                { "vendedor", { { "id", 2 }, { "name", "Carlos Reyes" } } },
                { "updated_at", "2024-03-05T14:30:00.000000Z" } });
    }
    return Json { { "data", rows }, { "meta", { { "current_page", 1 }, { "last_page", 1000 }, { "total", 100000 } } } };
}

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

// The processor time this thread has taken, in milliseconds: what the
// window's own work costs, whatever the other processes of a busy machine
// take from the wall clock meanwhile.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Runs what the event loop holds: posted relayouts and the windows' repaints.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The bare view's columns: the same texts read straight from the record.
QList<JsonColumn> bareColumns()
{
    return { { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Factura"), json_columns::text("numero_factura") },
        { QStringLiteral("Cliente"), json_columns::nested({ "cliente", "nombre" }) },
        { QStringLiteral("Vendedor"), json_columns::nested({ "vendedor", "name" }) },
        { QStringLiteral("Fecha"), json_columns::text("updated_at") },
        { QStringLiteral("Estado"), json_columns::text("estado") },
        { QStringLiteral("Total"), json_columns::text("total"), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Acciones"), json_columns::text("id") } };
}

QCoro::Task<Json> fetchRows(std::shared_ptr<VentasService> service)
{
    VentasFiltros filtros;
    filtros.sucursal = QStringLiteral("1");
    filtros.vendedor = QStringLiteral("all");
    filtros.tipoRegistro = QStringLiteral("Venta");
    co_return co_await service->obtenerVentas(QString(), 1, filtros);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 31;

    Testbed bed;
    if (!bed.signInAs("admin")) {
        std::fprintf(stderr, "the fake backend did not start\n");
        return 1;
    }
    // The page, answered by a handler that notes when its answer is ready:
    // 30 ms after the request, as a network would take, during which the
    // list shows that it is loading (a loopback answer in 1 ms would leave
    // that drawing to be done after the answer, where no network puts it).
    const std::string page = pageOf(100).dump();
    std::atomic<std::chrono::steady_clock::rep> answeredAt { 0 };
    bed.backend.setHandler(
        [&](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
            if (request.path != "/api/ventas")
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FakeBackend::ScriptedReply reply;
            reply.body = page;
            answeredAt = std::chrono::steady_clock::now().time_since_epoch().count();
            return reply;
        });
    bed.reply("GET", "/api/sucursales", 200, Json::array());
    // From the answer being ready to now.
    const auto sinceAnswer = [&answeredAt] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return double(std::chrono::steady_clock::duration(now - answeredAt.load()).count())
            * std::chrono::steady_clock::period::num / std::chrono::steady_clock::period::den * 1e3;
    };
    auto service = std::make_shared<VentasService>(bed.client);
    QWidget host;
    ToastService::setMessengerHost(&host);

    JsonTableModel bareModel(bareColumns());
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(1200, 800);
    bare.show();

    const VentasScreen::Config config { QStringLiteral("Venta"), QStringLiteral("Ventas"),
        QStringLiteral("/ventas/pos"), QStringLiteral("/ventas/pos/editar") };
    const VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
    VentasScreen table(config, deps);
    table.resize(1200, 800);
    table.show();
    VentasScreen cards(config, deps);
    cards.resize(500, 800);
    cards.show();
    bed.waitForSettled("GET", "/api/ventas", 2);
    settle();

    std::vector<double> requestTimes, bareTimes, tableTimes, cardTimes, bareShown, tableShown, cardShown;
    std::vector<double> bareCpu, tableCpu, cardCpu;
    QElapsedTimer clock;
    for (int run = 0; run < runs + 2; ++run) {
        // The request and its decoding alone, which every view below pays too.
        settle();
        clock.start();
        const Json fetched = runTask(fetchRows(service));
        const double r = clock.nsecsElapsed() / 1e6;
        if (valueAt(fetched, "data").size() != 100)
            return 1;

        settle();
        double cpu = threadCpuMs();
        clock.start();
        const Json body = runTask(fetchRows(service));
        bareModel.setRows(valueAt(body, "data"));
        settle();
        bare.grab();
        const double b = clock.nsecsElapsed() / 1e6;
        const double bs = sinceAnswer();
        const double bc = threadCpuMs() - cpu;

        settle();
        cpu = threadCpuMs();
        clock.start();
        runTask(table.list()->load(1));
        settle();
        table.grab();
        const double t = clock.nsecsElapsed() / 1e6;
        const double ts = sinceAnswer();
        const double tc = threadCpuMs() - cpu;

        settle();
        cpu = threadCpuMs();
        clock.start();
        runTask(cards.list()->load(1));
        settle();
        cards.grab();
        const double c = clock.nsecsElapsed() / 1e6;
        const double cs = sinceAnswer();
        const double cc = threadCpuMs() - cpu;
        if (run >= 2) { // the first turns warm the caches
            requestTimes.push_back(r);
            bareTimes.push_back(b);
            tableTimes.push_back(t);
            cardTimes.push_back(c);
            bareShown.push_back(bs);
            tableShown.push_back(ts);
            cardShown.push_back(cs);
            bareCpu.push_back(bc);
            tableCpu.push_back(tc);
            cardCpu.push_back(cc);
        }
    }
    if (table.list()->model()->rowCount() != 100 || bareModel.rowCount() != 100 || !cards.list()->showsCards()
        || table.list()->showsCards()) {
        std::fprintf(stderr, "the sales list did not show the page as expected\n");
        return 1;
    }
    ToastService::setMessengerHost(nullptr);
    const auto printViews = [](const char *heading, const std::vector<double> &bareRun,
                                const std::vector<double> &tableRun, const std::vector<double> &cardRun) {
        const Spread b = spreadOf(bareRun), t = spreadOf(tableRun), c = spreadOf(cardRun);
        std::printf("%s:\n", heading);
        std::printf("  bare QTableView      %8.3f ms (%.3f-%.3f)\n", b.median, b.min, b.max);
        std::printf(
            "  sales list, table    %8.3f ms (%.3f-%.3f)  %.2fx\n", t.median, t.min, t.max, t.median / b.median);
        std::printf(
            "  sales list, cards    %8.3f ms (%.3f-%.3f)  %.2fx\n", c.median, c.min, c.max, c.median / b.median);
    };
    std::printf("runs: %d, 100 sales x %d columns; median (min-max)\n", runs, int(bareColumns().size()));
    printViews("from the backend's answer to the page painted", bareShown, tableShown, cardShown);
    printViews(
        "processor time of the window's thread for the whole load (request included)", bareCpu, tableCpu, cardCpu);
    printViews("the whole load, request included", bareTimes, tableTimes, cardTimes);
    const Spread q = spreadOf(requestTimes);
    std::printf("  request alone        %8.3f ms (%.3f-%.3f)\n", q.median, q.min, q.max);
    return 0;
}
