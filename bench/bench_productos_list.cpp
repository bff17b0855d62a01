// The product list over 5,000 products in the in-process fake backend:
//
// 1. A page of 100 products shown by the product list (ProductosScreen,
//    signed in as the administrator, so every row action is drawn) as a table
//    and as cards, against a bare QTableView over the same rows, in the same
//    run, taking turns. Each is timed from the moment the backend has the
//    page's answer ready to the end of the paint that shows it (the answer's
//    way back and its decoding, which all three pay alike, and the showing of
//    the page), as the sales list's benchmark does.
// 2. The profit projection over 50 pages of 100, from the dialog's opening to
//    its figures, against the same 50 requests made one after the other with
//    no dialog: the walk must cost no more than its requests.
//
// Prints the median, min and max of each and the ratios of the medians.
#include "core/run_task.h"
#include "data/json_cast.h"
#include "screens/productos/productos_dialogs.h"
#include "screens/productos/productos_screen.h"
#include "services/empresa_service.h"
#include "services/productos_service.h"
#include "support/testbed.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int productCount = 5000;

Json productOf(int i)
{
    const int k = i % 5;
    Json product { { "id", i }, { "nombre", "Producto de prueba " + std::to_string(i) },
        { "descripcion", k == 0 ? "" : "Descripción del producto " + std::to_string(i) },
        { "codigo_barra", "75020" + std::to_string(1000000 + i) }, { "precio", 25.5 + i % 300 },
        { "precio_compra", std::to_string(12 + i % 200) + ".25" }, { "existencias", k == 3 ? 4.5 : 10 + i % 90 },
        { "tipo", k == 4 ? "Servicio" : "Estandar" }, { "sin_limite", k == 2 ? 1 : 0 }, { "producible", 0 },
        { "categorias", { { "id", 1 + i % 12 }, { "nombre", "Categoría " + std::to_string(1 + i % 12) } } },
        { "marcas", { { "id", 1 + i % 7 }, { "nombre", "Marca " + std::to_string(1 + i % 7) } } },
        { "impuestos", { { "id", 1 }, { "nombre", "ISV 15%" } } },
        { "unidades", { { "id", 1 }, { "nombre", "Unidad" }, { "simbolo", k == 1 ? "kg" : "" } } },
        { "sucursales", { { "id", 1 }, { "nombre", "Casa Matriz" } } } };
    return product;
}

// Page `page` of 100 of the products, as the backend's list reply.
std::string pageBody(const std::vector<Json> &products, int page)
{
    Json rows = Json::array();
    for (int i = (page - 1) * 100; i < std::min(int(products.size()), page * 100); ++i)
        rows.push_back(products[size_t(i)]);
    const int last = (int(products.size()) + 99) / 100;
    return Json {
        { "data", rows },
        { "meta", { { "current_page", page }, { "last_page", last }, { "total", int(products.size()) } } }
    }.dump();
}

struct Spread {
    double median, min, max;
};

Spread spreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The bare view's columns: the same texts read straight from the record.
QList<JsonColumn> bareColumns()
{
    return { { QStringLiteral("#"), json_columns::text("id") },
        { QStringLiteral("Nombre"), json_columns::text("nombre") },
        { QStringLiteral("Código"), json_columns::text("codigo_barra") },
        { QStringLiteral("Costo"), json_columns::text("precio_compra"), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Precio"), json_columns::text("precio"), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Existencias"), json_columns::text("existencias") },
        { QStringLiteral("Categoría"), json_columns::nested({ "categorias", "nombre" }) },
        { QStringLiteral("Marca"), json_columns::nested({ "marcas", "nombre" }) },
        { QStringLiteral("Impuesto"), json_columns::nested({ "impuestos", "nombre" }) },
        { QStringLiteral("Acciones"), json_columns::text("id") } };
}

QCoro::Task<Json> fetchPage(std::shared_ptr<ProductosService> service, int page)
{
    co_return co_await service->obtenerProductos(
        QStringLiteral("all"), QStringLiteral("Fecha creado Desc"), page, QStringLiteral("all"));
}

// The 50 pages one after the other, as plainly as they can be asked.
QCoro::Task<int> fetchAllPages(std::shared_ptr<ProductosService> service, int pages)
{
    int rows = 0;
    for (int page = 1; page <= pages; ++page)
        rows += int(valueAt(co_await fetchPage(service, page), "data").size());
    co_return rows;
}

double millisSince(const std::atomic<std::chrono::steady_clock::rep> &at)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return double(std::chrono::steady_clock::duration(now - at.load()).count()) * std::chrono::steady_clock::period::num
        / std::chrono::steady_clock::period::den * 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, atoi(argv[1])) : 21;

    Testbed bed;
    if (!bed.signInAs("admin")) {
        std::fprintf(stderr, "the fake backend did not start\n");
        return 1;
    }
    std::vector<Json> products;
    for (int i = productCount; i >= 1; --i)
        products.push_back(productOf(i));
    std::vector<std::string> pages;
    for (int page = 1; page <= productCount / 100; ++page)
        pages.push_back(pageBody(products, page));

    // The list's page answers 30 ms after the request, as a network would
    // take (the list shows that it is loading meanwhile); the projection's
    // pages answer at once, so that its walk is measured against the
    // requests alone.
    std::atomic<bool> slow { true };
    std::atomic<std::chrono::steady_clock::rep> answeredAt { 0 };
    bed.backend.setHandler(
        [&](const FakeBackend::RecordedRequest &request) -> std::optional<FakeBackend::ScriptedReply> {
            if (request.path != "/api/productos")
                return std::nullopt;
            int page = 1;
            for (const auto &[key, value] : request.queryItems()) {
                if (key == "page")
                    page = std::clamp(atoi(value.value_or("1").c_str()), 1, int(pages.size()));
            }
            if (slow)
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            FakeBackend::ScriptedReply reply;
            reply.body = pages[size_t(page - 1)];
            answeredAt = std::chrono::steady_clock::now().time_since_epoch().count();
            return reply;
        });
    bed.reply("GET", "/api/productos/foraneas", 200,
        Json { { "sucursales", Json::array({ { { "id", 1 }, { "nombre", "Casa Matriz" } } }) },
            { "categorias", Json::array() }, { "marcas", Json::array() } });
    bed.reply("GET", "/api/empresa", 200, Json { { "empresa", { { "actividad_economica", "Comercio" } } } });
    auto service = std::make_shared<ProductosService>(bed.client);
    QWidget host;
    ToastService::setMessengerHost(&host);

    JsonTableModel bareModel(bareColumns());
    QTableView bare;
    bare.setModel(&bareModel);
    bare.resize(1200, 800);
    bare.show();

    const auto makeScreen = [&] {
        ProductosScreen::Deps deps;
        deps.productos = service;
        deps.empresa = std::make_shared<EmpresaService>(bed.client);
        deps.session = bed.session.get();
        deps.opener = bed.urls;
        return std::make_unique<ProductosScreen>(std::move(deps), false, QUrlQuery());
    };
    auto table = makeScreen();
    table->resize(1200, 800);
    table->list()->setViewMode(PagedListView::ViewMode::Table);
    table->show();
    auto cards = makeScreen();
    cards->resize(500, 800);
    cards->list()->setViewMode(PagedListView::ViewMode::Cards);
    cards->show();
    bed.waitForSettled("GET", "/api/productos", 2);
    settle();

    std::vector<double> bareShown, tableShown, cardShown, walkTimes, requestTimes;
    QElapsedTimer clock;
    for (int run = 0; run < runs + 2; ++run) {
        slow = true;
        settle();
        const Json body = runTask(fetchPage(service, 1));
        bareModel.setRows(valueAt(body, "data"));
        settle();
        bare.grab();
        const double b = millisSince(answeredAt);

        settle();
        runTask(table->list()->load(1));
        settle();
        table->grab();
        const double t = millisSince(answeredAt);

        settle();
        runTask(cards->list()->load(1));
        settle();
        cards->grab();
        const double c = millisSince(answeredAt);

        // The projection's walk against its requests alone.
        slow = false;
        settle();
        clock.start();
        const int rows = runTask(fetchAllPages(service, productCount / 100));
        const double q = clock.nsecsElapsed() / 1e6;
        if (rows != productCount)
            return 1;
        settle();
        clock.start();
        auto *dialog = new GananciaProyeccionDialog(service, productos::Filtros {}, &host);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->QWidget::show();
        while (dialog->shownState() == QLatin1String("loading"))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double w = clock.nsecsElapsed() / 1e6;
        if (dialog->shownState() != QLatin1String("done"))
            return 1;
        delete dialog;

        if (run >= 2) { // the first turns warm the caches
            bareShown.push_back(b);
            tableShown.push_back(t);
            cardShown.push_back(c);
            requestTimes.push_back(q);
            walkTimes.push_back(w);
        }
    }
    if (table->list()->model()->rowCount() != 100 || bareModel.rowCount() != 100 || !cards->list()->showsCards()
        || table->list()->showsCards()) {
        std::fprintf(stderr, "the product list did not show the page as expected\n");
        return 1;
    }
    ToastService::setMessengerHost(nullptr);
    const Spread b = spreadOf(bareShown), t = spreadOf(tableShown), c = spreadOf(cardShown);
    std::printf("runs: %d, %d products, pages of 100; median (min-max)\n", runs, productCount);
    std::printf("from the backend's answer to the page painted:\n");
    std::printf("  bare QTableView          %8.3f ms (%.3f-%.3f)\n", b.median, b.min, b.max);
    std::printf(
        "  product list, table      %8.3f ms (%.3f-%.3f)  %.2fx\n", t.median, t.min, t.max, t.median / b.median);
    std::printf(
        "  product list, cards      %8.3f ms (%.3f-%.3f)  %.2fx\n", c.median, c.min, c.max, c.median / b.median);
    const Spread q = spreadOf(requestTimes), w = spreadOf(walkTimes);
    std::printf("profit projection over %d pages:\n", productCount / 100);
    std::printf("  the requests alone       %8.3f ms (%.3f-%.3f)\n", q.median, q.min, q.max);
    std::printf(
        "  the projection's walk    %8.3f ms (%.3f-%.3f)  %.2fx\n", w.median, w.min, w.max, w.median / q.median);
    return 0;
}
