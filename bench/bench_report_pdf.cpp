// How long the report documents take to lay out and write as PDF from a
// reply over 5,000 invoices: the sales and invoices listing with a row per
// invoice (many Letter pages), and the sales detail of the same invoices
// (their payments by method and best customers), against a bare QPdfWriter
// drawing the listing's eight texts of every row (40 rows a page, Helvetica
// 8) with nothing around them, and the listing again with every customer and
// amount different from row to row. Median (min-max) of runs taking turns; the
// first run of each is untimed (font loading). The two documents are then
// written to look at, into the bench's own build folder (beside this program)
// or into DIR: `bench_report_pdf RUNS DIR COUNT` takes COUNT invoices instead
// of 5,000.
#include "documents/detalles_ventas_pdf.h"
#include "documents/pdf/pdf_fonts.h"
#include "documents/ventas_facturas_pdf.h"

#include "bench_timing.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using bench_timing::Spread;
using bench_timing::spreadMs;

const char *const methods[] = { "Efectivo", "Tarjeta", "Transferencia", "Saldo", "Cheque" };

// With `distinct`, every customer and amount differs from row to row (no
// text of the amount and customer columns comes twice).
Json invoices(int count, bool distinct = false)
{
    Json rows = Json::array();
    for (int i = 0; i < count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "000-001-01-%08d", i + 1);
        const double subtotal = distinct ? 100 + i * 1.37 : 100 + (i % 97) * 7.25;
        rows.push_back(Json { { "fecha", "2025-03-" + std::to_string(1 + i % 28) }, { "numero_factura", number },
            { "cliente", "Cliente de prueba " + std::to_string(distinct ? i : i % 400) },
            { "rtn", "08019015" + std::to_string(i % 9) }, { "subtotal", subtotal }, { "descuento", 0 },
            { "impuesto", subtotal * 0.15 }, { "total", subtotal * 1.15 } });
    }
    return rows;
}

Json salesDetail(const Json &rows)
{
    std::map<std::string, double> byMethod, byCustomer;
    std::map<std::string, long long> counts;
    double total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double t = rows[i]["total"].get<double>();
        total += t;
        byMethod[methods[i % 5]] += t;
        byCustomer[rows[i]["cliente"].get<std::string>()] += t;
        ++counts[rows[i]["cliente"].get<std::string>()];
    }
    Json pagos = Json::array();
    for (const auto &[m, t] : byMethod)
        pagos.push_back(Json { { "metodo", m }, { "total", t } });
    std::vector<std::pair<std::string, double>> ranked(byCustomer.begin(), byCustomer.end());
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    Json top = Json::array();
    for (size_t i = 0; i < 10 && i < ranked.size(); ++i)
        top.push_back(Json { { "cliente", ranked[i].first }, { "cantidad_ventas", counts[ranked[i].first] },
            { "total_vendido", ranked[i].second } });
    return Json { { "cantidad_ventas", rows.size() }, { "total_ventas", total }, { "pagos_por_metodo", pagos },
        { "top_clientes", top } };
}

QByteArray barePdf(const Json &rows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font(pdf::fonts::resolvedFamily(pdf::familyHelvetica));
    font.setPointSizeF(8);
    painter.setFont(font);
    int row = 0;
    for (const Json &line : rows) {
        if (row == 40) {
            writer.newPage();
            row = 0;
        }
        const int y = 60 + row * 16;
        int x = 28;
        for (const char *key : { "fecha", "numero_factura", "cliente", "rtn" }) {
            painter.drawText(x, y, QString::fromStdString(line[key].get<std::string>()));
            x += 70;
        }
        for (const char *key : { "subtotal", "descuento", "impuesto", "total" }) {
            painter.drawText(x, y, QString::number(line[key].get<double>(), 'f', 2));
            x += 50;
        }
        ++row;
    }
    painter.end();
    return buffer.data();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
    const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5000;
    const Json rows = invoices(count);
    const Json listing = Json { { "empresa", Json { { "razon_social", "Inversiones La Ceiba" }, { "rtn", "0801" } } },
        { "detalle", rows }, { "totales", Json { { "cantidad", count }, { "total", 1 } } } };
    const Json detail = salesDetail(rows);
    const Json varied = Json { { "empresa", listing["empresa"] }, { "detalle", invoices(count, true) },
        { "totales", listing["totales"] } };
    const report_pdf::ReportInputs in { QDate(2025, 3, 1), QDate(2025, 3, 31), nullptr, QDateTime::currentDateTime() };
    const auto spreads = spreadMs(runs,
        { [&] { ventas_facturas::buildVentasFacturasPdf(listing, in); },
            [&] { detalles_ventas::buildDetallesVentasPdf(detail, in, false); }, [&] { barePdf(rows); },
            [&] { ventas_facturas::buildVentasFacturasPdf(varied, in); } });
    std::printf("%d invoices, %d runs\n", count, runs);
    std::printf(
        "  sales and invoices listing: %.1f ms (%.1f-%.1f)\n", spreads[0].median, spreads[0].min, spreads[0].max);
    std::printf(
        "  sales detail:               %.1f ms (%.1f-%.1f)\n", spreads[1].median, spreads[1].min, spreads[1].max);
    std::printf(
        "  bare QPdfWriter, same rows: %.1f ms (%.1f-%.1f)\n", spreads[2].median, spreads[2].min, spreads[2].max);
    std::printf("  listing / bare: %.2f\n", spreads[0].median / spreads[2].median);
    std::printf("  listing, customers and amounts all different: %.1f ms (%.1f-%.1f)\n", spreads[3].median,
        spreads[3].min, spreads[3].max);
    // Never into the folder it was started from: that is the source tree as
    // often as not, and the documents are outputs of a build.
    const QDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QCoreApplication::applicationDirPath());
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name.arg(count));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("  written: %s\n", qPrintable(path));
        return true;
    };
    const bool listingWritten
        = write(QStringLiteral("ventas_facturas_%1.pdf"), ventas_facturas::buildVentasFacturasPdf(listing, in));
    const bool detailWritten
        = write(QStringLiteral("detalles_ventas_%1.pdf"), detalles_ventas::buildDetallesVentasPdf(detail, in, false));
    return listingWritten && detailWritten ? 0 : 1;
}
