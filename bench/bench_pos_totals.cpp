// Times the sale model's totals on a 200-line cart after one quantity
// change, the request lines with the discount spread over them, and the client side of a combo check (the request's
// lines built, a reply of 20 combos read into the model). Prints the medians.
#include "screens/ventas/pos/sale_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's samples in run order. With an even count it
// returns the upper of the two middle values; the vector must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least one run, even when the argument isn't a number (atoi gives 0), so median() always
    // has a sample. The default of 201 is odd, which makes index 100 the exact middle.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 201;
    SaleModel model(SalePolicy::editor());
    model.applyCompanySettings(QString(), false, QStringLiteral("exclusivo"));
    model.setTipoDocumento(QStringLiteral("Factura"));
    QList<CartItem> items;
    for (int i = 0; i < 200; ++i) {
        Producto p;
        p.id = i + 1;
        p.precio = 10.0 + i * 0.37;
        Impuesto tax;
        tax.id = i % 3;
        tax.nombre = QStringLiteral("ISV");
        // The rates cycle 0, 15, 18 along the lines, so the totals have to handle untaxed lines
        // and two tax rates in one cart.
        tax.porcentaje = i % 3 == 0 ? 0 : (i % 3 == 1 ? 15 : 18);
        tax.activo = true;
        p.impuestos = tax;
        items.append(CartItem { p, 1 + i % 4, p.precio, false });
    }
    model.setItems(items);
    model.setDescuentoGlobal(0.07);

    std::vector<double> totals, request, combos;
    // Collects something from every timed result and decides the exit code at the end, so the
    // compiler can't drop the measured calls as unused.
    qint64 sink = 0;
    Json reply = Json { { "combos_applied", Json::array() } };
    for (int c = 0; c < 20; ++c)
        reply["combos_applied"].push_back(Json { { "name", "Combo" }, { "times", 1 }, { "discount", "3.25" } });
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        model.setCantidad(run % 200, 1 + run % 5);
        sink += model.totalCobroCents() + model.taxCents() + model.faltanteCents()
            + qint64(model.impuestosDetalle().size()) + model.discountTotalCents() + model.subtotalCents();
        totals.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        sink += qint64(model.requestItems().size());
        request.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        // The timing also covers serialising the reply, not just parsing it. Dereferencing the
        // parsed value unchecked relies on the text coming straight from dumpJson.
        const QByteArray body = dumpJson(Json { { "items", model.comboCheckItems() } });
        const std::optional<Json> parsed = parseJson(dumpJson(reply));
        model.applyComboReply(*parsed);
        sink += body.size() + model.comboDiscountCents();
        combos.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("200-line cart, one quantity changed, every total: %.3f ms (median of %d)\n", median(totals), runs);
    std::printf("the same cart's request lines with a 7 %% discount spread: %.3f ms\n", median(request));
    std::printf("combo check, client side (request built, 20-combo reply read): %.3f ms\n", median(combos));
    return sink == 42 ? 1 : 0;
}
