// The restaurant tables: the form's check and its multipart fields (blank
// keys left out, the stored state sent back), what the list and the detail
// show of a table, and the four screens over the fake backend.
#include "screens/mesas/mesa_form_screen.h"
#include "screens/mesas/mesas_screen.h"
#include "screens/mesas/mesas_state.h"
#include "screens/mesas/ver_mesa_screen.h"
#include "services/mesas_service.h"
#include "support/testbed.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

QStringList fieldsOf(const MultipartForm &form)
{
    QStringList fields;
    for (const MultipartForm::Part &part : form.parts())
        fields << part.name + '=' + QString::fromUtf8(part.value);
    return fields;
}

QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList fields;
    for (const auto &part : request.parts)
        fields << QString::fromStdString(part.name + '=' + part.content);
    return fields;
}

} // namespace

class TestMesaRules : public QObject {
    Q_OBJECT
private slots:
    void buildsTheSavedFields_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("capacidad");
        QTest::addColumn<QString>("comentarios");
        QTest::addColumn<QString>("estado"); // "<none>": none
        QTest::addColumn<bool>("withEstado");
        QTest::addColumn<QStringList>("fields");
        QTest::addRow("all, trimmed") << " Terraza "
                                      << " 8 "
                                      << " Al fondo "
                                      << "Libre" << true
                                      << QStringList { "nombre=Terraza", "capacidad=8", "estado=Libre",
                                             "comentarios=Al fondo" };
        QTest::addRow("blank capacity and comments left out")
            << "Mesa 9"
            << "  "
            << ""
            << "Ocupada" << true << QStringList { "nombre=Mesa 9", "estado=Ocupada" };
        QTest::addRow("no state chosen") << "Mesa 9"
                                         << "4"
                                         << ""
                                         << "<none>" << true << QStringList { "nombre=Mesa 9", "capacidad=4" };
        QTest::addRow("a state outside the list goes back unchanged")
            << "Mesa 9"
            << ""
            << ""
            << "Mantenimiento" << true << QStringList { "nombre=Mesa 9", "estado=Mantenimiento" };
        QTest::addRow("the create form has no state")
            << "Mesa 9"
            << "cuatro"
            << "x"
            << "Libre" << false << QStringList { "nombre=Mesa 9", "capacidad=cuatro", "comentarios=x" };
    }
    void buildsTheSavedFields()
    {
        QFETCH(QString, estado);
        QFETCH(bool, withEstado);
        MesaFormState values;
        QFETCH(QString, nombre);
        QFETCH(QString, capacidad);
        QFETCH(QString, comentarios);
        values.nombre = nombre;
        values.capacidad = capacidad;
        values.comentarios = comentarios;
        if (estado != QLatin1String("<none>"))
            values.estado = estado;
        QVERIFY(values.validate().isEmpty());
        QTEST(fieldsOf(values.toForm(withEstado)), "fields");
    }

    void refusesABlankName()
    {
        MesaFormState values;
        values.nombre = QStringLiteral("   ");
        const FieldErrors expected = { { QStringLiteral("nombre"), QStringLiteral("Ingrese nombre") } };
        QCOMPARE(values.validate(), expected);
    }

    void fillsTheFormFromARecord()
    {
        MesaFormState values;
        values.fill(j(R"({"nombre": "Terraza", "capacidad": 8})"));
        QCOMPARE(values.capacidad, QStringLiteral("8"));
        QCOMPARE(values.comentarios, QString());
        QVERIFY2(!values.estado, "a table without a state opens with none chosen");
        values.fill(j(R"([1, 2])"));
        QCOMPARE(values.nombre, QStringLiteral("Terraza"));
    }

    void showsWhatIsMissing()
    {
        const Json page = mesas::listPage(j(R"([{"id": 1, "nombre": "A"}, 5, {"id": 2, "capacidad": 4,
            "estado": "Ocupada"}])"));
        QCOMPARE(page["data"].size(), size_t(2));
        const Json &sinNada = page["data"][0];
        QCOMPARE(mesas::capacidadEnLista(sinNada), QStringLiteral("-"));
        QCOMPARE(mesas::estadoEnLista(sinNada), QStringLiteral("Libre"));
        QCOMPARE(mesas::detalle(sinNada, "estado"), QStringLiteral("-"));
        QCOMPARE(mesas::detalle(sinNada, "capacidad"), QStringLiteral("-"));
        QCOMPARE(mesas::capacidadEnLista(page["data"][1]), QStringLiteral("4"));
        QCOMPARE(mesas::estadoEnLista(page["data"][1]), QStringLiteral("Ocupada"));
        QCOMPARE(mesas::detalle(j(R"({"comentarios": ""})"), "comentarios"), QStringLiteral("-"));
        QCOMPARE(mesas::verPath(sinNada).value_or(QString()), QStringLiteral("/mesas/ver/1"));
        QVERIFY(!mesas::editarPath(j(R"({"nombre": "sin id"})")));
    }
};

class TestMesasScreens : public QObject {
    Q_OBJECT

    DemoRules demoRules;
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
        ToastService::dismiss();
    }

    void listsAndSearchesTheTables()
    {
        MesasScreen screen(service(), m_bed.session.get(), nullptr);
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);
        QCOMPARE(m_bed.last().rawQuery, std::string());
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 4 mesas"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && !screen.list()->nextButton()->isEnabled());
        QVERIFY(screen.newAction()->isVisible());

        const QList<std::pair<QString, std::string>> searches = {
            { QStringLiteral("  Terraza  "), "busqueda=Terraza" },
            { QStringLiteral("a&b=c"), "busqueda=a%26b%3Dc" },
            { QStringLiteral("   "), "" },
        };
        for (const auto &[typed, query] : searches) {
            const int before = m_bed.requestsTo("GET", "/api/mesas");
            screen.list()->searchField()->setText(typed);
            QTest::keyClick(screen.list()->searchField(), Qt::Key_Return);
            QVERIFY(m_bed.waitForSettled("GET", "/api/mesas", before + 1));
            QCOMPARE(m_bed.last().rawQuery, query);
        }
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);

        m_bed.reply("GET", "/api/mesas", 200, j(R"({"data": []})"));
        screen.refreshAction()->trigger();
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 0 mesas"));
        QCOMPARE(screen.list()->emptyLabel()->text(), QStringLiteral("Sin mesas"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));

        m_bed.reply("GET", "/api/mesas", 500, j(R"({"message": "caído"})"));
        screen.refreshAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando mesas: ")));
    }

    void offersOnlyWhatTheUserMayDo()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("mesas.ver") }));
        bed.reply("GET", "/api/mesas", 200, j(R"([{"id": 1, "nombre": "Barra"}])"));
        MesasScreen screen(std::make_shared<MesasService>(bed.client), bed.session.get(), nullptr);
        QVERIFY(!screen.newAction()->isVisible());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
    }

    void createsATableWithOnePress()
    {
        CrearMesaScreen screen(service(), nullptr);
        QVERIFY(!screen.estado());
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Ingrese nombre"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/mesas/store"), 0);

        screen.nombre()->setText(QStringLiteral(" Barra "));
        screen.capacidad()->setText(QStringLiteral(" "));
        screen.comentarios()->setPlainText(QStringLiteral("Junto a la caja"));
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger(); // disabled while the first is out
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/store"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Mesa creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/mesas/store"), 1);
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Barra", "comentarios=Junto a la caja" }));
    }

    void keepsTheFormWhenACreateFails()
    {
        m_bed.reply("POST", "/api/mesas/store", 409, j(R"({"message": "Falla"})"));
        CrearMesaScreen screen(service(), nullptr);
        screen.nombre()->setText(QStringLiteral("Barra"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al crear: Falla"));
        QCOMPARE(screen.nombre()->text(), QStringLiteral("Barra"));
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

    void editsATableKeepingAStateOutsideTheList()
    {
        m_bed.reply("GET", "/api/mesas/3", 200,
            j(R"({"id": 3, "nombre": "Terraza", "capacidad": 8, "estado": "Mantenimiento"})"));
        EditarMesaScreen screen(service(), nullptr, 3);
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Loading);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen.nombre()->text(), QStringLiteral("Terraza"));
        QCOMPARE(screen.capacidad()->text(), QStringLiteral("8"));
        QCOMPARE(screen.estado()->currentIndex(), -1);
        screen.capacidad()->clear();
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Loading);
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/update/3"));
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Terraza", "estado=Mantenimiento" }));

        screen.estado()->setCurrentIndex(1);
        emit screen.estado()->activated(1);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/update/3", 2));
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Terraza", "estado=Ocupada" }));
    }

    void showsATableOrSaysItWasNotFound()
    {
        {
            VerMesaScreen screen(service(), m_bed.session.get(), nullptr, 2);
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            QCOMPARE(screen.title()->text(), QStringLiteral("Mesa 2"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Capacidad: ")), QStringLiteral("2"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Comentarios: ")), QStringLiteral("Junto a la ventana"));
            QVERIFY(screen.editAction()->isVisible());
            QVERIFY(screen.notFound()->isHidden());
        }
        const QList<std::pair<int, std::string>> replies = { { 200, "[1, 2]" }, { 404, R"({"message": "No"})" } };
        for (const auto &[status, body] : replies) {
            ToastService::dismiss();
            m_bed.replyText("GET", "/api/mesas/9", status, body);
            VerMesaScreen screen(service(), m_bed.session.get(), nullptr, 9);
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            QVERIFY(!screen.notFound()->isHidden());
            QVERIFY(!screen.editAction()->isVisible());
            if (status == 200)
                QVERIFY(!ToastService::current());
            else
                QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando mesa: ")));
        }
    }

private:
    std::shared_ptr<MesasService> service() { return std::make_shared<MesasService>(m_bed.client); }

    Testbed m_bed;
    std::unique_ptr<QWidget> m_host;
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestMesaRules)
MARVA_TEST_MAIN(TestMesasScreens)
#include "test_mesas.moc"
