// How long the letter-size invoice takes to lay out and write as PDF, for
// 50, 200 and 1,000 product lines, against a bare QPdfWriter drawing the
// same texts (the product, quantity, price and total of every line, 40 lines
// a Letter page, in the same font) with nothing around them: no header,
// table rules, totals box or amount in words. Median (min-max) of runs
// taking turns; the first run of each is untimed (font loading).
#include "documents/factura_carta_pdf.h"
#include "documents/letter_fixtures.h"

#include "bench_timing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using bench_timing::Spread;
using bench_timing::spreadMs;

Json invoiceWithLines(int count)
{
    Json venta = letter_fixture::factura();
    venta["detalles"] = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string name = "Producto de prueba " + std::to_string(i + 1);
        venta["detalles"].push_back(letter_fixture::linea(name.c_str(), 1 + i % 4, 12.5 + i % 50, "COD-1"));
    }
    return venta;
}

QByteArray barePdf(const Json &venta)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Noto Sans"), 9));
    int row = 0;
    for (const Json &line : venta.at("detalles")) {
        if (row == 40) {
            writer.newPage();
            row = 0;
        }
        const double cantidad = line.at("cantidad").get<double>();
        const double precio = line.at("precio").get<double>();
        const int y = 60 + row * 16;
        painter.drawText(40, y, QString::fromStdString(line.at("producto").at("nombre").get<std::string>()));
        painter.drawText(330, y, QString::number(cantidad));
        painter.drawText(400, y, QString::number(precio, 'f', 2));
        painter.drawText(500, y, QString::number(cantidad * precio, 'f', 2));
        ++row;
    }
    painter.end();
    return buffer.data();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;

    volatile qsizetype sink = 0;
    std::printf("median (min-max) of %d runs, taking turns\n", runs);
    for (const int count : { 50, 200, 1000 }) {
        FacturaCartaContent content;
        content.venta = invoiceWithLines(count);
        content.empresa = letter_fixture::empresa();
        const std::vector<Spread> ms = spreadMs(runs,
            {
                [&] { sink = sink + renderFacturaCarta(content).bytes.size(); },
                [&] { sink = sink + barePdf(content.venta).size(); },
            });
        std::printf("%4d lines: invoice %7.2f ms (%.2f-%.2f)   bare QPdfWriter %7.2f ms (%.2f-%.2f)   ratio %.2f\n",
            count, ms[0].median, ms[0].min, ms[0].max, ms[1].median, ms[1].min, ms[1].max, ms[0].median / ms[1].median);
    }
    return 0;
}
