// The restaurant tables: the form's check and its multipart fields (blank
// keys left out, the stored state sent back), what the list and the detail
// show of a table, and the four screens over the fake backend.
#include "screens/mesas/mesas_screens.h"
#include "screens/mesas/mesas_state.h"
#include "services/mesas_service.h"
#include "support/screen_host.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/form_view.h"
#include "ui/frames/json_table_model.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/paged_list_view.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Flattens a form into "name=value" texts in the order of its parts. Comparing the whole list then
// checks three things at once: the values, their order, and that a field meant to be left out is
// really absent.
QStringList fieldsOf(const MultipartForm &form)
{
    QStringList fields;
    for (const MultipartForm::Part &part : form.parts())
        fields << part.name + '=' + QString::fromUtf8(part.value);
    return fields;
}

// The same flattening as fieldsOf, but of what the backend received, so the screen tests cover the
// multipart request as it was sent and not just the form object.
QStringList partsOf(const FakeBackend::RecordedRequest &request)
{
    QStringList fields;
    for (const auto &part : request.parts)
        fields << QString::fromStdString(part.name + '=' + part.content);
    return fields;
}

} // namespace

// Checks the rules for tables without a screen or a backend: module values turned into form
// fields, a record turned into module values, and the texts shown for missing data.
class TestMesaRules : public QObject {
    Q_OBJECT
private slots:
    // In each row the name is sent first, then capacity, state and comments, with blank ones left
    // out. The capacity is passed on as typed: "cuatro" goes through unchanged, because toForm
    // does not test for a number.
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
        // The state is set among the values here, yet withEstado is false, so it must not appear
        // among the fields.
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
        QFETCH(QString, nombre);
        QFETCH(QString, capacidad);
        QFETCH(QString, comentarios);
        ModuleValues values;
        values.set(QStringLiteral("nombre"), nombre);
        values.set(QStringLiteral("capacidad"), capacidad);
        values.set(QStringLiteral("comentarios"), comentarios);
        if (estado != QLatin1String("<none>"))
            values.set(QStringLiteral("estado"), estado);
        QTEST(fieldsOf(mesas::toForm(values, withEstado)), "fields");
    }

    // A number in the record becomes text for its field, 8 turning into "8". A missing comment
    // reads as empty, and a missing state leaves nothing chosen instead of preselecting an entry
    // that a save would then send.
    void fillsTheFormFromARecord()
    {
        const ModuleDescription m = mesasModulo(nullptr);
        const ModuleValues values
            = module_frame::valuesOf(j(R"({"nombre": "Terraza", "capacidad": 8})"), m.fields, true);
        QCOMPARE(values.raw(QStringLiteral("capacidad")), QStringLiteral("8"));
        QCOMPARE(values.raw(QStringLiteral("comentarios")), QString());
        QVERIFY2(!values.choice(QStringLiteral("estado")), "a table without a state opens with none chosen");
        QVERIFY(!module_frame::valuesOf(j("{}"), m.fields, false).has(QStringLiteral("estado")));
    }

    void showsWhatIsMissing()
    {
        // The 5 is not a record and is dropped, so the page holds two tables. The reference taken
        // below points into this page, which has to stay alive while it is used.
        const Json page = mesas::listPage(j(R"([{"id": 1, "nombre": "A"}, 5, {"id": 2, "capacidad": 4,
            "estado": "Ocupada"}])"));
        QCOMPARE(page["data"].size(), size_t(2));
        const Json &sinNada = page["data"][0];
        QCOMPARE(mesas::capacidadEnLista(sinNada), QStringLiteral("-"));
        // The list and the detail treat a missing state differently: the list assumes "Libre",
        // while the detail shows a dash. A missing capacity is a dash in both, and an empty
        // comment is shown like a missing one.
        QCOMPARE(mesas::estadoEnLista(sinNada), QStringLiteral("Libre"));
        QCOMPARE(mesas::detalle(sinNada, "estado"), QStringLiteral("-"));
        QCOMPARE(mesas::detalle(sinNada, "capacidad"), QStringLiteral("-"));
        QCOMPARE(mesas::capacidadEnLista(page["data"][1]), QStringLiteral("4"));
        QCOMPARE(mesas::estadoEnLista(page["data"][1]), QStringLiteral("Ocupada"));
        QCOMPARE(mesas::detalle(j(R"({"comentarios": ""})"), "comentarios"), QStringLiteral("-"));
    }
};

// Runs the list, create, edit and detail screens over one ScreenHost, which supplies the signed-in
// session, the scripted backend and a navigator whose moves are recorded as text. init() starts
// each test on that host anew, and a test sets its special replies before making the screen that
// needs them. Saves are checked by the parts received, navigation by the recorded moves.
class TestMesasScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_host.signInAs("admin")); }
    void cleanupTestCase() { m_host.release(); }
    void init() { m_host.startTest(); }

    // No list reply is set at the start, so the four tables are the ones the host already
    // provides. The query is empty because the list asks for no page or filter, and everything
    // fits on page "1 / 1" with both page buttons off.
    void listsAndSearchesTheTables()
    {
        MesasScreen screen(service(), m_bed.session.get(), m_host.nav());
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);
        QCOMPARE(m_bed.last().rawQuery, std::string());
        QCOMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 4 mesas"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!screen.list()->previousButton()->isEnabled() && !screen.list()->nextButton()->isEnabled());
        QVERIFY(screen.addAction()->isVisible());
        QCOMPARE(screen.rowActionTexts(), (QStringList { QStringLiteral("Ver"), QStringLiteral("Editar") }));

        // The typed text is trimmed and then percent-encoded: the "&" and "=" of "a&b=c" become
        // %26 and %3D, so they cannot split the query into more parameters. A blank search sends
        // no query at all.
        const QList<std::pair<QString, std::string>> searches = {
            { QStringLiteral("  Terraza  "), "busqueda=Terraza" },
            { QStringLiteral("a&b=c"), "busqueda=a%26b%3Dc" },
            { QStringLiteral("   "), "" },
        };
        for (const auto &[typed, query] : searches) {
            // The count is taken anew for each search, so the wait below is for exactly one more
            // request. The short pause after typing gives a search started by the typing itself
            // time to show up in the count.
            const int before = m_bed.requestsTo("GET", "/api/mesas");
            screen.list()->searchField()->setText(typed);
            QTest::qWait(20);
            QCOMPARE(m_bed.requestsTo("GET", "/api/mesas"), before); // only Enter searches
            QTest::keyClick(screen.list()->searchField(), Qt::Key_Return);
            QVERIFY(m_bed.waitForSettled("GET", "/api/mesas", before + 1));
            QCOMPARE(m_bed.last().rawQuery, query);
        }
        QTRY_COMPARE(screen.list()->model()->rowCount(), 4);

        m_bed.reply("GET", "/api/mesas", 200, j(R"({"data": []})"));
        // The action is off while a load runs, and triggering a disabled action does nothing, so
        // the test waits for it before each refresh.
        QTRY_VERIFY(screen.refreshAction()->isEnabled());
        screen.refreshAction()->trigger();
        QVERIFY(!screen.refreshAction()->isEnabled()); // off while loading
        QTRY_COMPARE(screen.list()->totalLabel()->text(), QStringLiteral("Total: 0 mesas"));
        QCOMPARE(screen.list()->emptyLabel()->text(), QStringLiteral("Sin mesas"));
        QCOMPARE(screen.list()->pageLabel()->text(), QStringLiteral("1 / 1"));

        m_bed.reply("GET", "/api/mesas", 500, j(R"({"message": "caído"})"));
        QTRY_VERIFY(screen.refreshAction()->isEnabled());
        screen.refreshAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando mesas: ")));
    }

    // At any width one card holds a row per table: the name, the capacity and
    // state under it, "Ver" outlined and "Editar" filled at the row's end, and
    // the footer a bar in the theme's main colour.
    void drawsEachTableAsARowOfOneCard()
    {
        // Each table lacks one value: the first has no state and the second no capacity, so both
        // fallbacks appear in the subtitles. This reply is a bare array, while the search test
        // also uses an object with "data"; the list takes either.
        m_bed.reply("GET", "/api/mesas", 200,
            j(R"([{"id": 1, "nombre": "Terraza", "capacidad": 4}, {"id": 2, "nombre": "Barra", "estado": "Ocupada"}])"));
        QWidget window;
        window.resize(1366, 700);
        auto *screen = new MesasScreen(service(), m_bed.session.get(), m_host.nav(), {}, &window);
        // The window has no layout to stretch the screen, so it is given the window's size by
        // hand. The width matters, as the point is that a wide window still shows cards.
        screen->resize(window.size());
        window.show();
        PagedListView *list = screen->list();
        QTRY_COMPARE(list->model()->rowCount(), 2);
        QTRY_VERIFY(list->cards()->isVisible());
        QVERIFY2(!list->table()->isVisible(), "a wide window shows the rows too, not a table");
        QVERIFY(list->cardDelegate()->rowsLook());

        const QModelIndex terraza = list->model()->index(0, 0);
        const QModelIndex barra = list->model()->index(1, 0);
        CardDelegate *rows = list->cardDelegate();
        QCOMPARE(rows->titleOf(terraza), QStringLiteral("Terraza"));
        QCOMPARE(rows->subtitleOf(terraza), QStringLiteral("Capacidad: 4 • Estado: Libre"));
        QCOMPARE(rows->subtitleOf(barra), QStringLiteral("Capacidad: - • Estado: Ocupada"));
        QCOMPARE(rows->lines(terraza), QStringList());
        // The card is as tall as its two rows: no empty card under them.
        QTRY_COMPARE(list->cards()->viewport()->height(), list->cards()->visualRect(barra).bottom() + 1);

        // The buttons stand at the row's end: "Ver" before "Editar", "Editar"
        // filled with the main colour, "Ver" only outlined in it.
        const QRect row = list->cards()->visualRect(terraza);
        // The index counts the row's actions from the left, 0 for "Ver" and 1 for "Editar". The
        // rectangles are in viewport coordinates, so the clicks further down can use them
        // directly.
        const QRect ver = rows->actionRect(row, 0);
        const QRect editar = rows->actionRect(row, 1);
        QVERIFY2(ver.left() > row.center().x() && editar.left() > ver.right(), "the buttons stand at the row's end");
        QVERIFY(row.contains(editar) && editar.right() < list->cards()->viewport()->width());
        QTRY_VERIFY(!list->cards()->viewport()->grab().isNull());
        const QImage image = list->cards()->viewport()->grab().toImage();
        const QColor accent = style_roles::color(style_roles::Tone::Accent, list->cards()->palette());
        // Reads one pixel 4 in from the button's left edge at half its height: past the outline,
        // so a filled button gives the accent colour there and an outlined one the colour behind
        // it.
        const auto inside
            = [&image](const QRect &button) { return QColor(image.pixel(button.left() + 4, button.center().y())); };
        QCOMPARE(inside(editar), accent);
        QVERIFY2(inside(ver) != accent, "\"Ver\" is outlined, not filled");

        // The buttons are painted by the delegate and are not widgets, so the click goes to the
        // viewport at the button's centre. The id in the recorded route shows that the right row
        // was hit.
        QTest::mouseClick(list->cards()->viewport(), Qt::LeftButton, {}, editar.center());
        QTRY_COMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /mesas/editar/1") });
        QTest::mouseClick(list->cards()->viewport(), Qt::LeftButton, {},
            rows->actionRect(list->cards()->visualRect(barra), 0).center());
        QTRY_COMPARE(m_host.moves->moves.size(), 2);
        QCOMPARE(m_host.moves->moves.last(), QStringLiteral("replace /mesas/ver/2"));

        QVERIFY(list->footer()->isVisible());
        QCOMPARE(list->footer()->property("styleRole").toString(), style_roles::nameOf(StyleRole::PrimaryBar));
        QCOMPARE(list->totalLabel()->text(), QStringLiteral("Total: 2 mesas"));
        QCOMPARE(list->pageLabel()->text(), QStringLiteral("1 / 1"));
        QVERIFY(!list->previousButton()->isEnabled() && !list->nextButton()->isEnabled());
    }

    // "Ver" and "Editar" in the rows and the action for a new table each depend on their own
    // permission. Someone who may just create gets no row commands, although the list itself is
    // still loaded.
    void offersOnlyWhatTheUserMayDo_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<bool>("nueva");
        QTest::addRow("view only") << QStringList { "mesas.ver" } << QStringList { "Ver" } << false;
        QTest::addRow("view and edit") << QStringList { "mesas.ver", "mesas.editar" } << QStringList { "Ver", "Editar" }
                                       << false;
        QTest::addRow("create only") << QStringList { "mesas.crear" } << QStringList() << true;
    }
    void offersOnlyWhatTheUserMayDo()
    {
        QFETCH(QStringList, permissions);
        // Needs a bed of its own, because the shared one is signed in as admin and would offer
        // every command. The navigator can still be shared, as no move is checked here.
        Testbed bed;
        QVERIFY(bed.signInHolding(permissions));
        bed.reply("GET", "/api/mesas", 200, j(R"([{"id": 1, "nombre": "Barra"}])"));
        MesasScreen screen(std::make_shared<MesasService>(bed.client), bed.session.get(), m_host.nav());
        QTEST(screen.addAction()->isVisible(), "nueva");
        QTEST(screen.rowActionTexts(), "commands");
        QTRY_COMPARE(screen.list()->model()->rowCount(), 1);
    }

    // The first save, with no name, must stop at the form's check and send nothing. The second is
    // triggered twice but sent once, and on success the screen replaces itself with the list.
    void createsATableWithOnePress()
    {
        CrearMesaScreen screen(service(), m_host.nav());
        QVERIFY(!screen.field(QStringLiteral("estado")));
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.form()->errorOf(QStringLiteral("nombre")), QStringLiteral("Ingrese nombre"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/mesas/store"), 0);

        // The name is sent trimmed and the blank capacity is left out, so the request has two
        // parts where the form has three fields.
        line(screen, "nombre")->setText(QStringLiteral(" Barra "));
        line(screen, "capacidad")->setText(QStringLiteral(" "));
        text(screen, "comentarios")->setPlainText(QStringLiteral("Junto a la caja"));
        screen.form()->saveAction()->trigger();
        screen.form()->saveAction()->trigger(); // disabled while the first is out
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/store"));
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Mesa creada"));
        QCOMPARE(m_bed.requestsTo("POST", "/api/mesas/store"), 1);
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Barra", "comentarios=Junto a la caja" }));
        QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /mesas") });
        // The list opens showing the new table, wherever the backend put it.
        QVERIFY(module_frame::createdOf(m_host.moves->lastExtra));
    }

    // After a refusal the user must be able to try again: the typed name stays, saving is enabled
    // once more, and the screen does not navigate away.
    void keepsTheFormWhenACreateFails()
    {
        m_bed.reply("POST", "/api/mesas/store", 409, j(R"({"message": "Falla"})"));
        CrearMesaScreen screen(service(), m_host.nav());
        line(screen, "nombre")->setText(QStringLiteral("Barra"));
        screen.form()->saveAction()->trigger();
        QTRY_VERIFY(ToastService::current());
        QCOMPARE(ToastService::current()->text, QStringLiteral("Error al crear: Falla"));
        QCOMPARE(line(screen, "nombre")->text(), QStringLiteral("Barra"));
        QVERIFY(screen.form()->saveAction()->isEnabled());
        QVERIFY(m_host.moves->moves.isEmpty());
    }

    void editsATableKeepingAStateOutsideTheList()
    {
        m_bed.reply("GET", "/api/mesas/3", 200,
            j(R"({"id": 3, "nombre": "Terraza", "capacidad": 8, "estado": "Mantenimiento"})"));
        EditarMesaScreen screen(service(), 3, m_host.nav());
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Loading);
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(line(screen, "nombre")->text(), QStringLiteral("Terraza"));
        QCOMPARE(line(screen, "capacidad")->text(), QStringLiteral("8"));
        auto *estado = static_cast<QComboBox *>(screen.field(QStringLiteral("estado")));
        // "Mantenimiento" is not among the entries, so the choice shows nothing selected. The
        // stored text is kept beside it and goes back on saving, so editing another field does not
        // wipe the state.
        QCOMPARE(estado->currentIndex(), -1);
        // An emptied capacity is left out of the request instead of being sent blank, which is why
        // the first save has two parts.
        line(screen, "capacidad")->clear();
        screen.form()->saveAction()->trigger();
        QCOMPARE(screen.stack()->state(), LoadStateStack::State::Loading);
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/update/3"));
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Terraza", "estado=Mantenimiento" }));

        // Once the user picks an entry it takes the place of the stored state: entry 1 is
        // "Ocupada", and the second request carries that instead of "Mantenimiento".
        estado->setCurrentIndex(1);
        screen.form()->saveAction()->trigger();
        QVERIFY(m_bed.waitForSettled("POST", "/api/mesas/update/3", 2));
        QCOMPARE(partsOf(m_bed.last()), (QStringList { "nombre=Terraza", "estado=Ocupada" }));
    }

    // Saving a form whose record was never read could overwrite the table with blanks, so the save
    // action must do nothing in the failed state. The pause after the trigger leaves time for a
    // request to be counted if one were sent.
    void anEditFormThatFailedToReadSavesNothing()
    {
        m_bed.reply("GET", "/api/mesas/3", 500, j(R"({"message": "caído"})"));
        EditarMesaScreen screen(service(), 3, m_host.nav());
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando mesa: ")));
        QVERIFY(screen.stack()->failureMessage().startsWith(QStringLiteral("Error cargando mesa: ")));
        screen.form()->saveAction()->trigger();
        QTest::qWait(30);
        QCOMPARE(m_bed.requestsTo("POST", "/api/mesas/update/3"), 0);
        // Takes away the scripted 500, so that the retry is answered with the bed's ordinary
        // record and the form becomes usable.
        m_bed.reset();
        screen.stack()->retryButton()->click();
        QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
        QVERIFY(screen.form()->saveAction()->isEnabled());
    }

    // The first screen lives in its own block and is destroyed before the failing ones are made.
    // There, a 200 whose body is an array is treated just like a 404: the page says that the table
    // was not found, and the edit action is hidden.
    void showsATableOrSaysItWasNotFound()
    {
        m_bed.replyText("GET", "/api/mesas/2", 200,
            R"({"id": 2, "nombre": "Mesa 2", "capacidad": 2, "estado": "Libre", "comentarios": "Junto a la ventana",
                "sucursal_id": 1})");
        {
            VerMesaScreen screen(service(), m_bed.session.get(), 2, m_host.nav());
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Content);
            QCOMPARE(screen.heading()->text(), QStringLiteral("Mesa 2"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Capacidad: ")), QStringLiteral("2"));
            QCOMPARE(screen.card()->valueOf(QStringLiteral("Comentarios: ")), QStringLiteral("Junto a la ventana"));
            QVERIFY(screen.editAction()->isVisible());
            screen.editAction()->trigger();
            QCOMPARE(m_host.moves->moves, QStringList { QStringLiteral("replace /mesas/editar/2") });
        }
        const QList<std::pair<int, std::string>> replies = { { 200, "[1, 2]" }, { 404, R"({"message": "No"})" } };
        for (const auto &[status, body] : replies) {
            // The toast of the reply before must go first, or the check at the end of the loop
            // could pass on the old one.
            ToastService::dismiss();
            m_bed.replyText("GET", "/api/mesas/9", status, body);
            VerMesaScreen screen(service(), m_bed.session.get(), 9, m_host.nav());
            QTRY_COMPARE(screen.stack()->state(), LoadStateStack::State::Failed);
            QCOMPARE(screen.stack()->failureMessage(), QStringLiteral("No se encontró la mesa"));
            QVERIFY(!screen.editAction()->isVisible());
            QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("Error cargando mesa: ")));
        }
    }

private:
    // Makes a new service for each screen over the shared client, so the requests of all of them
    // are counted in the same bed.
    std::shared_ptr<MesasService> service() { return std::make_shared<MesasService>(m_bed.client); }
    // The cast is not checked at run time, so the key must belong to a single-line field; text()
    // below is the counterpart for the multi-line comments.
    static QLineEdit *line(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QLineEdit *>(screen.field(QString::fromLatin1(key)));
    }
    static QPlainTextEdit *text(ModuleFormScreen &screen, const char *key)
    {
        return static_cast<QPlainTextEdit *>(screen.field(QString::fromLatin1(key)));
    }

    // Must stay declared before m_bed, which is a reference to the bed inside it: members are
    // initialised in the order of their declaration.
    ScreenHost m_host;
    Testbed &m_bed = m_host.bed;
};

#include "runner/test_registry.h"
// Both classes are registered in this one file, and the moc output included below covers the two
// of them.
MARVA_TEST_MAIN(TestMesaRules)
MARVA_TEST_MAIN(TestMesasScreens)
#include "test_mesas.moc"
