// The delivery route sheet read back from its PDF: the texts top to bottom,
// the one letter page, the address box across the content width, the logo's
// size, the date in the theme colour, and the address and date rules it
// shares with the on-screen sheet.
#include "documents/ruta_delivery_pdf.h"
#include "support/json_text.h"

#include "core/theme_notifier.h"
#include "data/json_cast.h"
#include "pdf_support/pdf_read.h"
#include "services/ventas_service.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QTest>

#include <cstdlib>

namespace {

// Three addresses compete: an unmarked "Casa 1", a second entry marked with the text "1", and the
// customer's own "Col. Palmira". The tests can thus tell from the printed text which one was
// chosen. One city is a text and the other an object, as both forms must be readable.
const char *saleText = R"({
  "id": 7, "updated_at": "2024-03-05 14:30:00", "sucursal": {"nombre": "Centro"},
  "cliente": {"nombre": "Ana López", "telefono": "9999-0000", "direccion": "Col. Palmira",
    "direcciones": [
      {"direccion": "Casa 1", "ciudad": "Tela", "predeterminada": 0},
      {"direccion": "Bloque B", "ciudad": {"nombre": "La Ceiba"}, "departamento": "Atlántida",
       "pais": "Honduras", "predeterminada": "1"}]}
})";

const char *companyText = R"({"razon_social": "Comercial Marva", "logo": "logo.png"})";

// The texts are parsed anew on each call, so a test may change its copy without affecting the
// others. The logo stays unset: the file name in the company is just data here.
ruta_delivery::Content sampleContent()
{
    ruta_delivery::Content content;
    content.venta = j(saleText);
    content.empresa = j(companyText);
    return content;
}

// Each phrase must appear after the previous one.
void verifyInOrder(const QString &text, const QStringList &phrases)
{
    // The search resumes after the end of the previous hit, so one piece of text cannot serve for
    // two phrases. A failing QVERIFY2 returns from this helper and not from the calling test, but
    // the failure is recorded all the same.
    qsizetype from = 0;
    for (const QString &phrase : phrases) {
        const qsizetype at = text.indexOf(phrase, from);
        QVERIFY2(at >= 0,
            qPrintable(QStringLiteral("\"%1\" missing after position %2 in: %3").arg(phrase).arg(from).arg(text)));
        from = at + phrase.size();
    }
}

// Grey means nearly equal channels of middle-to-high brightness: (224, 224, 224) passes, while
// white is above the limit of 240 and black text is below 190.
bool isBorderGrey(QRgb pixel)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    return std::abs(r - g) < 8 && std::abs(g - b) < 8 && g >= 190 && g <= 240;
}

// Pixel positions, both ends included; -1 means that the edge was not found.
struct Edges {
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

// The box drawn in the border grey: the first and last rows that are grey
// across most of the page, and the grey columns at the box's middle height.
Edges greyBox(const QImage &page)
{
    Edges e;
    for (int y = 0; y < page.height(); ++y) {
        int grey = 0;
        // The outer eighths are left out, so the row need not be grey up to the paper's edge. On a
        // page 1224 pixels wide this looks at 918 columns, and more than 826 of them must be grey,
        // which a line of text does not reach.
        for (int x = page.width() / 8; x < page.width() * 7 / 8; ++x)
            grey += isBorderGrey(page.pixel(x, y)) ? 1 : 0;
        if (grey > page.width() * 3 / 4 * 9 / 10) {
            // The first matching row fixes the top, and each later one moves the bottom down.
            if (e.top < 0)
                e.top = y;
            e.bottom = y;
        }
    }
    // Rows less than 4 pixels apart are a single line and not a box. Left and right then stay at
    // -1, which the calling test reports as a missing box.
    if (e.top < 0 || e.bottom - e.top < 4)
        return e;
    // Halfway down, the row crosses the side borders. Greyish pixels of the address text do no
    // harm, since they lie between the borders and only the first and last hits are kept.
    const int middle = (e.top + e.bottom) / 2;
    for (int x = 0; x < page.width(); ++x) {
        if (isBorderGrey(page.pixel(x, middle))) {
            if (e.left < 0)
                e.left = x;
            e.right = x;
        }
    }
    return e;
}

// The rule for a match is passed in, so the same loop counts the red and the indigo of the date.
int countPixels(const QImage &image, const std::function<bool(QRgb)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Full red passes, but pale edge tones such as (255, 128, 128) do not, so the count stays below
// the real area of the letters.
bool isRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90;
}

// The documents' colour is (75, 0, 130): blue 130 is above 100, it exceeds red by 55, and green is
// 0. Plain red fails at the first condition, so no pixel can count for both colours.
bool isIndigo(QRgb p)
{
    // 0x4B0082 and its anti-aliased tones: blue well above red, little green.
    return qBlue(p) > 100 && qBlue(p) - qRed(p) > 40 && qGreen(p) < 60;
}

} // namespace

// The fake server is the one thing the tests share. Qt Test calls initTestCase once before
// everything else and init before each test and each data row, so the sign-in happens once and the
// reset many times.
class TestRutaDeliveryPdf : public QObject {
    Q_OBJECT
private slots:
    // If this check fails, Qt Test skips all the tests of the class instead of letting them fail
    // one by one.
    void initTestCase() { QVERIFY(m_server.signInAs("admin")); }
    void init() { m_server.reset(); }

    // The sheet on paper and the one on screen choose the address by nearly the same rules. The
    // two expected columns differ in two rows: the object without a usable key and the entry whose
    // four parts are empty.
    void addressRules_data()
    {
        QTest::addColumn<QString>("cliente");
        QTest::addColumn<QString>("onPdf");
        QTest::addColumn<QString>("onScreen");

        QTest::newRow("second entry marked with the text 1")
            << R"({"direcciones": [{"direccion": "A", "predeterminada": false},
                                   {"direccion": "B", "ciudad": "Tela", "predeterminada": "1"}]})"
            << "B, Tela"
            << "B, Tela";
        // Both the number 1 and true mark an entry, and the first marked one wins, so C is not
        // reached.
        QTest::newRow("marked with the number 1 or true")
            << R"({"direcciones": [{"direccion": "A"}, {"direccion": "B", "predeterminada": 1},
                                   {"direccion": "C", "predeterminada": true}]})"
            << "B"
            << "B";
        // The text "true" is no mark, although the text "1" is one. With nothing marked, the first
        // entry is taken.
        QTest::newRow("nothing marked takes the first")
            << R"({"direcciones": [{"direccion": "A", "pais": "Honduras", "predeterminada": "true"},
                                   {"direccion": "B", "predeterminada": 0}]})"
            << "A, Honduras"
            << "A, Honduras";
        QTest::newRow("city object with only nombre")
            << R"({"direcciones": [{"direccion": "Casa 4", "ciudad": {"id": 3, "nombre": "La Ceiba"}}]})"
            << "Casa 4, La Ceiba"
            << "Casa 4, La Ceiba";
        // Inside an object the keys are tried in turn until one has a text: name, then nombre, and
        // direccion is accepted too. The entry has no street, so the result starts with the city
        // and without a leading comma.
        QTest::newRow("name wins over nombre, empty name skipped")
            << R"({"direcciones": [{"ciudad": {"name": "Tela", "nombre": "X"},
                                    "departamento": {"name": "", "nombre": "Atlántida"},
                                    "pais": {"direccion": "Honduras"}}]})"
            << "Tela, Atlántida, Honduras"
            << "Tela, Atlántida, Honduras";
        // With none of the known keys, the paper joins the object's non-empty values with spaces,
        // giving "TL 3", while the screen shows the whole object, the empty value included.
        QTest::newRow("object without a usable key")
            << R"({"direcciones": [{"direccion": "Casa 4", "ciudad": {"codigo": "TL", "zona": 3, "x": ""}}]})"
            << "Casa 4, TL 3"
            << "Casa 4, {codigo: TL, zona: 3, x: }";
        // Parts are dropped when empty or null but never trimmed, hence the space before the
        // comma. The number 504 is printed as text.
        QTest::newRow("parts kept untrimmed, empty ones dropped")
            << R"({"direcciones": [{"direccion": " Casa 4 ", "ciudad": "", "departamento": null, "pais": 504}]})"
            << " Casa 4 , 504"
            << " Casa 4 , 504";
        // An entry exists but yields nothing. The paper then stays empty, whereas the screen falls
        // back to the customer's own direccion.
        QTest::newRow("all four parts empty")
            << R"({"direccion": "Col. Palmira", "direcciones": [{"direccion": "", "ciudad": null}]})"
            << ""
            << "Col. Palmira";
        // A text in place of the list counts as having no list, and no error is raised.
        QTest::newRow("no list uses the customer's direccion")
            << R"({"direccion": "Col. Palmira", "direcciones": "Casa"})"
            << "Col. Palmira"
            << "Col. Palmira";
        QTest::newRow("empty list uses the customer's direccion")
            << R"({"direccion": "Col. Palmira", "direcciones": []})"
            << "Col. Palmira"
            << "Col. Palmira";
        QTest::newRow("direccion_predeterminada is not consulted")
            << R"({"direccion_predeterminada": {"direccion": "Otra"}})"
            << ""
            << "";
        QTest::newRow("no customer") << "null"
                                     << ""
                                     << "";
    }
    void addressRules()
    {
        QFETCH(QString, cliente);
        QFETCH(QString, onPdf);
        QFETCH(QString, onScreen);
        // toStdString gives UTF-8, so the accented names survive the way into the JSON parser.
        const Json value = j(cliente.toStdString());
        QCOMPARE(ruta_delivery::pdfAddress(value), onPdf);
        QCOMPARE(ruta_delivery::screenAddress(value), onScreen);
    }

    // The wanted form is day/month/year with a 12-hour clock, shown without any shift to the
    // machine's own zone.
    void dateText_data()
    {
        QTest::addColumn<QString>("updatedAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("afternoon, as written") << R"("2024-03-05 14:30:00")"
                                               << "05/03/2024 02:30 PM";
        QTest::newRow("midnight in UTC stays UTC") << R"("2024-03-05T00:05:00.000000Z")"
                                                   << "05/03/2024 12:05 AM";
        // 14:30 at two hours ahead of UTC is 12:30 in UTC, which is printed as 12:30 PM.
        QTest::newRow("an offset gives the UTC instant") << R"("2024-03-05T14:30:00+02:00")"
                                                         << "05/03/2024 12:30 PM";
        QTest::newRow("not a date-time is shown as received") << R"("ayer por la tarde")"
                                                              << "ayer por la tarde";
        // 30 February must not roll over to 1 March: a date that does not exist is handled like
        // any unreadable text.
        QTest::newRow("impossible date as received") << R"("2024-02-30 10:00:00")"
                                                     << "2024-02-30 10:00:00";
        QTest::newRow("empty") << R"("")"
                               << "";
        QTest::newRow("missing") << "null"
                                 << "";
    }
    void dateText()
    {
        QFETCH(QString, updatedAt);
        QFETCH(QString, shown);
        QCOMPARE(ruta_delivery::formatDate(j(updatedAt.toStdString())), shown);
    }

    void sheetReadsTopToBottomOnOneLetterPage()
    {
        const QByteArray pdf = ruta_delivery::render(sampleContent()).bytes;
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        QCOMPARE(pdftest::pdfPageSizePt(pdf, 0), QSizeF(612, 792));
        const QString text = pdftest::pdfPlainText(pdf);
        // The order is part of the contract: company, branch and date first, then the customer,
        // and the address last.
        verifyInOrder(text,
            { "Comercial Marva", "Sucursal: Centro", "Fecha: 05/03/2024 02:30 PM", "Datos del cliente",
                "Nombre: Ana López", "Teléfono: 9999-0000",
                "Dirección principal:", "Bloque B, La Ceiba, Atlántida, Honduras" });
        // One address is printed and no more: neither the unmarked entry nor the customer's own
        // direccion may appear beside it.
        QVERIFY(!text.contains("Casa 1"));
        QVERIFY(!text.contains("Col. Palmira"));
    }

    // Two rules are tested. The company and branch lines disappear when they have no value, while
    // the labels for the date and the customer stay with nothing after them.
    void missingValuesLeaveTheirLinesOutOrEmpty_data()
    {
        QTest::addColumn<QString>("venta");
        QTest::addColumn<QString>("empresa");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");

        // The four labels are looked for as one phrase. Since the extracted text joins lines with
        // single spaces, this proves that no value stands between them.
        QTest::newRow("no customer")
            << R"({"id": 1, "updated_at": "2024-03-05 14:30:00", "sucursal": {"nombre": "Centro"}})" << companyText
            << QStringList { "Datos del cliente Nombre: Teléfono: Dirección principal:" } << QStringList {};
        // A branch whose name is empty is treated like no branch, so the date follows the company
        // directly. There is no "updated_at" either, and its label remains.
        QTest::newRow("branch without a name")
            << R"({"id": 1, "sucursal": {"nombre": ""}, "cliente": {"nombre": "Ana"}})" << companyText
            << QStringList { "Comercial Marva Fecha:", "Nombre: Ana" } << QStringList { "Sucursal" };
        QTest::newRow("company without a name, sale without a branch")
            << R"({"id": 1, "cliente": {"nombre": "Ana"}})"
            << R"({"razon_social": ""})" << QStringList { "Fecha: Datos del cliente" }
            << QStringList { "Sucursal", "Comercial" };
        QTest::newRow("no company at all")
            << R"({"id": 1, "sucursal": {"nombre": "Norte"}})"
            << "null" << QStringList { "Sucursal: Norte Fecha:" } << QStringList { "Comercial" };
    }
    void missingValuesLeaveTheirLinesOutOrEmpty()
    {
        QFETCH(QString, venta);
        QFETCH(QString, empresa);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        ruta_delivery::Content content;
        content.venta = j(venta.toStdString());
        content.empresa = j(empresa.toStdString());
        const QByteArray pdf = ruta_delivery::render(content).bytes;
        QCOMPARE(pdftest::pdfPageCount(pdf), 1);
        const QString text = pdftest::pdfPlainText(pdf);
        verifyInOrder(text, inOrder);
        for (const QString &phrase : absent)
            QVERIFY2(!text.contains(phrase), qPrintable(text));
    }

    // The box spans the content width (32 pt to 580 pt) and holds the address;
    // without an address it is still drawn, as an empty box.
    void addressBoxSpansTheContentWidth_data()
    {
        QTest::addColumn<bool>("withAddress");
        QTest::newRow("with an address") << true;
        QTest::newRow("empty address") << false;
    }
    void addressBoxSpansTheContentWidth()
    {
        QFETCH(bool, withAddress);
        ruta_delivery::Content content = sampleContent();
        // An empty customer has neither a list nor a direccion, so the address is empty. The
        // change touches this test's own copy.
        if (!withAddress)
            content.venta["cliente"] = Json::object();
        // Two pixels per point put the expected edges at 64 and 1160, and the tolerance of 2
        // pixels is one point on paper.
        const double scale = 2;
        const QImage page = pdftest::renderPdfPage(ruta_delivery::render(content).bytes, 0, 72 * scale);
        QVERIFY(!page.isNull());
        const Edges box = greyBox(page);
        QVERIFY2(box.top >= 0 && box.left >= 0, "no grey box found");
        QVERIFY2(std::abs(box.left - 32 * scale) <= 2, qPrintable(QString::number(box.left)));
        QVERIFY2(std::abs(box.right - 580 * scale) <= 2, qPrintable(QString::number(box.right)));
        // Padding 8 + one 14 pt line + padding 8.
        const double heightPt = (box.bottom - box.top) / scale;
        // The sum is 30 points; the range from 28 to 40 leaves room for the border and for font
        // differences. It also holds for the empty box, which therefore keeps the height of one
        // line.
        QVERIFY2(heightPt > 28 && heightPt < 40, qPrintable(QString::number(heightPt)));
        // The area is drawn in by 4 pixels on each side so that the border does not count as ink.
        // That is what lets the empty box be compared with exactly 0.
        const QRect inside(box.left + 4, box.top + 4, box.right - box.left - 8, box.bottom - box.top - 8);
        const double ink = pdftest::darkFraction(page, inside);
        if (withAddress)
            QVERIFY(ink > 0.01);
        else
            QCOMPARE(ink, 0.0);
        // Nothing is drawn below the box.
        const QRect below(0, box.bottom + 3, page.width(), page.height() - box.bottom - 3);
        // The area starts 3 pixels under the last border row and reaches the end of the page, so a
        // footer would make this fail as well.
        QCOMPARE(pdftest::darkFraction(page, below), 0.0);
    }

    void logoIsTwoHundredPointsWideAboveTheName()
    {
        ruta_delivery::Content content = sampleContent();
        // The picture is twice as wide as high, so a width of 200 points must give a height of
        // 100. It is smaller than that, which shows that the logo is scaled up too.
        QImage logo(100, 50, QImage::Format_RGB32);
        logo.fill(QColor(0, 0, 255));
        content.logo = logo;
        const QImage page = pdftest::renderPdfPage(ruta_delivery::render(content).bytes, 0, 72);
        // Returns the blue share of a rectangle. right() and bottom() of a QRect are the last
        // pixels inside it, so the loops with <= visit exactly width × height pixels.
        auto blueIn = [&page](const QRect &r) {
            int blue = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    blue += (qBlue(page.pixel(x, y)) > 200 && qRed(page.pixel(x, y)) < 60) ? 1 : 0;
            return double(blue) / (r.width() * r.height());
        };
        // At 72 dots per inch a pixel is a point. The logo reaches from 32 to 232 across and from
        // 32 to 132 down, and this rectangle stays 2 points inside it. The next two begin 4 points
        // beyond its right and lower edges, where no blue may be left.
        QVERIFY(blueIn(QRect(34, 34, 196, 96)) > 0.98); // 200 × 100 pt from the top-left margin
        QCOMPARE(blueIn(QRect(236, 34, 40, 96)), 0.0);
        QCOMPARE(blueIn(QRect(34, 136, 196, 20)), 0.0);
        // The texts still follow, the company's name first.
        verifyInOrder(pdftest::pdfPlainText(ruta_delivery::render(content).bytes),
            { "Comercial Marva", "Fecha:", "Dirección principal:" });
    }

    void builderLoadsTheSaleAndDrawsTheDateInThePrimaryColour()
    {
        m_server.reply(
            "GET", "/api/ventas/factura/7", 200, Json { { "venta", j(saleText) }, { "empresa", j(companyText) } });
        auto prefs = std::make_shared<MemoryPreferences>();
        prefs->setInt(theme_keys::primaryColor, 0xFFFF0000);
        // The loader writes here through a reference, so the list has to outlive the task; runTask
        // finishes it before the list is read.
        QStringList logoAskedFor;
        CartaPdfSources sources;
        sources.sale = facturaSaleSource(std::make_shared<VentasService>(m_server.client));
        sources.prefs = prefs;
        // The parameter is taken by value so that the coroutine owns its data. The co_return after
        // the throw is never reached, but it makes the lambda a coroutine: the error then arrives
        // when the task is awaited and not at the call itself.
        sources.loadLogo = [&logoAskedFor](Json empresa) -> QCoro::Task<std::optional<QImage>> {
            logoAskedFor << readString(valueAt(empresa, "logo"));
            throw PlainError(QStringLiteral("sin red")); // a failed fetch leaves the logo out
            co_return std::nullopt;
        };
        const QByteArray pdf = runTask(buildRutaDeliveryPdfCarta(7, sources));
        QCOMPARE(m_server.last().method, std::string("GET"));
        QCOMPARE(m_server.last().path, std::string("/api/ventas/factura/7"));
        // A list with one entry shows that the loader was called exactly once, with the sale's
        // company, before its failure was swallowed.
        QCOMPARE(logoAskedFor, QStringList { "logo.png" });
        verifyInOrder(pdftest::pdfPlainText(pdf), { "Comercial Marva", "Fecha: 05/03/2024 02:30 PM", "Bloque B" });
        const QImage red = pdftest::renderPdfPage(pdf, 0, 144);
        // The stored red must replace the default and not merely join it, so the indigo count has
        // to be exactly 0.
        QVERIFY(countPixels(red, isRed) > 50);
        QCOMPARE(countPixels(red, isIndigo), 0);

        // Without a stored colour the date takes the documents' indigo.
        sources.prefs = std::make_shared<MemoryPreferences>();
        // With no loader at all the sheet must still be built, just as it is when the loader
        // fails.
        sources.loadLogo = nullptr;
        const QImage indigo = pdftest::renderPdfPage(runTask(buildRutaDeliveryPdfCarta(7, sources)), 0, 144);
        QVERIFY(countPixels(indigo, isIndigo) > 50);
        QCOMPARE(countPixels(indigo, isRed), 0);
    }

    // The builder raises instead of returning a sheet without a sale. An HTTP error passes through
    // as such, while a successful reply that lacks "venta" gets a message of its own.
    void builderRaisesWhenTheSaleCannotBeHad_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("not found") << 404 << R"({"message": "Venta no encontrada."})"
                                   << "HttpError";
        QTest::newRow("server error") << 500 << R"({"message": "boom"})"
                                      << "HttpError";
        QTest::newRow("reply without a sale") << 200 << R"({"empresa": {}})"
                                              << "La respuesta no trae la venta";
    }
    void builderRaisesWhenTheSaleCannotBeHad()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, failure);
        m_server.replyText("GET", "/api/ventas/factura/9", status, body.toStdString());
        // Preferences and logo loader stay unset, since each of these cases has to fail on the
        // sale itself.
        CartaPdfSources sources;
        sources.sale = facturaSaleSource(std::make_shared<VentasService>(m_server.client));
        // failureOf turns the task's error into text, so the test can check the kind of error or
        // its message with the same search.
        const QString printed = failureOf(buildRutaDeliveryPdfCarta(9, sources));
        QVERIFY2(printed.contains(failure), qPrintable(printed));
    }

private:
    Testbed m_server;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestRutaDeliveryPdf)
#include "test_ruta_delivery_pdf.moc"
