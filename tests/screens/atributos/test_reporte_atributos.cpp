// The sales-by-attribute report: the first month's day to today, the
// condition rows (bound to an attribute or free) and what of them is sent,
// the request body, and the reply's chips and lines as the backend wrote
// them, over the fake backend.
#include "core/clock.h"
#include "screens/atributos/reporte_atributos_card.h"
#include "screens/atributos/reporte_atributos_state.h"
#include "services/atributos_service.h"
#include "services/reportes_service.h"
#include "support/testbed.h"
#include "support/toast_text.h"
#include "ui/date_fields.h"
#include "ui/frames/json_table_model.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using atributos::Condicion;
using atributos::ReporteAtributosState;

namespace {

// Ids come as a number, as numeric text and as text that is no number, to check how each is read.
// " Sabor " carries blanks so that the suggestion "sabor" has to match it loosely, while the
// suggestion "Color" names no attribute.
const char *const foraneas = R"({"categorias": [{"id": 1, "nombre": "Bebidas"}, {"id": "2", "nombre": "Comidas"}],
    "marcas": [{"id": 5, "nombre": "Café Montaña"}],
    "atributos": [{"id": 1, "nombre": "Tamaño"}, {"id": "x", "nombre": "Roto"}, {"id": "3", "nombre": " Sabor "}],
    "atributos_sugeridos": ["sabor", "Color"]})";

// A clock stopped on 5 March 2024, so the card's default range is 2024-03-01 to 2024-03-05 on
// whatever day the test runs.
class Fixed : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 5), QTime(12, 0)); }
};

} // namespace

// Checks the report at two levels. The first two tests call ReporteAtributosState directly, with
// no widget or request; the last two drive the card, which sends its requests through the bed's
// client. The toast host is separate from the card, so the toasts can be read whichever card is
// alive.
class TestReporteAtributos : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_bed.signInAs("admin"));
        m_host = std::make_unique<QWidget>();
        ToastService::setMessengerHost(m_host.get());
    }
    void cleanupTestCase() { ToastService::setMessengerHost(nullptr); }
    void init()
    {
        m_bed.reset();
        // The failure test reads the toast text, so none may be left from an earlier test.
        ToastService::dismiss();
    }

    void buildsTheConditionsSent()
    {
        ReporteAtributosState state(QDate(2024, 3, 5));
        QCOMPARE(state.fechaDesde, QStringLiteral("2024-03-01"));
        QCOMPARE(state.fechaHasta, QStringLiteral("2024-03-05"));
        state.applyLookups(j(foraneas));
        QCOMPARE(state.atributoOptions().size(), 2); // "x" does not read as an id
        // A suggestion that names an attribute, ignoring case and blanks, binds to it.
        state.agregarFiltro(QStringLiteral("sabor"));
        // The id "3" was read as the number 3. A bound row keeps its name empty, because the id
        // stands for it.
        QCOMPARE(state.filas().last(), (Condicion { 3, "", "" }));
        state.agregarFiltro(QStringLiteral("Color"));
        // No attribute is called "Color", so the row stays free and carries the suggestion as its
        // name.
        QCOMPARE(state.filas().last(), (Condicion { std::nullopt, "Color", "" }));
        // Three empty rows, at indexes 2, 3 and 4, one for each case written below.
        state.agregarFiltro();
        state.agregarFiltro();
        state.agregarFiltro();
        // The row keeps the value as typed and condiciones() trims it: "  Coco " is sent as
        // "Coco", yet the row still holds the blanks further down.
        state.escribirValor(0, QStringLiteral("  Coco "));
        state.escribirValor(1, QStringLiteral(" Rojo"));
        state.escribirValor(2, QStringLiteral("sin atributo ni nombre")); // left out
        state.elegirAtributo(3, 1); // a blank value: left out
        state.escribirNombre(4, QStringLiteral("  Talla "));
        state.escribirValor(4, QStringLiteral("M"));
        // Of five rows three are sent: row 0 by its id, rows 1 and 4 by their names. Row 2 has a
        // value but no attribute or name, row 3 an attribute but no value. A condition carries
        // either "atributo_id" or "nombre", not both.
        QCOMPARE(QString::fromUtf8(dumpJson(state.condiciones())),
            QStringLiteral(R"([{"atributo_id":3,"valor":"Coco"},{"nombre":"Color","valor":"Rojo"},)"
                           R"({"nombre":"Talla","valor":"M"}])"));
        // A typed name frees the row; picking an attribute empties the name.
        state.escribirNombre(0, QStringLiteral("Otro"));
        QCOMPARE(state.filas()[0].atributoId, std::nullopt);
        state.elegirAtributo(0, 1);
        // Only the name was emptied; the value typed earlier survives both changes of attribute.
        QCOMPARE(state.filas()[0], (Condicion { 1, "", "  Coco " }));
        state.quitarFila(0);
        QCOMPARE(state.filas().size(), 4);
        // With no argument value the category comes from the state's own field, which is kept as
        // text: none before it is set, then "2" read as the number 2.
        QCOMPARE(state.lookupCategory(std::nullopt), std::nullopt);
        state.categoria = QStringLiteral("2");
        QCOMPARE(state.lookupCategory(std::nullopt), std::optional<qint64>(2));
    }

    void showsTheReplyAsItCame()
    {
        ReporteAtributosState state(QDate(2024, 3, 5));
        state.applyResult(j(R"({"data": [{"producto": "Café", "cantidad_vendida": 3.0, "total_vendido": 1234.5,
            "atributos": [{"nombre": "Tamaño", "valor": "Grande"}, {"nombre": "Sabor"}]}]})"));
        // The chips come from "resumen" alone. Without it they show 0, although the row has 3.0
        // units sold.
        QCOMPARE(state.chips(), QStringList({ "Productos: 0", "Ventas: 0", "Unidades: 0", "Total: L 0" }));
        // Pairs are joined by " | ", and a missing "valor" leaves nothing after the colon.
        QCOMPARE(atributos::atributosTexto(state.lineas()[0]), QStringLiteral("Tamaño: Grande | Sabor: "));
        // The number keeps the decimal it came with, so 3.0 is not shortened to 3.
        QCOMPARE(atributos::shown(state.lineas()[0]["cantidad_vendida"]), QStringLiteral("3.0"));
        QCOMPARE(atributos::shown(state.lineas()[0]["total_vendido"]), QStringLiteral("1234.5"));
        state.applyResult(j(R"({"data": [{}], "resumen": {"productos": 2, "ventas_distintas": 5,
            "unidades_vendidas": 9, "total_vendido": "1234.50"}})"));
        // "total_vendido" is text here, so its final zero is kept: "1234.50".
        QCOMPARE(state.chips(), QStringList({ "Productos: 2", "Ventas: 5", "Unidades: 9", "Total: L 1234.50" }));
    }

    void runsTheReportFromTheCard()
    {
        m_bed.reply("GET", "/api/atributos/foraneas", 200, j(foraneas));
        m_bed.reply("POST", "/api/reportes/ventas-atributos", 200,
            j(R"({"data": [{"producto": "Café", "categoria": "Bebidas", "marca": "Café Montaña",
                 "cantidad_vendida": 3, "total_vendido": 75, "atributos": [{"nombre": "Tamaño", "valor": "Grande"}]}],
                 "resumen": {"productos": 1, "ventas_distintas": 2, "unidades_vendidas": 3, "total_vendido": 75}})"));
        ReporteAtributosCard card(std::make_shared<AtributosService>(m_bed.client),
            std::make_shared<ReportesService>(m_bed.client), std::make_shared<Fixed>());
        QCOMPARE(card.emptyText(), QStringLiteral("Todavía no hay resultados para mostrar."));
        QCOMPARE(card.categoriaField()->currentText(), QStringLiteral("Todas"));
        QCOMPARE(card.desdeField()->text(), QStringLiteral("2024-03-01"));
        // "Todas" plus the two categories; polled because the lookups arrive after the card is
        // built.
        QTRY_COMPARE(card.categoriaField()->count(), 3);
        // A category reloads the lookups for it; a brand loads nothing.
        card.categoriaField()->setCurrentIndex(2);
        // QComboBox emits activated() only for a user's choice, not for setCurrentIndex(), so the
        // test emits it. Index 2 is "Comidas", whose id came as the text "2".
        emit card.categoriaField()->activated(2);
        QVERIFY(m_bed.waitForRequests("GET", "/api/atributos/foraneas", 2));
        QCOMPARE(m_bed.lastTo("GET", "/api/atributos/foraneas").rawQuery, std::string("categoria_id=2"));
        card.marcaField()->setCurrentIndex(1);
        emit card.marcaField()->activated(1);
        card.agregarSugerido(QStringLiteral("Color"));
        // "Color" matches no attribute, so the row is a free one and its name is sent in the body
        // below.
        QTRY_COMPARE(card.filas().size(), 1);
        card.filas()[0].valor->setText(QStringLiteral(" Rojo "));
        // QLineEdit::setText() does not emit textEdited(), so typing is imitated by emitting it.
        emit card.filas()[0].valor->textEdited(card.filas()[0].valor->text());
        card.ejecutar();
        // Checked before the event loop runs again, so the first run is still under way when the
        // second call comes.
        QVERIFY(!card.generarButton()->isEnabled());
        card.ejecutar(); // while one runs, nothing more is sent
        QVERIFY(m_bed.waitForSettled("POST", "/api/reportes/ventas-atributos"));
        QTRY_COMPARE(card.chipTexts(), QStringList({ "Productos: 1", "Ventas: 2", "Unidades: 3", "Total: L 75" }));
        QCOMPARE(m_bed.requestsTo("POST", "/api/reportes/ventas-atributos"), 1);
        // One request when the card opened and one for the category; the brand and the report
        // added none.
        QCOMPARE(m_bed.requestsTo("GET", "/api/atributos/foraneas"), 2);
        // The choices appear as ids: category 2 from the text "2", brand 5 from index 1. The value
        // " Rojo " is trimmed.
        QCOMPARE(QString::fromUtf8(m_bed.lastTo("POST", "/api/reportes/ventas-atributos").body),
            QStringLiteral(R"({"fecha_desde":"2024-03-01","fecha_hasta":"2024-03-05","categoria_id":2,"marca_id":5,)"
                           R"("atributos":[{"nombre":"Color","valor":"Rojo"}]})"));
        // Columns 4 and 5 are the total with its currency sign and the attributes joined as one
        // text.
        QCOMPARE(card.resultModel()->text(0, 4), QStringLiteral("L 75"));
        QCOMPARE(card.resultModel()->text(0, 5), QStringLiteral("Tamaño: Grande"));
        QVERIFY(card.generarButton()->isEnabled());
    }

    void keepsTheResultsWhenARunFails()
    {
        m_bed.reply("GET", "/api/atributos/foraneas", 403, j(R"({"message": "Sin acceso"})"));
        // A 200 whose body is a list and not an object, so the run fails on the shape of the reply
        // and not on its status.
        m_bed.reply("POST", "/api/reportes/ventas-atributos", 200, j(R"([1])"));
        ReporteAtributosCard card(std::make_shared<AtributosService>(m_bed.client),
            std::make_shared<ReportesService>(m_bed.client), std::make_shared<Fixed>());
        // Waited for first, so that the toast read after the run is the run's own. The failed
        // lookups do not stop the report from being sent.
        QTRY_VERIFY(toastText().startsWith(QStringLiteral("Error cargando filtros: ")));
        card.ejecutar();
        QVERIFY(m_bed.waitForSettled("POST", "/api/reportes/ventas-atributos"));
        // The button is enabled again once the run has ended, with a failure too.
        QTRY_VERIFY(card.generarButton()->isEnabled());
        QCOMPARE(toastText(), QStringLiteral("Error generando reporte: Exception: Respuesta inválida del reporte"));
        QCOMPARE(card.emptyText(), QStringLiteral("Todavía no hay resultados para mostrar."));
        // With nothing chosen the category and brand keys are left out, while "atributos" is sent
        // as an empty list.
        QCOMPARE(QString::fromUtf8(m_bed.lastTo("POST", "/api/reportes/ventas-atributos").body),
            QStringLiteral(R"({"fecha_desde":"2024-03-01","fecha_hasta":"2024-03-05","atributos":[]})"));
    }

private:
    Testbed m_bed;
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestReporteAtributos)
#include "test_reporte_atributos.moc"
