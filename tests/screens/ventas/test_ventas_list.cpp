// The sales and layaway list: the query keys of each filter combination,
// the branch restriction, the actions each record offers to each set of
// rights, and the list against the fake backend.
#include "screens/ventas/ventas_list_screen.h"

#include "core/run_task.h"
#include "screens/common/abonar_venta_dialog.h"
#include "screens/common/history_dialog.h"
#include "screens/common/venta_accion_dialog.h"
#include "screens/ventas/ventas_list_delegates.h"
#include "screens/ventas/ventas_list_state.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/router.h"
#include "ui/toast_service.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QToolTip>

using namespace ventas_list;

namespace {

// The sales filters as the list asks for them: its request carries the
// state's filters, "all" and blanks left out.
QString queryOf(const VentasListState &state)
{
    // The filters make a round trip: into a fresh PagedListState, out through its request for page
    // 1, and from there into VentasFiltros. The expected strings therefore show what survives that
    // trip. An empty slot between bars is a field not set, so "all|all||||all|Apartado" has no
    // state, no dates, and "all" for branch, seller and balance.
    PagedListState list;
    for (const auto &[key, value] : state.filters())
        list.setFilter(key, value);
    const VentasFiltros f = filtrosOf(list.request(1), state.tipoRegistro());
    return QStringList { f.sucursal, f.vendedor, f.estado, f.fechaDesde, f.fechaHasta, f.tipoSaldo, f.tipoRegistro }
        .join(QLatin1Char('|'));
}

// Builds the smallest record the rules under test look at. The text arguments go through Latin-1,
// so keep them plain ASCII; a test that needs names, dates or a total sets them on the returned
// value.
Venta venta(const char *estado, const char *condicion, double saldo, qint64 id = 4)
{
    Venta v;
    v.id = id;
    v.estado = QString::fromLatin1(estado);
    // An empty `condicion` stands for a record without a payment condition: the field keeps its
    // default instead of receiving an empty string.
    if (*condicion)
        v.condicionPago = QString::fromLatin1(condicion);
    v.saldoPendiente = saldo;
    return v;
}

// `count` pending sales at branch 1, the newest last.
Json salesAtBranch(int count)
{
    // Ids start at 100 and dates at 2024-04-01, both rising by one per sale; the balance always
    // equals the total. With `count` 16 the last sale has id 115, total 25.0 and the date
    // 2024-04-16. They are cash sales, so a test that wants "Abonar" must change both the state
    // and the payment condition itself.
    Json out = Json::array();
    for (int i = 0; i < count; ++i) {
        Json sale { { "id", 100 + i }, { "numero_factura", "" }, { "tipo_documento", "Recibo" },
            { "tipo_registro", "Venta" }, { "estado", "Pendiente" }, { "condicion_pago", "Contado" },
            { "total", 10.0 + i }, { "saldo_pendiente", 10.0 + i }, { "notas", nullptr },
            { "fecha",
                QStringLiteral("2024-04-%1T10:00:00.000000Z").arg(i + 1, 2, 10, QLatin1Char('0')).toStdString() },
            { "cliente_id", nullptr }, { "cliente", nullptr }, { "sucursal_id", 1 },
            { "sucursal", { { "id", 1 }, { "nombre", "Casa Matriz" } } }, { "vendedor_id", 2 },
            { "vendedor", { { "id", 2 }, { "name", "Carlos Reyes" } } }, { "detalles", Json::array() },
            { "pagos", Json::array() }, { "updated_at", "2024-04-01T10:00:00.000000Z" } };
        out.push_back(std::move(sale));
    }
    return out;
}

// One page of the list as the backend answers it.
Json salesPage(const Json &rows, int page = 1, int last = 1)
{
    // "total" is the number of rows passed in, not a sum over several pages, so a test that needs
    // a larger total has to write its own meta block. The defaults describe a list that fits on a
    // single page.
    return Json { { "data", rows },
        { "meta", { { "current_page", page }, { "last_page", last }, { "per_page", 15 }, { "total", rows.size() } } } };
}

// The list at "/ventas" inside a router whose edit and invoice routes are
// plain pages, so that a test sees whether a move replaced the list or went
// on top of it.
struct RoutedList {
    // The router is owned here, while `screen` only points into the page the router holds. Once a
    // route has replaced the list, as "Editar" in the card menu does, `screen` must not be used
    // again; `router` stays valid.
    std::unique_ptr<Router> router;
    VentasScreen *screen = nullptr;

    RoutedList(Testbed &bed, std::shared_ptr<VentasService> service, QSize size)
    {
        // The order matters: the routes have to be known before go() can resolve "/ventas", and
        // the toast host is set before the list exists, so that a message from its first load
        // already has a place to appear.
        router = std::make_unique<Router>(bed.session.get(), bed.prefs);
        const auto page
            = [](const RouteState &state, PageContext &) -> QWidget * { return new QLabel(state.location); };
        QList<Route> routes;
        // The builder keeps a reference to `bed`, so the Testbed must outlive this object. The
        // tests get that by declaring the bed first, since locals are destroyed in reverse order.
        routes.append(Route { QStringLiteral("/ventas"), {}, {}, false,
            [&bed, service](const RouteState &, PageContext &context) -> QWidget * {
                VentasScreen::Deps deps { service, bed.session.get(), context.router, bed.files, nullptr, bed.print };
                return new VentasScreen({ QStringLiteral("Venta"), QStringLiteral("Ventas"),
                                            QStringLiteral("/ventas/pos"), QStringLiteral("/ventas/pos/editar") },
                    deps);
            } });
        routes.append(Route { QStringLiteral("/ventas/pos/editar/:id"), {}, { QStringLiteral("id") }, false, page });
        routes.append(Route { QStringLiteral("/ventas/factura/:id"), {}, { QStringLiteral("id") }, false, page });
        router->setRoutes(routes);
        router->view()->resize(size);
        router->view()->show();
        ToastService::setMessengerHost(router->view());
        runTask(router->go(QStringLiteral("/ventas")));
        // findChild() looks at descendants only and never at the object it is called on. The cast
        // below covers the case where the page is the list itself. If neither finds it, `screen`
        // stays null, which is why each test verifies it before use.
        screen = router->currentPage()->findChild<VentasScreen *>();
        if (!screen)
            screen = qobject_cast<VentasScreen *>(router->currentPage());
    }
    // The body of a destructor runs before the members are destroyed, so the toast service lets go
    // of the router's view while that view still exists.
    ~RoutedList() { ToastService::setMessengerHost(nullptr); }
};

// Opens the card menu of row `row` as a click on its button does.
QMenu *openMenuOf(VentasScreen *screen, int row)
{
    // The menu button is painted by the delegate and is not a widget, so the click has to go to
    // the viewport at the place the delegate computes for that row. The row must be laid out and
    // in sight, because visualRect() is empty otherwise. The result is null if the cards use
    // another delegate, hence the check in the callers.
    QListView *cards = screen->list()->cards();
    auto *delegate = qobject_cast<VentaCardDelegate *>(cards->itemDelegate());
    if (!delegate)
        return nullptr;
    const QRect rect = cards->visualRect(screen->list()->model()->index(row, 0));
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, delegate->menuButtonRect(rect).center());
    return screen->cardMenu();
}

// Keeps the order of the menu, so a comparison with a list checks the sequence as well as the
// presence of the entries.
QStringList entriesOf(QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << a->text();
    return out;
}

// Matches the whole text and returns null when no entry has it. The callers use the result
// unchecked, so check with entriesOf() first that this kind of row offers the entry.
QAction *entryOf(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// The first value is more than a label: it reaches the backend as the record type, seen in the
// tests as "tipo_registro=Apartado" in the query. The two paths are those for a new record and for
// editing one.
const VentasScreen::Config apartadosConfig { QStringLiteral("Apartado"), QStringLiteral("Apartados"),
    QStringLiteral("/apartados/nuevo"), QStringLiteral("/apartados/editar") };

// The same sales configuration that RoutedList spells out for its route; a change of path here has
// to be made there too, or the routed tests will go on using the old one.
const VentasScreen::Config ventasConfig { QStringLiteral("Venta"), QStringLiteral("Ventas"),
    QStringLiteral("/ventas/pos"), QStringLiteral("/ventas/pos/editar") };

} // namespace

// Qt Test runs the private slots as tests, except init() and cleanup(), which it calls around each
// test and again for each data row, and the slots ending in _data, which fill the rows of the test
// they are named after. The first tests work on plain values; the later ones drive a real screen
// against a Testbed and count the requests that reach its backend.
class TestVentasList : public QObject {
    Q_OBJECT

private slots:
    // The constructor takes the record type, whether the user may see all branches, and the user's
    // own branch if there is one. The four states below cover the combinations of the last two.
    void buildsTheFiltersOfEachCombination()
    {
        VentasListState apartados(QStringLiteral("Apartado"), true, std::nullopt);
        // With the right to all branches and no branch of one's own there is nothing to restrict,
        // and the branch stays "all".
        apartados.aplicarSucursalRestringida();
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all||||all|Apartado"));
        apartados.estado = QStringLiteral("Facturada");
        apartados.desde = QDate(2025, 3, 1);
        apartados.hasta = QDate(2025, 3, 15);
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all|Facturada|2025-03-01|2025-03-15|all|Apartado"));
        // A range of a single day keeps both ends on that day: the end date is sent as chosen and
        // is not moved to the next day.
        apartados.hasta = QDate(2025, 3, 1);
        QCOMPARE(queryOf(apartados), QStringLiteral("all|all|Facturada|2025-03-01|2025-03-01|all|Apartado"));

        VentasListState cajero(QStringLiteral("Venta"), false, 3);
        // A restricted user at branch 3 with seller 8 chosen: the branch is forced to 3, and the
        // query asks for "all" sellers although the state was given one.
        cajero.vendedor = QStringLiteral("8");
        QVERIFY(cajero.aplicarSucursalRestringida());
        QCOMPARE(queryOf(cajero), QStringLiteral("3|all||||all|Venta"));

        // A restricted user without a branch depends on the branches loaded later. With no list or
        // an empty one the call returns false and the filter stays "all"; with a list that holds
        // id 5 it returns true and the filter becomes "5".
        VentasListState sinSucursal(QStringLiteral("Venta"), false, std::nullopt);
        QVERIFY(!sinSucursal.aplicarSucursalRestringida());
        QCOMPARE(sinSucursal.sucursal, QStringLiteral("all"));
        QVERIFY(!sinSucursal.aplicarSucursalRestringida(Json::array()));
        QVERIFY(sinSucursal.aplicarSucursalRestringida(j(R"([{"id": 5, "nombre": "Norte"}])")));
        QCOMPARE(sinSucursal.sucursal, QStringLiteral("5"));

        // A user with all rights keeps the branch of the account, here 2, even though the loaded
        // list only holds 5. Unlike the restricted user, this one also keeps the chosen seller, so
        // "2|8" goes into the query.
        VentasListState adminConSucursal(QStringLiteral("Venta"), true, 2);
        adminConSucursal.vendedor = QStringLiteral("8");
        adminConSucursal.aplicarSucursalRestringida(j(R"([{"id": 5}])"));
        QCOMPARE(queryOf(adminConSucursal), QStringLiteral("2|8||||all|Venta"));
    }

    // `offered` lists the actions in the order they must come back, so a row fails on a changed
    // order as well as on a missing action. Neighbouring rows differ in few values on purpose: the
    // first two share one record and differ only in rights, and "no balance" is the invoiced
    // credit sale with 0 left to pay.
    void offersTheActionsOfEachStateAndRight_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<Venta>("record");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("offered");
        const Venta credito = venta("Facturada", "Credito", 1500.5);
        QTest::newRow("invoiced credit, all rights")
            << "Venta" << credito << true << "abonar notas anular eliminar imprimir historial";
        QTest::newRow("invoiced credit, no rights") << "Venta" << credito << false << "notas imprimir";
        QTest::newRow("cash sale") << "Venta" << venta("Facturada", "Contado", 50) << true
                                   << "notas anular eliminar imprimir historial";
        QTest::newRow("no balance") << "Venta" << venta("Facturada", "Credito", 0) << true
                                    << "notas anular eliminar imprimir historial";
        QTest::newRow("layaway on credit") << "Apartado" << venta("Apartado", "Credito", 20) << true
                                           << "editar abonar notas anular eliminar imprimir historial";
        // A pending sale can be edited in the sales list, while the same record viewed from the
        // layaway list, in the next row, cannot: the list's type counts as well as the record's
        // state.
        QTest::newRow("pending sale") << "Venta" << venta("Pendiente", "", 0) << true
                                      << "editar notas anular eliminar imprimir historial";
        QTest::newRow("pending in layaways")
            << "Apartado" << venta("Pendiente", "", 0) << true << "notas anular eliminar imprimir historial";
        // An annulled sale cannot be annulled again but can still be deleted. The row after it,
        // with id 0 and no rights, is left with the notes alone.
        QTest::newRow("annulled") << "Venta" << venta("Anulada", "", 0) << true << "notas eliminar imprimir historial";
        QTest::newRow("id 0") << "Venta" << venta("Anulada", "", 0, 0) << false << "notas";
    }
    void offersTheActionsOfEachStateAndRight()
    {
        QFETCH(QString, tipo);
        QFETCH(Venta, record);
        QFETCH(bool, all);
        QFETCH(QString, offered);
        // One flag sets all six rights and, further down, the state's right to all branches. The
        // rows therefore test full rights against none, not single rights on their own.
        const Rights rights { all, all, all, all, all, all };
        // Indexed by the numeric value of Accion, so the names must follow the order of its
        // enumerators from 0 to 6. An action added or moved there needs the same change here,
        // since a value past the end would read outside the array.
        static const char *names[] = { "editar", "abonar", "notas", "anular", "eliminar", "imprimir", "historial" };
        QStringList got;
        for (Accion a : VentasListState(tipo, all, std::nullopt).acciones(record, rights))
            got << QString::fromLatin1(names[int(a)]);
        QCOMPARE(got.join(QLatin1Char(' ')), offered);
    }

    void tintsARowByItsState_data()
    {
        // An invalid QColor means that the row gets no tint of its own. The annulled row is
        // written with blanks and in capitals to show that both are ignored when the state is
        // compared.
        QTest::addColumn<QString>("estado");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("facturada") << QStringLiteral("Facturada") << QColor(0xE8, 0xF5, 0xE9);
        QTest::newRow("anulada en mayúsculas") << QStringLiteral(" ANULADA ") << QColor(0xFF, 0xEB, 0xEE);
        QTest::newRow("pendiente") << QStringLiteral("Pendiente") << QColor();
        QTest::newRow("sin estado") << QString() << QColor();
    }
    void tintsARowByItsState()
    {
        QFETCH(QString, estado);
        QFETCH(QColor, tint);
        // A null `estado` leaves the key out of the record altogether, so the last row tests a
        // missing state and not an empty one.
        Json record = Json::object();
        if (!estado.isNull())
            record["estado"] = estado.toStdString();
        QCOMPARE(tintOf(record), tint);
    }

    void wordsTheDeleteDialogByState()
    {
        // The number of paragraphs depends on the state: five for an invoiced sale, three for a
        // pending one. The closing sentence is compared word for word in the pending case only.
        QCOMPARE(eliminarParrafos(venta("Facturada", "Credito", 1)).size(), 5);
        const QStringList pending = eliminarParrafos(venta("Pendiente", "Contado", 0));
        QCOMPARE(pending.size(), 3);
        QCOMPARE(pending.last(), QStringLiteral("Verifica bien que realmente quieres eliminarla por completo."));
        // A default Venta has no date, and the text for that is a dash instead of an empty string.
        QCOMPARE(fechaLocal(Venta {}), QStringLiteral("-"));
    }

    // The demo administrator works at branch 1: the list starts filtered to it.
    void listsAndSearchesAgainstTheBackend()
    {
        // This test builds a window of its own on the stack, which owns the screen as its child.
        // The toast host must therefore be cleared again at the end of the test, before this
        // window goes away.
        QWidget window;
        ToastService::setMessengerHost(&window);
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen({ QStringLiteral("Venta"), QStringLiteral("Ventas"),
                                            QStringLiteral("/ventas/pos"), QStringLiteral("/ventas/pos/editar") },
            deps, &window);
        window.resize(1200, 700);
        window.show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        // Takes the first request, because what counts is how the list opens, before anything has
        // been typed or chosen. The search key must be absent from it, not present with an empty
        // value.
        const auto first = bed.backend.requestsTo("GET", "/api/ventas").front();
        QVERIFY2(QString::fromStdString(first.rawQuery).contains(QStringLiteral("sucursal=1&vendedor=all")),
            first.rawQuery.c_str());
        QVERIFY(QString::fromStdString(first.rawQuery).contains(QStringLiteral("tipo_saldo=all&tipo_registro=Venta")));
        QVERIFY(!QString::fromStdString(first.rawQuery).contains(QStringLiteral("busqueda")));

        // Two blanks are a search like any other: they are sent untrimmed, as "%20%20". The 2 in
        // the wait below stands for the second list request; without it the wait could be met by
        // the one already answered.
        screen->searchField()->setText(QStringLiteral("  "));
        QTest::keyClick(screen->searchField(), Qt::Key_Return);
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        QVERIFY(QString::fromStdString(bed.last().rawQuery).contains(QStringLiteral("busqueda=%20%20")));
        ToastService::setMessengerHost(nullptr);
    }

    // --- the actions against the fake backend ----------------------------
    void init()
    {
        // Each test and each data row gets a new window, so no screen, dialog or toast host
        // carries over from the one before. At this width of 1200 the list shows its table; tests
        // that want the cards resize to 700.
        m_window = std::make_unique<QWidget>();
        m_window->resize(1200, 700);
        ToastService::setMessengerHost(m_window.get());
    }
    void cleanup()
    {
        // The host is cleared first, so that the toast service never points to a window that has
        // been destroyed. Resetting the window then deletes the screens made as its children.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    // Three actions with three outcomes each make nine rows. The arrays below run in parallel:
    // index 0 is notes, 1 annulment and 2 deletion in all of them, so a new action needs an entry
    // in each.
    void sendsEachChangeOncePerPressAndTellsItsOutcome_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("toast");
        const char *prefixes[][2] = { { "notas", "Error al actualizar notas: " }, { "anular", "Error al anular: " },
            { "eliminar", "Error al eliminar venta: " } };
        const char *done[] = { "Notas actualizadas", "Venta anulada", "Venta eliminada permanentemente" };
        const char *unknown[] = { "las notas pudieron haberse guardado: revisa la venta en la lista",
            "la venta pudo haberse anulado: revisa la lista de ventas",
            "la venta pudo haberse eliminado: revisa la lista de ventas" };
        for (int i = 0; i < 3; ++i) {
            const QString action = QString::fromLatin1(prefixes[i][0]);
            const QString prefix = QString::fromUtf8(prefixes[i][1]);
            QTest::addRow("%s accepted", prefixes[i][0]) << action << "ok" << QString::fromUtf8(done[i]);
            // A refusal is shown as the action's own prefix followed by the backend's message, for
            // example "Error al anular: No permitido". A timeout has no prefix, because it is not
            // known whether the change failed.
            QTest::addRow("%s refused", prefixes[i][0])
                << action << "refused" << prefix + QStringLiteral("No permitido");
            QTest::addRow("%s timed out", prefixes[i][0]) << action << "timeout"
                                                          << QStringLiteral("No llegó la confirmación del servidor y ")
                    + QString::fromUtf8(unknown[i]) + QStringLiteral(" antes de intentarlo de nuevo.");
        }
    }
    // Notes, annulment and deletion: the body sent, one request however often
    // the button is pressed; on success the dialog closed and the same page
    // reloaded; a refusal in the backend's words with the dialog kept; an
    // answer that never came told as unknown, the dialog closed and the page
    // reloaded to show what the backend holds.
    void sendsEachChangeOncePerPressAndTellsItsOutcome()
    {
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(QString, toast);
        Testbed bed;
        // Only the answer that never comes is timed; the others may be slow.
        QVERIFY(outcome == QLatin1String("timeout") ? bed.start(Testbed::Data::Demo, std::chrono::milliseconds(400))
                                                    : bed.start());
        QVERIFY(bed.signInAs("admin"));
        // Deletion is a DELETE on the sale itself, "/api/ventas/3". The other two are POSTs whose
        // last path segment is the action's name, such as "/api/ventas/3/anular", which is why the
        // data rows use exactly those words.
        const std::string method = action == QLatin1String("eliminar") ? "DELETE" : "POST";
        const std::string path
            = action == QLatin1String("eliminar") ? "/api/ventas/3" : "/api/ventas/3/" + action.toStdString();
        // The list is answered with one fixed page, whatever happens to the sale. The checks on
        // the reload therefore count requests and do not look at the rows.
        Json sale = salesAtBranch(1)[0];
        sale["id"] = 3;
        bed.reply("GET", "/api/ventas", 200, salesPage(Json::array({ sale })));
        if (outcome == QLatin1String("ok")) {
            // For a deletion the backend says "Venta eliminada" while the toast expected is "Venta
            // eliminada permanentemente", so that row shows that the toast does not simply repeat
            // the answer.
            const char *said = action == QLatin1String("notas") ? "Notas actualizadas"
                : action == QLatin1String("anular")             ? "Venta anulada"
                                                                : "Venta eliminada";
            bed.reply(method, path, 200, Json { { "message", said } });
        }
        if (outcome == QLatin1String("refused"))
            bed.reply(method, path, 422, Json { { "message", "No permitido" } });
        if (outcome == QLatin1String("timeout")) {
            // The answer is held back for 1500 ms, well beyond the 400 ms the bed was started with
            // for this row, so the client has given up before it arrives. Keep the delay clearly
            // above that limit if either is changed.
            FakeBackend::ScriptedReply slow = FakeBackend::json(200, Json { { "message", "ok" } });
            slow.delay = std::chrono::milliseconds(1500);
            bed.backend.script(method, path, slow);
        }
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        Venta venta = Venta::fromJson(sale);
        // Set on this copy only; the listed sale has null notes. Finding "antes" in the dialog
        // shows that it is filled from the record it was handed. The variable also hides the
        // helper venta() for the rest of the test.
        venta.notas = QStringLiteral("antes");

        if (action == QLatin1String("notas"))
            screen->notas(venta);
        else if (action == QLatin1String("anular"))
            screen->anular(venta);
        else
            screen->eliminar(venta);
        // A QPointer turns null when the dialog is deleted, and that is how the test sees further
        // down that it has closed. A plain pointer would be left dangling there.
        QPointer<VentaAccionDialog> dialog = screen->findChild<VentaAccionDialog *>();
        QVERIFY(dialog);
        // The text field is optional in this dialog, so it is only filled in where there is one.
        // The blanks around the new text are there to be trimmed.
        if (dialog->field()) {
            QCOMPARE(dialog->field()->toPlainText(), QStringLiteral("antes"));
            dialog->field()->setPlainText(QStringLiteral("  Cliente devolvió  "));
        }
        dialog->confirmButton()->click();
        // The dialog must be busy as soon as click() returns, before the event loop runs again.
        // The second click and the signal emitted by hand both rely on that state; if either got
        // through, the count of requests below would be more than 1.
        QVERIFY(dialog->isBusy());
        dialog->confirmButton()->click();
        emit dialog->confirmed(dialog->text()); // even a press the disabled button let through
        QVERIFY(bed.waitForSettled(method, path));
        QTRY_VERIFY(ToastService::current().has_value());
        const QString told = ToastService::current()->text;
        QCOMPARE(told, toast);
        QCOMPARE(bed.requestsTo(method, path), 1);
        // The body is compared as raw text, which proves that "notas" is its only key and that the
        // blanks at both ends are gone. Annulment sends its text under the same key as the notes.
        // For a deletion the body is not looked at.
        if (method == "POST")
            QCOMPARE(QString::fromStdString(bed.backend.requestsTo(method, path).front().body),
                QStringLiteral(R"({"notas":"Cliente devolvió"})"));

        // Success and timeout end the same way, with the dialog gone and a second list request,
        // because in both cases the rows on screen may be out of date. A refusal changed nothing,
        // so the dialog stays with its text and is ready for another try.
        if (outcome != QLatin1String("refused")) {
            QTRY_VERIFY(!dialog);
            QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        } else {
            QVERIFY(dialog && dialog->isVisible());
            QVERIFY(!dialog->isBusy());
            if (dialog->field())
                QCOMPARE(dialog->text(), QStringLiteral("Cliente devolvió"));
            // There is no event to wait for when a request must not be sent. The short pause gives
            // an unwanted reload the time to show up before the requests are counted.
            QTest::qWait(50);
            QCOMPARE(bed.requestsTo("GET", "/api/ventas"), 1);
        }
    }

    // After a change the page shown is asked again, not page 1; a deletion
    // that empties the last page shows it empty with the way back open.
    void reloadsThePageItShowed()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // Sixteen sales at fifteen a page leave exactly one on page 2, so deleting that one
        // empties the page.
        bed.backend.seedResource("ventas", salesAtBranch(16));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QVERIFY(screen->list()->nextButton()->isEnabled());
        screen->list()->nextButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        QTRY_COMPARE(screen->list()->state().page(), 2);
        QCOMPARE(screen->list()->model()->rowCount(), 1);
        // Read from the row itself instead of assuming an id, since which sale ends up on the last
        // page depends on the order the backend uses.
        const Venta last = Venta::fromJson(screen->list()->model()->record(0));

        screen->eliminar(last);
        auto *dialog = screen->findChild<VentaAccionDialog *>();
        QVERIFY(dialog);
        // A backend that answers a page past the last one with no records.
        bed.backend.replyOnce("GET", "/api/ventas", 200,
            Json { { "data", Json::array() },
                { "meta", { { "current_page", 2 }, { "last_page", 1 }, { "total", 15 } } } });
        // Confirming sends the deletion and then the third list request, which takes the single
        // empty reply prepared above. The requests after it are answered from the seeded sales
        // again, so the step back to page 1 finds fifteen rows.
        dialog->confirmButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 3));
        QVERIFY(QString::fromStdString(bed.last().rawQuery).contains(QStringLiteral("page=2")));
        QTRY_VERIFY(screen->list()->emptyLabel()->isVisible());
        // The meta block says page 2 of 1, and the way back has to stay open even so. A button
        // enabled by comparing with the last page alone would leave the user stuck on an empty
        // page.
        QVERIFY(screen->list()->previousButton()->isEnabled());
        screen->list()->previousButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 4));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 15);
    }

    // A sale opened on top of the list (its editor, its invoice view) may be
    // charged, invoiced or reverted there: back on the list, the page is
    // loaded again. Shown again for anything else, the list does not load.
    void loadsAgainWhenBackFromASaleItOpened()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_VERIFY(screen->list()->model()->rowCount() > 0);
        const Venta venta = Venta::fromJson(screen->list()->model()->record(0));

        // Control case: the list is hidden and shown without a sale having been opened. The check
        // comes right after show(), with no event loop in between, just like the one in the loop
        // that expects the list to be busy.
        screen->hide();
        screen->show();
        QVERIFY(!screen->list()->isBusy());

        // Counts the list requests expected so far: 1 for the opening, then one for each way of
        // opening a sale, which makes 3 in the final comparison. Any extra load from the plain
        // hide and show pairs would break that total.
        int loads = 1;
        for (const bool factura : { false, true }) {
            // The screen has no router here, so these calls bring up no page. They only leave the
            // mark that a sale was opened, and the hide and show below play the part of the page
            // that covers the list and closes again.
            if (factura)
                screen->verFactura(venta);
            else
                screen->editar(venta);
            screen->hide(); // the page pushed on top
            QVERIFY(!screen->list()->isBusy());
            screen->show(); // and closed again
            QVERIFY2(screen->list()->isBusy(), factura ? "invoice view" : "editor");
            QVERIFY(bed.waitForSettled("GET", "/api/ventas", ++loads));
            QTRY_VERIFY(!screen->list()->isBusy());
            // Once: the next return without a record opened loads nothing.
            screen->hide();
            screen->show();
            QVERIFY(!screen->list()->isBusy());
        }
        QCOMPARE(bed.requestsTo("GET", "/api/ventas"), loads);
    }

    // The collect dialog's answer decides: a saved payment reloads the page, "Cerrar" does not.
    void reloadsAfterACollectedPaymentOnly()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // A layaway on credit with a balance of 215, as the list and the collect dialog read it.
        Json apartado = salesAtBranch(1)[0];
        apartado["id"] = 4;
        apartado["estado"] = "Apartado";
        apartado["tipo_registro"] = "Apartado";
        apartado["condicion_pago"] = "Credito";
        apartado["total"] = 215.0;
        apartado["saldo_pendiente"] = 215.0;
        bed.reply("GET", "/api/ventas", 200, salesPage(Json::array({ apartado })));
        // The collect dialog reads the sale by itself and does not rely on the listed row, so it
        // needs this reply besides the one for the list.
        bed.reply("GET", "/api/ventas/4", 200, apartado);
        bed.reply("POST", "/api/ventas/4/abonar", 200, Json { { "message", "Abono registrado" } });
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen({ QStringLiteral("Apartado"), QStringLiteral("Apartados"),
                                            QStringLiteral("/apartados/nuevo"), QStringLiteral("/apartados/editar") },
            deps, m_window.get());
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QVERIFY(QString::fromStdString(bed.lastTo("GET", "/api/ventas").rawQuery)
                    .contains(QStringLiteral("tipo_registro=Apartado")));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        const Venta listed = Venta::fromJson(screen->list()->model()->record(0));
        // Makes sure that the record is one the list would offer "Abonar" for, because abonar() is
        // called directly below and not through a button.
        QVERIFY(screen->state().acciones(listed, screen->rights()).contains(Accion::Abonar));

        screen->abonar(listed);
        AbonarVentaDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()));
        QTRY_VERIFY(!dialog->isLoading());
        abono::NuevoPago pago;
        // The amount is in cents: 5000 is 50.00, which takes the balance from 215 to 165. In the
        // request it must appear as the decimal 50.0, as checked after saving.
        pago.montoCents = 5000;
        dialog->addComposed(pago);
        // The new list reply is put in place before saving, as the reload follows the payment
        // without a pause. Seeing 165 in the row then proves that it comes from the second request
        // and was not worked out on the screen.
        apartado["saldo_pendiente"] = 165.0;
        bed.reply("GET", "/api/ventas", 200, salesPage(Json::array({ apartado })));
        dialog->guardarButton()->click();
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/4/abonar"));
        QCOMPARE(bed.lastTo("POST", "/api/ventas/4/abonar").json().value_or(Json())["pagos"][0]["monto"], Json(50.0));
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        QTRY_COMPARE(Venta::fromJson(screen->list()->model()->record(0)).saldoPendiente, 165.0);

        // Second round, with the dialog closed and nothing paid. The counts at the end must still
        // be the two list requests and the one payment of the first round.
        screen->abonar(listed);
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()));
        QTRY_VERIFY(!dialog->isLoading());
        dialog->cerrarButton()->click();
        QTRY_VERIFY(!screen->findChild<AbonarVentaDialog *>());
        QTest::qWait(50);
        QCOMPARE(bed.requestsTo("GET", "/api/ventas"), 2);
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/4/abonar"), 1);
    }

    // A window narrowed to cards and widened back keeps the page, the
    // filters and the row in sight, and asks the backend for nothing; nor
    // does choosing the view, which holds whatever the width.
    void switchingTableAndCardsKeepsPageFiltersAndScroll()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // Forty sales make three pages of fifteen, fifteen and ten. Page 2 is a full one, with
        // enough rows to scroll at the low height chosen below.
        bed.backend.seedResource("ventas", salesAtBranch(40));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        screen->resize(1200, 420); // short enough for a page to scroll
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        // Setting the index from code does not emit activated(), which Qt keeps for choices made
        // by the user, so the test emits it on the next line. Without that the filter would not be
        // applied and the second request would never come.
        screen->estadoBox()->setCurrentIndex(screen->estadoBox()->findData(QStringLiteral("Pendiente")));
        emit screen->estadoBox()->activated(screen->estadoBox()->currentIndex());
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        screen->list()->nextButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 3));
        QTRY_COMPARE(screen->list()->state().page(), 2);
        QVERIFY(!screen->list()->showsCards());

        QTableView *table = screen->list()->table();
        // Asks for row 8 at the top, but the view may stop earlier when too few rows are left
        // below it. The row really found there is read back and used for the comparisons; it must
        // not be 0, or keeping the scroll position would prove nothing.
        table->scrollTo(screen->list()->model()->index(8, 0), QAbstractItemView::PositionAtTop);
        const int top = table->indexAt(QPoint(2, 2)).row();
        QVERIFY(top > 0);

        // 700 is a width that brings the cards and 1200 one that brings the table. The switch is
        // waited for, because the layout may settle only after the event loop has run.
        screen->resize(700, 420);
        QTRY_VERIFY(screen->list()->showsCards());
        QTRY_COMPARE(screen->list()->cards()->indexAt(QPoint(2, 2)).row(), top);
        screen->resize(1200, 420);
        QTRY_VERIFY(!screen->list()->showsCards());
        QTRY_COMPARE(table->indexAt(QPoint(2, 2)).row(), top);

        QCOMPARE(screen->list()->state().page(), 2);
        QCOMPARE(screen->state().estado, QStringLiteral("Pendiente"));
        QCOMPARE(screen->estadoBox()->currentData().toString(), QStringLiteral("Pendiente"));

        // The view choice is offered in the narrow layout only and holds once widened.
        QVERIFY(!screen->vistaBox()->isVisible());
        QCOMPARE(screen->agregarButton()->text(), QStringLiteral("Agregar"));
        // Chooses a view as the user would, with activated() emitted by hand for the same reason
        // as above. It works on a hidden box too, which the last call needs: the box is out of
        // sight at 1200.
        const auto choose = [&](const char *mode) {
            screen->vistaBox()->setCurrentIndex(screen->vistaBox()->findData(QString::fromLatin1(mode)));
            emit screen->vistaBox()->activated(screen->vistaBox()->currentIndex());
        };
        screen->resize(700, 420);
        QTRY_VERIFY(screen->list()->showsCards());
        screen->list()->filtersPanel()->setExpanded(true);
        QTRY_VERIFY(screen->vistaBox()->isVisible());
        QCOMPARE(screen->agregarButton()->text(), QStringLiteral("Agregar Venta"));
        // A chosen view wins over the width in both directions: "tabla" keeps the table at 700 and
        // "movil" keeps the cards at 1200. "auto" gives the decision back to the width, and at
        // 1200 the table returns at once.
        choose("tabla");
        QVERIFY(!screen->list()->showsCards());
        QVERIFY(table->isVisible());
        screen->resize(1200, 420);
        QTest::qWait(20);
        QVERIFY(!screen->list()->showsCards());
        screen->resize(700, 420);
        QTRY_VERIFY(screen->vistaBox()->isVisible());
        choose("movil");
        screen->resize(1200, 420);
        QTRY_VERIFY(!screen->vistaBox()->isVisible());
        QVERIFY(screen->list()->showsCards());
        QVERIFY(screen->list()->cards()->isVisible());
        choose("auto");
        QVERIFY(!screen->list()->showsCards());

        QTest::qWait(50);
        // The three requests are the opening, the state filter and the move to page 2. None of the
        // resizing or the changes of view may add to them.
        QCOMPARE(bed.requestsTo("GET", "/api/ventas"), 3);
        QVERIFY(QString::fromStdString(bed.last().rawQuery).contains(QStringLiteral("estado=Pendiente")));
    }

    // Without "ventas.crear" there is no way to a new sale, whatever the width does.
    void offersNoNewSaleWithoutTheRight()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("ventas.ver") }));
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        screen->resize(1200, 500);
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        // Both layouts are tried, since changing the width may show or hide controls again. The
        // panel is opened each time, so that a folded panel cannot be the reason why the button is
        // out of sight.
        for (const int width : { 700, 1200 }) {
            screen->resize(width, 500);
            screen->list()->filtersPanel()->setExpanded(true);
            QTest::qWait(20);
            QVERIFY(!screen->agregarButton()->isVisible());
        }
    }

    // The table's collect icon tells the balance; the card menu says "Abonar".
    void tellsTheBalanceOnTheCollectIcon()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        Json sales = salesAtBranch(1);
        // An invoiced credit sale with a balance is one that can be collected. The amount has a
        // single decimal and more than three digits, to check both the padding and the thousands
        // separator in "L. 1,500.50".
        sales[0]["estado"] = "Facturada";
        sales[0]["condicion_pago"] = "Credito";
        sales[0]["saldo_pendiente"] = 1500.5;
        bed.backend.seedResource("ventas", sales);
        auto service = std::make_shared<VentasService>(bed.client);
        VentasScreen::Deps deps { service, bed.session.get(), nullptr, bed.files, nullptr, bed.print };
        auto *screen = new VentasScreen(ventasConfig, deps, m_window.get());
        screen->resize(1200, 500);
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        QTableView *table = screen->list()->table();
        // Column 7 holds the row's actions and icon 0 is the one for collecting. The icons are
        // painted by the delegate, so their place has to be asked from it and not from a widget.
        const QRect icon
            = screen->list()->actionsDelegate()->actionRect(table->visualRect(screen->list()->model()->index(0, 7)), 0);
        // The help event is sent straight to the viewport, which avoids hovering and waiting for
        // the tooltip delay. It carries the point twice, in viewport and in screen coordinates, as
        // a real one does.
        QHelpEvent help(QEvent::ToolTip, icon.center(), table->viewport()->mapToGlobal(icon.center()));
        QCoreApplication::sendEvent(table->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Cobrar (saldo: L. 1,500.50)"));
        // The tooltip is shared by the whole application, so it is put away here and its text
        // cannot be taken for that of a later test.
        QToolTip::hideText();
    }

    // A page that cannot be read says so without "Exception:"; the layaway
    // list counts "ventas" too.
    void wordsAFailedPageAndCountsVentasInBothLists()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reply("GET", "/api/ventas", 200, salesPage(Json::array()));
        auto *screen = listOn(bed, apartadosConfig);
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QVERIFY(QString::fromStdString(bed.lastTo("GET", "/api/ventas").rawQuery)
                    .contains(QStringLiteral("tipo_registro=Apartado")));
        QTRY_COMPARE(screen->list()->totalLabel()->text(), QStringLiteral("Total: 0 ventas"));
        // A 201 is a success in HTTP terms but not an answer the list takes for a page: it has to
        // end in the error toast with the code in it.
        bed.reply("GET", "/api/ventas", 201, Json::object());
        screen->list()->reload();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));
        // The expression is evaluated again at each attempt, and current() may hold nothing at
        // first, so an empty text stands in until the toast appears.
        QTRY_COMPARE(ToastService::current() ? ToastService::current()->text : QString(),
            QStringLiteral("Error al obtener ventas: Error HTTP 201"));
    }

    // The narrow card labels its choices; the wide row does not.
    void labelsTheChoicesInTheNarrowCardOnly()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        auto *screen = listOn(bed);
        screen->resize(700, 600);
        m_window->show();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        screen->list()->filtersPanel()->setExpanded(true);
        // The labels are found by object name and the result is used without a null check, so
        // renaming one in the screen has to be followed here.
        for (const char *name : { "sucursalLabel", "vendedorLabel", "estadoLabel", "vistaLabel" })
            QTRY_VERIFY2(screen->findChild<QLabel *>(QString::fromLatin1(name))->isVisible(), name);
        QCOMPARE(
            screen->findChild<QLabel *>(QStringLiteral("vistaLabel"))->text(), QStringLiteral("Vista de registros"));
        QCOMPARE(screen->findChild<QLabel *>(QStringLiteral("sucursalLabel"))->text(), QStringLiteral("Sucursal"));
        screen->resize(1200, 600);
        // Waits until the wide layout is in place, and only then checks that the labels are gone;
        // checked at once, they might still belong to the narrow card.
        QTRY_VERIFY(screen->estadoBox()->isVisible());
        for (const char *name : { "sucursalLabel", "vendedorLabel", "estadoLabel" })
            QVERIFY2(!screen->findChild<QLabel *>(QString::fromLatin1(name))->isVisible(), name);
    }

    void drawsACardByItsRecord()
    {
        // Without an invoice number the title falls back to the id, "Venta #12"; once a number is
        // set, it becomes the title. The seller and the branch have no value at first and so get
        // no chip.
        Venta v = venta("Facturada", "Credito", 10, 12);
        v.total = 1500.5;
        const ventas_cards::Card invoiced = ventas_cards::cardOf(v);
        QCOMPARE(invoiced.title, QStringLiteral("Venta #12"));
        QCOMPARE(
            invoiced.chips, QStringList({ "Total: L. 1,500.50", "Estado: Facturada" })); // no "Fecha" without a date
        QCOMPARE(invoiced.state, ventas_cards::Card::State::Facturada);
        v.numeroFactura = QStringLiteral("000-001-01-00000012");
        v.estado = QStringLiteral("Anulada");
        v.vendedorNombre = QStringLiteral("Carlos Reyes");
        v.sucursalNombre = QString();
        // The date on the card comes from updatedAt and is shown in local time, six hours behind
        // UTC: 16:05 UTC becomes "10:05 AM". The empty branch name set above still leaves its chip
        // out.
        v.updatedAt = QDateTime(QDate(2024, 4, 1), QTime(16, 5), QTimeZone::utc());
        const ventas_cards::Card annulled = ventas_cards::cardOf(v);
        QCOMPARE(annulled.title, QStringLiteral("000-001-01-00000012"));
        QCOMPARE(annulled.state, ventas_cards::Card::State::Anulada);
        QCOMPARE(annulled.chips,
            QStringList(
                { "Total: L. 1,500.50", "Estado: Anulada", "Vendedor: Carlos Reyes", "Fecha: 01/04/2024 10:05 AM" }));
        QCOMPARE(ventas_cards::cardOf(venta("Pendiente", "", 0)).state, ventas_cards::Card::State::Other);
    }

    // The card's menu: the entries in the card's order, those the record
    // does not offer left out, never "Historial"; "Editar" takes the list's
    // place, "Abonar" reloads the page whatever the dialog answers.
    void theCardMenuOffersTheRecordsActionsInItsOrder()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // One sale stays pending and paid in cash, with id 100; the other becomes an invoiced
        // credit sale with id 101 and a balance of 11.0. Between them they cover the two entries
        // that depend on the record, "Editar" and "Abonar".
        Json sales = salesAtBranch(2);
        sales[1]["estado"] = "Facturada";
        sales[1]["condicion_pago"] = "Credito";
        bed.backend.seedResource("ventas", sales);
        bed.reply("GET", "/api/ventas/101", 200, sales[1]);
        RoutedList routed(bed, std::make_shared<VentasService>(bed.client), QSize(700, 700));
        VentasScreen *screen = routed.screen;
        QVERIFY(screen);
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 2);
        QVERIFY(screen->list()->showsCards());
        // Which of the two comes first is up to the backend's order, so the pending one is looked
        // up. With two rows, the other is always 1 - pending.
        const int pending
            = Venta::fromJson(screen->list()->model()->record(0)).estado == QLatin1String("Pendiente") ? 0 : 1;

        QMenu *menu = openMenuOf(screen, pending);
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), QStringList({ "Editar", "Notas", "Anular", "Eliminar", "Imprimir" }));
        menu->close();
        menu = openMenuOf(screen, 1 - pending);
        QVERIFY(menu);
        QCOMPARE(entriesOf(menu), QStringList({ "Abonar", "Notas", "Anular", "Eliminar", "Imprimir" }));

        // "Abonar", then "Cerrar": the page is asked again all the same.
        entryOf(menu, QStringLiteral("Abonar"))->trigger();
        menu->close();
        AbonarVentaDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()));
        QTRY_VERIFY(!dialog->isLoading());
        dialog->cerrarButton()->click();
        QVERIFY(bed.waitForSettled("GET", "/api/ventas", 2));

        // The reload after "Abonar" has to be over before the next click, as the place of a card
        // is computed from the rows the list holds at that moment.
        QTRY_VERIFY(!screen->list()->isBusy());
        menu = openMenuOf(screen, pending);
        QVERIFY(menu);
        // The id is read before the entry is triggered, because "Editar" takes the list away and
        // its model with it.
        const qint64 id = Venta::fromJson(screen->list()->model()->record(pending)).id;
        entryOf(menu, QStringLiteral("Editar"))->trigger();
        QTRY_COMPARE(routed.router->currentLocation(), QStringLiteral("/ventas/pos/editar/%1").arg(id));
        // A depth of 1 means that the editor took the list's place. The same step from the table,
        // tested further down, leaves a depth of 2.
        QCOMPARE(routed.router->depth(), 1);
    }

    // A payment on account by keys alone: the Menu key on the row opens its
    // commands with the first one ready, Enter on "Abonar" opens the collect
    // dialog on "Agregar pago", and Enter there opens the payment's dialog.
    void aPaymentOnAccountIsReachedByKeysAlone_data()
    {
        // Keys and modifiers travel as plain integers and are cast back when used, which spares
        // the test from registering their Qt types for the data table.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("table, Menu key") << 1300 << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("table, Shift+F10") << 1300 << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("cards, Menu key") << 700 << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void aPaymentOnAccountIsReachedByKeysAlone()
    {
        QFETCH(int, width);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        Json sales = salesAtBranch(1);
        sales[0]["estado"] = "Facturada";
        sales[0]["condicion_pago"] = "Credito";
        bed.backend.seedResource("ventas", sales);
        bed.reply("GET", "/api/ventas/100", 200, sales[0]);
        bed.reply("POST", "/api/ventas/100/abonar", 200, Json { { "message", "Abono registrado" } });
        RoutedList routed(bed, std::make_shared<VentasService>(bed.client), QSize(width, 700));
        VentasScreen *screen = routed.screen;
        QVERIFY(screen);
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        // A widget only has the keyboard focus while its window is the active one, so each window
        // and dialog in this test is waited for before a key is sent or the focus is checked.
        routed.router->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(routed.router->view()));
        // The two views are different classes with no conversion between them, so one side is cast
        // to their common base to give the conditional a type.
        QAbstractItemView *view = screen->list()->showsCards()
            ? static_cast<QAbstractItemView *>(screen->list()->cards())
            : screen->list()->table();
        QVERIFY(view->isVisible());
        view->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(view->hasFocus());

        QTest::keyClick(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu *menu = nullptr;
        // The menu is found as the application's active popup, not through the screen, which also
        // proves that it is really open and takes the keys.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QVERIFY(menu->activeAction());
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("Abonar"));
        QTest::keyClick(menu, Qt::Key_Return);

        AbonarVentaDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = screen->findChild<AbonarVentaDialog *>()) && dialog->isVisible());
        QTRY_VERIFY(!dialog->isLoading());
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The focus must reach "Agregar pago" without help from the test once the dialog has
        // loaded. The Enter sent next only stands for a real key press if this holds.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->agregarButton()));
        QTest::keyClick(dialog->agregarButton(), Qt::Key_Return);
        QDialog *pago = nullptr;
        QTRY_VERIFY((pago = dialog->findChild<QDialog *>(QStringLiteral("agregarPagoDialog"))) && pago->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(pago));
        // The amount, Enter adds the payment; the next Enter saves it.
        auto *monto = pago->findChild<QLineEdit *>(QStringLiteral("monto"));
        QVERIFY(monto);
        monto->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(monto->hasFocus());
        // The sale owes 10.0, so a payment of 4 stays below the balance. It comes back as 4.0 in
        // the request checked at the end.
        QTest::keyClicks(monto, QStringLiteral("4"));
        QTest::keyClick(monto, Qt::Key_Return);
        QTRY_VERIFY(!dialog->findChild<QDialog *>(QStringLiteral("agregarPagoDialog")));
        QTRY_COMPARE(dialog->state().nuevos().size(), qsizetype(1));
        // As a window manager gives the activation back to the dialog below.
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // After a payment has been added the focus has to be on the save button, so that a further
        // Enter saves. If it went back to "Agregar pago", the same key would open the payment
        // dialog once more.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->guardarButton()));
        QTest::keyClick(dialog->guardarButton(), Qt::Key_Return);
        QVERIFY(bed.waitForSettled("POST", "/api/ventas/100/abonar"));
        QCOMPARE(bed.lastTo("POST", "/api/ventas/100/abonar").json().value_or(Json())["pagos"][0]["monto"], Json(4.0));
        QCOMPARE(bed.requestsTo("POST", "/api/ventas/100/abonar"), 1);
    }

    // The table's edit and invoice buttons go on top of the list; the history
    // button sits under the id, for administrators only.
    void theTableGoesOnTopAndKeepsTheHistoryUnderTheId()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.backend.seedResource("ventas", salesAtBranch(1));
        bed.reply("GET", "/api/ventas/100/history", 200, Json::array());
        RoutedList routed(bed, std::make_shared<VentasService>(bed.client), QSize(1300, 700));
        VentasScreen *screen = routed.screen;
        QVERIFY(screen);
        QVERIFY(bed.waitForSettled("GET", "/api/ventas"));
        QTRY_COMPARE(screen->list()->model()->rowCount(), 1);
        QTableView *table = screen->list()->table();
        // Column 0 draws the id and, for those allowed to see it, the history button. The cast
        // fails if another delegate is installed there, and the check below catches that.
        auto *ids = qobject_cast<VentaIdDelegate *>(table->itemDelegateForColumn(0));
        QVERIFY(ids && ids->withHistory());
        const QRect idCell = table->visualRect(screen->list()->model()->index(0, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, ids->historyRect(idCell).center());
        HistoryDialog *history = nullptr;
        QTRY_VERIFY((history = screen->findChild<HistoryDialog *>()));
        QCOMPARE(history->windowTitle(), QStringLiteral("Historial de venta #100"));
        history->reject();
        // Waits until the first dialog is gone. Otherwise the search after the menu entry could
        // find this one again and pass without a new dialog.
        QTRY_VERIFY(!screen->findChild<HistoryDialog *>());

        // The keyboard reaches it in the row's menu, after the row actions.
        routed.router->view()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(routed.router->view()));
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(table, Qt::Key_Menu);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QCOMPARE(entriesOf(menu).last(), QStringLiteral("Historial"));
        menu->actions().last()->trigger();
        menu->close();
        QTRY_VERIFY((history = screen->findChild<HistoryDialog *>()));
        QCOMPARE(history->windowTitle(), QStringLiteral("Historial de venta #100"));
        history->reject();

        // No row action is the history any more; the edit icon goes on top.
        const QRect actions = table->visualRect(screen->list()->model()->index(0, 7));
        const int editIcon = 4; // collect, notes, annul, delete, edit, print
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
            screen->list()->actionsDelegate()->actionRect(actions, editIcon).center());
        // The location shows that the edit icon was hit and for which sale. The depth of 2 checked
        // next shows that the list is still below the editor, so closing the editor comes back to
        // it.
        QTRY_COMPARE(routed.router->currentLocation(), QStringLiteral("/ventas/pos/editar/100"));
        QCOMPARE(routed.router->depth(), 2);
    }

    // The right to see sales is not enough for the history. The delegate is set up when the screen
    // is built, so this can be checked without showing the window or waiting for the list.
    void aCashierGetsNoHistoryButton()
    {
        Testbed bed;
        QVERIFY(bed.signInHolding({ QStringLiteral("ventas.ver") }));
        auto *screen = listOn(bed);
        auto *ids = qobject_cast<VentaIdDelegate *>(screen->list()->table()->itemDelegateForColumn(0));
        QVERIFY(ids && !ids->withHistory());
    }

private:
    // The list over the bed's backend, in the test window (not shown yet).
    VentasScreen *listOn(Testbed &bed, const VentasScreen::Config &config = ventasConfig)
    {
        // The third value is the router, left null: screens made here can be tested for what they
        // load and show, but tests of a move to another page need RoutedList.
        VentasScreen::Deps deps { std::make_shared<VentasService>(bed.client), bed.session.get(), nullptr, bed.files,
            nullptr, bed.print };
        return new VentasScreen(config, deps, m_window.get());
    }

    // Owns the screens of the tests that use it. It is reset in cleanup(), after the test has
    // returned and its local Testbed is gone, so a screen is destroyed later than the bed it was
    // working with.
    std::unique_ptr<QWidget> m_window;
};

#include "runner/test_registry.h"
// The class declares Q_OBJECT inside a .cpp file, so its moc output has to be included here, after
// the full definition of the class, for the program to link.
MARVA_TEST_MAIN(TestVentasList)
#include "test_ventas_list.moc"
