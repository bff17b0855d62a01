// The customer subscriptions without a window: the loose readers, who may do
// what, the list replies made into pages, the two forms (starting values,
// checks, and what they send) and the charge (what each choice sends).
#include "data/json_cast.h"
#include "screens/suscripciones/suscripciones_state.h"
#include "support/json_text.h"

#include <QTest>

using namespace suscripciones;

// Feeds small JSON texts and typed field values to the state functions of the subscriptions screen
// and compares the values, messages and colours that come back. A slot with a partner ending in
// _data runs once per row: the partner declares named columns, and the test fetches its inputs and
// checks its results by those names, so both sides must spell them alike. The form tests follow
// the path of a user: from() gives the starting values, text fields are overwritten as if typed,
// validate() lists the errors and datos() gives what is sent. The class has no fields, so no slot
// depends on another having run first.
class TestSuscripcionesState : public QObject {
    Q_OBJECT
private slots:
    // Each row sends one value through four readers, so it also shows where they disagree: the
    // text "12.5" is a good double but no integer.
    void readsLooseValues_data()
    {
        // The value is JSON source, not plain text: "12" inside the raw string keeps its quotes
        // and is read as a string, while 12.9 is read as a number.
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("asInt");
        QTest::addColumn<double>("asDouble");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("money");
        QTest::addRow("text 12") << R"("12")" << qint64(12) << 12.0 << "12"
                                 << "12.00";
        // A number loses its fraction instead of being rounded, so 12.9 gives 12 and not 13.
        QTest::addRow("number 12.9") << "12.9" << qint64(12) << 12.9 << "12.9"
                                     << "12.90";
        // The same kind of fraction written as text is not cut to 12: the integer reader gives up
        // and returns the fallback -1.
        QTest::addRow("text 12.5") << R"("12.5")" << qint64(-1) << 12.5 << "12.5"
                                   << "12.50";
        // A grouping comma makes the text unreadable as a number, so the double is 0.0 and not
        // 1500.5 or 1. The date reader hands the text back unchanged.
        QTest::addRow("grouped text") << R"("1,500.50")" << qint64(-1) << 0.0 << "1,500.50"
                                      << "0.00";
        QTest::addRow("empty text") << R"("")" << qint64(-1) << 0.0 << "-"
                                    << "0.00";
        QTest::addRow("absent") << "null" << qint64(-1) << 0.0 << "-"
                                << "0.00";
        // Day and month are both valid months here, so a swapped order would show as 03/01/2025.
        QTest::addRow("date-time") << R"("2025-03-01T14:00:00Z")" << qint64(-1) << 0.0 << "01/03/2025"
                                   << "0.00";
        QTest::addRow("spaced date-time") << R"(" 2025-03-01 08:30:00 ")" << qint64(-1) << 0.0 << "01/03/2025"
                                          << "0.00";
        // Text that is not a date is shown as it came, whereas empty text and null become a dash.
        QTest::addRow("no date") << R"("ayer")" << qint64(-1) << 0.0 << "ayer"
                                 << "0.00";
        QTest::addRow("big amount") << "1234567.891" << qint64(1234567) << 1234567.891 << "1234567.89"
                                    << "1,234,567.89";
        // 0.125 is exact in binary, so this is a true tie: 0.13 means halves go up, where rounding
        // to the even digit would give 0.12.
        QTest::addRow("half a cent") << "0.125" << qint64(0) << 0.125 << "0.125"
                                     << "0.13";
    }
    void readsLooseValues()
    {
        QFETCH(QString, value);
        const Json v = j(value.toStdString());
        // The fallback is -1 and not 0 so that a value read as zero, such as 0.125 cut to 0, stays
        // distinct from an unreadable one.
        QTEST(asInt(v, -1), "asInt");
        QTEST(asDouble(v), "asDouble");
        QTEST(displayDate(v), "date");
        QTEST(fmtMoney(v), "money");
    }

    void readsListsAndPages()
    {
        // Only objects survive, in their order: of five entries the number, the text and the null
        // are dropped and ids 2 and 3 remain.
        QCOMPARE(
            compact(asMapList(j(R"([1, "a", {"id": 2}, null, {"id": 3}])"))), QStringLiteral(R"([{"id":2},{"id":3}])"));
        // A lone object is not wrapped into a list of one; whatever is not an array gives an empty
        // list here.
        QCOMPARE(compact(asMapList(j(R"({"id": 2})"))), QStringLiteral("[]"));
        // A bare array is not taken as the data of a page. Its record is ignored and the result is
        // an empty first page of one, so the page fields can be read without checks.
        QCOMPARE(compact(pagina(j(R"([{"id": 1}])"))),
            QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":0}})"));
        // Page numbers may come as text, "3" becoming 3, and entries of data that are not objects
        // are dropped. The missing total stays 0 and is not counted from the one record left.
        QCOMPARE(compact(pagina(j(R"({"data": [{"id": 1}, 7], "meta": {"current_page": "3", "last_page": 4}})"))),
            QStringLiteral(R"({"data":[{"id":1}],"meta":{"current_page":3,"last_page":4,"total":0}})"));
        QCOMPARE(compact(pagina(j(R"({"meta": {"total": "9"}})"))),
            QStringLiteral(R"({"data":[],"meta":{"current_page":1,"last_page":1,"total":9}})"));
    }

    void choosesTheAmount()
    {
        // A custom amount of 0 is a real choice and wins over the plan price. Treating zero as
        // unset would charge 500 here.
        QCOMPARE(money(montoDe(j(R"({"monto_personalizado": 0, "plan": {"precio_mensual": 500}})"))),
            QStringLiteral("L. 0.00"));
        // Null does mean unset, so the plan price is used, and a price stored as text is still
        // read.
        QCOMPARE(money(montoDe(j(R"({"monto_personalizado": null, "plan": {"precio_mensual": "1500"}})"))),
            QStringLiteral("L. 1,500.00"));
        // A plan that is a plain text has no price to look up; the amount falls to zero instead of
        // the lookup failing.
        QCOMPARE(money(montoDe(j(R"({"plan": "Básico"})"))), QStringLiteral("L. 0.00"));
    }

    void colorsTheStateChip_data()
    {
        QTest::addColumn<QString>("estado"); // JSON
        QTest::addColumn<uint>("argb");
        QTest::newRow("activo") << R"("activo")" << 0xFFC8E6C9u;
        // Letter case does not matter for the colour, but the row with spaces shows that the text
        // is not trimmed: " activo " gets the same grey as an unknown state.
        QTest::newRow("in capitals") << R"("ACTIVO")" << 0xFFC8E6C9u;
        QTest::newRow("suspendido") << R"("Suspendido")" << 0xFFFFE0B2u;
        QTest::newRow("cancelado") << R"("cancelado")" << 0xFFFFCDD2u;
        QTest::newRow("another state") << R"("Vencido")" << 0xFFE0E0E0u;
        QTest::newRow("with spaces") << R"(" activo ")" << 0xFFE0E0E0u;
        QTest::newRow("none") << "null" << 0xFFE0E0E0u;
    }
    void colorsTheStateChip()
    {
        QFETCH(QString, estado);
        QFETCH(uint, argb);
        // rgba() packs alpha, red, green and blue into one number, so the leading FF of each
        // expected value also checks that the colour is opaque.
        QCOMPARE(estadoColor(j(estado.toStdString())).rgba(), QRgb(argb));
    }

    // Yes/no values of the backend through the one lenient reader: a stored
    // 0 or "0" opens switched off, so that a save does not switch it on again.
    void readsFlagsLeniently_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("planEstado");
        QTest::addRow("true") << "true" << true << "Activo";
        QTest::addRow("false") << "false" << false << "Inactivo";
        QTest::addRow("number 1") << "1" << true << "Activo";
        QTest::addRow("number 0") << "0" << false << "Inactivo";
        QTest::addRow("text 0") << R"("0")" << false << "Inactivo";
        QTest::addRow("text true") << R"("true")" << true << "Activo";
        // The one row where the readers part: a missing flag counts as yes in the forms but is
        // labelled Inactivo by planEstado. This is why the label has a column of its own.
        QTest::addRow("absent") << "null" << true << "Inactivo";
    }
    void readsFlagsLeniently()
    {
        QFETCH(QString, value);
        const Json flag = j(value.toStdString());
        QTEST(flagOrYes(flag), "on");
        Json record = Json::object();
        // The same flag goes under both keys, so one row checks the plan form and the subscription
        // form together. In the absent row the keys exist and hold null.
        record["activo"] = flag;
        record["aplicar_mora"] = flag;
        QTEST(PlanForm::from(record, Json::array()).activo, "on");
        QTEST(SuscripcionForm::from(record, Json::array(), Json::array(), QDate(2025, 1, 1)).aplicarMora, "on");
        QTEST(planEstado(record), "planEstado");
    }

    // Each row but the first holds a single permission, so whatever else it opens shows up in the
    // expected flags. Seeing the plans, for example, comes with ver but not with crear or editar.
    void answersThePermissionMatrix_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("expected"); // the yes flags, in the struct's order
        QTest::addRow("nothing") << QStringList {} << "";
        QTest::addRow("ver") << QStringList { "suscripciones_clientes.ver" } << "verSuscripciones verPlanes";
        QTest::addRow("crear") << QStringList { "suscripciones_clientes.crear" } << "verSuscripciones crearSuscripcion";
        QTest::addRow("editar") << QStringList { "suscripciones_clientes.editar" }
                                << "verSuscripciones editarSuscripcion";
        // Either renovar or facturar is enough to charge, yet neither opens the subscription list
        // by itself, unlike crear and editar.
        QTest::addRow("renovar only") << QStringList { "suscripciones_clientes.renovar" } << "cobrar";
        QTest::addRow("facturar only") << QStringList { "suscripciones_clientes.facturar" } << "cobrar";
        QTest::addRow("eliminar") << QStringList { "suscripciones_clientes.eliminar" } << "eliminarSuscripcion";
        QTest::addRow("planes.ver") << QStringList { "suscripciones_clientes.planes.ver" } << "verPlanes";
        QTest::addRow("planes.crear only") << QStringList { "suscripciones_clientes.planes.crear" } << "crearPlan";
        QTest::addRow("planes.editar only") << QStringList { "suscripciones_clientes.planes.editar" } << "editarPlan";
        QTest::addRow("planes.eliminar") << QStringList { "suscripciones_clientes.planes.eliminar" } << "eliminarPlan";
        QTest::addRow("rarerazo") << QStringList { "rarerazo_cobros.editar" } << "editarCobrosRarerAzo";
        // Names must match in full. The common beginning of the plan permissions grants none of
        // them.
        QTest::addRow("a near name") << QStringList { "suscripciones_clientes.planes" } << "";
    }
    void answersThePermissionMatrix()
    {
        QFETCH(QStringList, held);
        // Permisos takes a function that answers whether a name is held, so the test can stand in
        // for the session with a plain list.
        const Permisos p = Permisos::of([&held](const QString &name) { return held.contains(name); });
        QStringList yes;
        // The order here is the order of the joined text, so it must agree with the expected
        // column. A flag added to Permisos but not listed here would go unchecked.
        const QList<QPair<const char *, bool>> flags
            = { { "verSuscripciones", p.verSuscripciones }, { "verPlanes", p.verPlanes },
                  { "crearSuscripcion", p.crearSuscripcion }, { "editarSuscripcion", p.editarSuscripcion },
                  { "cobrar", p.cobrar }, { "eliminarSuscripcion", p.eliminarSuscripcion },
                  { "crearPlan", p.crearPlan }, { "editarPlan", p.editarPlan }, { "eliminarPlan", p.eliminarPlan },
                  { "editarCobrosRarerAzo", p.editarCobrosRarerAzo } };
        for (const auto &[name, on] : flags) {
            if (on)
                yes << QString::fromUtf8(name);
        }
        QTEST(yes.join(QLatin1Char(' ')), "expected");
    }

    // The next payment is 30 days after a picked start while it is empty,
    // across month and year ends and the leap day.
    void setsTheNextPaymentThirtyDaysLater_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QString>("proximo");
        // The step is 30 days and not one month: March has 31 days, so the 15th leads to April 14
        // and not April 15.
        QTest::addRow("mid month") << QDate(2025, 3, 15) << "2025-04-14";
        // From January 31, 28 days reach February 28 and the other two reach March 2. In the leap
        // year of the next row 29 days reach February 29, which leaves one day and gives March 1.
        QTest::addRow("end of january") << QDate(2025, 1, 31) << "2025-03-02";
        QTest::addRow("leap february") << QDate(2024, 1, 31) << "2024-03-01";
        QTest::addRow("year end") << QDate(2025, 12, 15) << "2026-01-14";
    }
    void setsTheNextPaymentThirtyDaysLater()
    {
        QFETCH(QDate, inicio);
        SuscripcionForm form = SuscripcionForm::from(std::nullopt, Json::array(), Json::array(), QDate(2025, 6, 1));
        QCOMPARE(form.fechaInicio, QStringLiteral("2025-06-01"));
        // A new form starts with the given day as its start but leaves the next payment empty.
        // Only picking a start fills it, which is what the next call relies on.
        QVERIFY(form.proximoPago.isEmpty());
        form.pickInicio(inicio);
        QCOMPARE(form.fechaInicio, inicio.toString(QStringLiteral("yyyy-MM-dd")));
        QTEST(form.proximoPago, "proximo");
        // Once set, another start leaves it alone.
        const QString proximo = form.proximoPago;
        form.pickInicio(inicio.addDays(3));
        QCOMPARE(form.proximoPago, proximo);
        // The picker opens on the stored next payment. The date passed in lies far from every row,
        // so getting it back by mistake could not pass unnoticed.
        QCOMPARE(form.pickerStart(false, QDate(2000, 1, 1)), QDate::fromString(proximo, QStringLiteral("yyyy-MM-dd")));
    }

    void startsTheSubscriptionForm()
    {
        // The first entry is no object and the first id is text, so preselecting customer 4 shows
        // that bad entries are skipped and that ids are read leniently.
        const Json clientes = j(R"(["x", {"id": "4", "nombre": "Ana"}, {"id": 5}])");
        const Json planes = j(R"([{"id": 9, "nombre": "Básico", "precio_mensual": 1500}])");
        const SuscripcionForm nueva = SuscripcionForm::from(std::nullopt, clientes, planes, QDate(2025, 2, 3));
        QVERIFY(!nueva.editing);
        QCOMPARE(nueva.clienteId, std::optional<qint64>(4));
        QCOMPARE(nueva.planId, std::optional<qint64>(9));
        QCOMPARE(nueva.estado, QStringLiteral("Activo"));
        QVERIFY(nueva.aplicarMora);
        // The record of Ana holds only an id and a name, so the part in brackets falls back to a
        // dash.
        QCOMPARE(clienteOpciones(clientes).first().second, QStringLiteral("Ana (-)"));
        QCOMPARE(planOpciones(planes).first().second, QStringLiteral("Básico (L. 1,500.00)"));

        // A stored customer or plan outside the lists is kept, and dates lose their time.
        const SuscripcionForm editada = SuscripcionForm::from(
            j(R"({"id": "12", "cliente_id": 77, "plan_id": "88", "fecha_inicio": "2025-01-05T10:00:00Z",
                "proximo_pago": "2025-02-04 00:00:00", "dia_cobro": 5, "monto_personalizado": 250.5,
                "notas": null, "estado": "Vencido", "aplicar_mora": false})"),
            clientes, planes, QDate(2025, 2, 3));
        QVERIFY(editada.editing);
        QCOMPARE(editada.id, qint64(12));
        QCOMPARE(editada.clienteId, std::optional<qint64>(77));
        QCOMPARE(editada.planId, std::optional<qint64>(88));
        QCOMPARE(editada.fechaInicio, QStringLiteral("2025-01-05"));
        QCOMPARE(editada.proximoPago, QStringLiteral("2025-02-04"));
        // Numbers turn into the text of an input field as they are: 250.5 is not padded to 250.50,
        // unlike the prices in the plan form.
        QCOMPARE(editada.diaCobro, QStringLiteral("5"));
        QCOMPARE(editada.montoPersonalizado, QStringLiteral("250.5"));
        QCOMPARE(editada.notas, QString());
        // The stored state is kept as it is and not reset to Activo, the starting value of a new
        // form, so opening a record does not change its state.
        QCOMPARE(editada.estado, QStringLiteral("Vencido"));
        QVERIFY(!editada.aplicarMora);
    }

    // The billing day and the custom amount: what is sent, and what is
    // refused rather than sent as a cleared value.
    void readsTheBillingDayAndAmount_data()
    {
        QTest::addColumn<QString>("dia");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("sent"); // dia_cobro and monto_personalizado
        // Blank fields are allowed and are sent as null. The day holds one space, so it is trimmed
        // before it is judged empty.
        QTest::addRow("both empty") << " "
                                    << ""
                                    << ""
                                    << "null null";
        // A single comma counts as the decimal mark, so 1,5 is sent as 1.5.
        QTest::addRow("day and decimal comma") << " 15 "
                                               << "1,5"
                                               << ""
                                               << "15 1.5";
        // 31 is the last day accepted, and an amount of 0 is sent as 0.0 and not as null. The
        // difference matters because a null amount means the plan price while 0 means free.
        QTest::addRow("bounds") << "31"
                                << "0"
                                << ""
                                << "31 0.0";
        // The nearest double to 10.005 lies slightly below it, so the rounding has to allow for
        // that: plain rounding of the stored value to cents would give 10.00.
        QTest::addRow("first day, cents rounded") << "1"
                                                  << "10.005"
                                                  << ""
                                                  << "1 10.01";
        QTest::addRow("day 0") << "0"
                               << ""
                               << "dia_cobro"
                               << "";
        QTest::addRow("day 45") << "45"
                                << ""
                                << "dia_cobro"
                                << "";
        // A fraction is refused rather than cut to 15, so nobody is billed on a day that was not
        // typed.
        QTest::addRow("day 15.5") << "15.5"
                                  << ""
                                  << "dia_cobro"
                                  << "";
        QTest::addRow("day letters") << "abc"
                                     << ""
                                     << "dia_cobro"
                                     << "";
        // A comma together with a point is refused, whichever comes first. Reading the comma as a
        // decimal mark would leave two points, 1.234.5, which is no number.
        QTest::addRow("grouped amount") << ""
                                        << "1,234.5"
                                        << "monto_personalizado"
                                        << "";
        QTest::addRow("decimal comma after points") << ""
                                                    << "1.234,5"
                                                    << "monto_personalizado"
                                                    << "";
    }
    void readsTheBillingDayAndAmount()
    {
        QFETCH(QString, dia);
        QFETCH(QString, monto);
        QFETCH(QString, errors);
        // One customer and one plan are preselected from these lists, so validate() has nothing to
        // say about them and only the day and the amount can add errors.
        SuscripcionForm form
            = SuscripcionForm::from(std::nullopt, j(R"([{"id": 1}])"), j(R"([{"id": 2}])"), QDate(2025, 1, 1));
        form.diaCobro = dia;
        form.montoPersonalizado = monto;
        QStringList fields;
        for (const FieldError &error : form.validate())
            fields << error.field;
        QCOMPARE(fields.join(QLatin1Char(' ')), errors);
        // datos() is called only for a form that passed validate(); the rows with errors have
        // nothing to send and leave that column empty.
        if (!errors.isEmpty())
            return;
        const SuscripcionDatos d = form.datos();
        // orNull turns an unset optional into JSON null, so the text tells a cleared value from a
        // zero. It also shows the type: the day prints as 31, the amount as 0.0.
        QTEST(compact(orNull(d.diaCobro)) + QLatin1Char(' ') + compact(orNull(d.montoPersonalizado)), "sent");
    }

    void refusesASubscriptionWithoutCustomerOrPlan()
    {
        const SuscripcionForm form
            = SuscripcionForm::from(std::nullopt, Json::array(), Json::array(), QDate(2025, 1, 1));
        // With empty lists nothing can be preselected. Both errors come back at once, customer
        // before plan, as the comparison covers order too. The extra parentheses keep the macro
        // from splitting the braced list at its commas.
        QCOMPARE(form.validate(),
            (FieldErrors { { QStringLiteral("cliente_id"), QStringLiteral("Selecciona un cliente") },
                { QStringLiteral("plan_id"), QStringLiteral("Selecciona un plan") } }));
    }

    void startsThePlanForm()
    {
        const Json impuestos = j(R"([{"id": "3", "nombre": "ISV", "porcentaje": "15"}, {"id": 4}])");
        const PlanForm nuevo = PlanForm::from(std::nullopt, impuestos);
        QCOMPARE(nuevo.precioMensual, QStringLiteral("0.00"));
        QCOMPARE(nuevo.intervaloMeses, QStringLiteral("1"));
        QCOMPARE(nuevo.tasaMora, QStringLiteral("0.00"));
        QCOMPARE(nuevo.impuestoId, std::optional<qint64>(3));
        QVERIFY(nuevo.activo);
        QCOMPARE(impuestoOpciones(impuestos).at(0).second, QStringLiteral("ISV (15.00%)"));
        // A tax without name or rate still gets an option, with a general word and 0.00%, so its
        // id can be chosen.
        QCOMPARE(impuestoOpciones(impuestos).at(1).second, QStringLiteral("Impuesto (0.00%)"));

        const PlanForm editado = PlanForm::from(
            j(R"({"id": 8, "nombre": "Pro", "precio_mensual": 1234.5, "intervalo_meses": "x", "tasa_mora": "50",
                "impuesto_id": 9})"),
            impuestos);
        // The price is padded to two decimals but has no grouping comma. With one, as in 1,234.50,
        // validate() would refuse a plan that was opened and saved unchanged.
        QCOMPARE(editado.precioMensual, QStringLiteral("1234.50"));
        // An interval that cannot be read opens as 1, the same value a new plan starts with.
        QCOMPARE(editado.intervaloMeses, QStringLiteral("1"));
        QCOMPARE(editado.tasaMora, QStringLiteral("50.00"));
        // Tax 9 is not in the list but is kept; falling back to the first option, 3, would change
        // the tax on the next save.
        QCOMPARE(editado.impuestoId, std::optional<qint64>(9));
        // last() picks the tax message whatever errors on other fields come before it.
        QCOMPARE(PlanForm::from(std::nullopt, Json::array()).validate().last().message,
            QStringLiteral("Selecciona un impuesto"));
    }

    void checksThePlanNumbers_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("intervalo");
        QTest::addColumn<QString>("mora");
        QTest::addColumn<QString>("errors");
        // Takes several edges at once: a name with spaces around it, a decimal comma, the longest
        // interval, 60, and a late fee of 0.
        QTest::addRow("all good") << " Pro "
                                  << "12,50"
                                  << " 60 "
                                  << "0"
                                  << "";
        QTest::addRow("free, one month") << "Gratis"
                                         << "0"
                                         << "1"
                                         << "0.00"
                                         << "";
        QTest::addRow("blank name") << "   "
                                    << "1"
                                    << "1"
                                    << "0"
                                    << "nombre=Requerido";
        QTest::addRow("negative price") << "P"
                                        << "-1"
                                        << "1"
                                        << "0"
                                        << "precio_mensual=Valor invalido";
        // Every wrong field is reported, not just the first, and in a fixed order: the price comes
        // before the late fee.
        QTest::addRow("letters") << "P"
                                 << "abc"
                                 << "1"
                                 << "x"
                                 << "precio_mensual=Valor invalido tasa_mora=Valor invalido";
        // An empty price is an error, while an empty custom amount in a subscription is allowed,
        // since there the plan price can step in.
        QTest::addRow("empty price") << "P"
                                     << ""
                                     << "1"
                                     << "0"
                                     << "precio_mensual=Valor invalido";
        QTest::addRow("thousands comma") << "P"
                                         << "1,234.50"
                                         << "1"
                                         << "0"
                                         << "precio_mensual=Valor invalido";
        QTest::addRow("interval 0") << "P"
                                    << "1"
                                    << "0"
                                    << "0"
                                    << "intervalo_meses=1-60";
        QTest::addRow("interval 61") << "P"
                                     << "1"
                                     << "61"
                                     << "0"
                                     << "intervalo_meses=1-60";
        // The interval must be a whole number from 1 to 60. 1.5 lies within the range but is
        // refused with the same message instead of being cut to 1.
        QTest::addRow("interval 1.5") << "P"
                                      << "1"
                                      << "1.5"
                                      << "0"
                                      << "intervalo_meses=1-60";
        QTest::addRow("interval empty") << "P"
                                        << "1"
                                        << ""
                                        << "0"
                                        << "intervalo_meses=1-60";
    }
    void checksThePlanNumbers()
    {
        // The single tax is preselected, which keeps its error out of the way so that the rows
        // list only the four fields set below.
        PlanForm form = PlanForm::from(std::nullopt, j(R"([{"id": 1}])"));
        QFETCH(QString, nombre);
        QFETCH(QString, precio);
        QFETCH(QString, intervalo);
        QFETCH(QString, mora);
        form.nombre = nombre;
        form.precioMensual = precio;
        form.intervaloMeses = intervalo;
        form.tasaMora = mora;
        QStringList errors;
        for (const FieldError &error : form.validate())
            errors << error.field + QLatin1Char('=') + error.message;
        QTEST(errors.join(QLatin1Char(' ')), "errors");
    }

    void givesThePlanValues()
    {
        PlanForm form = PlanForm::from(std::nullopt, j(R"([{"id": 3}])"));
        form.nombre = QStringLiteral("  Pro ");
        form.descripcion = QStringLiteral("   ");
        form.precioMensual = QStringLiteral(" 12,50 ");
        form.intervaloMeses = QStringLiteral(" 3 ");
        form.tasaMora = QStringLiteral("25");
        form.activo = false;
        const PlanDatos d = form.datos();
        QCOMPARE(d.nombre, std::optional<QString>(QStringLiteral("Pro")));
        // A description of spaces is sent as empty text, which is not the same as an unset
        // optional. The comparison would fail on nullopt, so clearing the field stays visible to
        // the receiver.
        QCOMPARE(d.descripcion, std::optional<QString>(QString()));
        QCOMPARE(d.precioMensual, std::optional<double>(12.5));
        QCOMPARE(d.intervaloMeses, std::optional<qint64>(3));
        QCOMPARE(d.tasaMora, std::optional<double>(25.0));
        QCOMPARE(d.impuestoId, std::optional<qint64>(3));
        QCOMPARE(d.activo, std::optional<bool>(false));
    }

    void startsTheCharge()
    {
        // The plan is null and the next payment differs from the day passed in, so the checks
        // below show the fallback name Plan and a payment date of March 4, not March 1.
        const Cobro cobro = Cobro::para(j(R"({"id": "7", "cliente": {"nombre": "Ana"}, "plan": null,
            "proximo_pago": "2025-03-01"})"),
            QDate(2025, 3, 4));
        QCOMPARE(cobro.id, qint64(7));
        QCOMPARE(cobro.cliente, QStringLiteral("Ana"));
        QCOMPARE(cobro.plan, QStringLiteral("Plan"));
        QCOMPARE(cobro.fechaPago, QStringLiteral("2025-03-04"));
        QVERIFY(cobro.aplicarMora);
        QCOMPARE(cobro.tipoDocumento, QStringLiteral("Factura"));
        QCOMPARE(cobro.metodoPago, QStringLiteral("Efectivo"));
        QCOMPARE(cobro.confirmText(), QStringLiteral("Cobrar y generar"));
        // The amount field is shown because the charge starts with cash, the one method for which
        // an amount is sent.
        QVERIFY(cobro.muestraMonto());
    }

    // Only cash has an amount handed over: one typed before switching to
    // another method is not sent.
    void sendsTheCashAmountOnlyForCash_data()
    {
        QTest::addColumn<QString>("metodo");
        QTest::addColumn<QString>("monto");
        QTest::addColumn<QString>("sent");
        QTest::addRow("cash") << "Efectivo"
                              << "200"
                              << "200.0";
        QTest::addRow("cash, decimal comma") << "Efectivo"
                                             << " 100,5 "
                                             << "100.5";
        // Grouped text is not read as 1500.5 or cut to 1; the amount is left unset, just as for an
        // empty field.
        QTest::addRow("cash, grouped") << "Efectivo"
                                       << "1,500.50"
                                       << "none";
        QTest::addRow("cash, empty") << "Efectivo"
                                     << ""
                                     << "none";
        QTest::addRow("card") << "Tarjeta"
                              << "200"
                              << "none";
        QTest::addRow("transfer") << "Transferencia"
                                  << "200"
                                  << "none";
    }
    void sendsTheCashAmountOnlyForCash()
    {
        Cobro cobro = Cobro::para(j(R"({"id": 1})"), QDate(2025, 1, 1));
        QFETCH(QString, metodo);
        QFETCH(QString, monto);
        // The method is set directly and the amount stays in its field, so it is facturaDatos()
        // that must leave it out for a card or a transfer.
        cobro.metodoPago = metodo;
        cobro.montoEntregado = monto;
        const std::optional<double> entregado = cobro.facturaDatos().montoEntregado;
        QTEST(entregado ? compact(Json(*entregado)) : QStringLiteral("none"), "sent");
    }

    void wordsTheChargeEnds()
    {
        // The document word passed in is used only together with an invoice number. Without one,
        // as in the next check, the message names the sale by its id.
        QCOMPARE(mensajeCobrado(
                     j(R"({"venta": {"id": 31, "numero_factura": "000-001-01-00000012"}})"), QStringLiteral("Recibo")),
            QStringLiteral("Renovacion cobrada. Recibo: 000-001-01-00000012"));
        QCOMPARE(mensajeCobrado(j(R"({"venta": {"id": "31"}})"), QStringLiteral("Factura")),
            QStringLiteral("Renovacion cobrada. Venta #31"));
        // A sale that is not an object has no id to read, so a dash takes its place and the charge
        // is still reported as done.
        QCOMPARE(mensajeCobrado(j(R"({"venta": 5})"), QStringLiteral("Factura")),
            QStringLiteral("Renovacion cobrada. Venta #-"));
        // The id comes back as text even when it was sent as a number, and a reply without a sale
        // gives no id rather than an empty one.
        QCOMPARE(ventaId(j(R"({"venta": {"id": 31}})")), std::optional<QString>(QStringLiteral("31")));
        QCOMPARE(ventaId(j(R"({"message": "ok"})")), std::nullopt);
        QCOMPARE(mensajeRenovado(j(R"({"message": "Suscripción renovada"})")), QStringLiteral("Suscripción renovada"));
        // A reply that is a list has no message to take, so the fixed wording is used instead.
        QCOMPARE(mensajeRenovado(j("[]")), QStringLiteral("Renovacion registrada correctamente."));
        QCOMPARE(mensajeRarerAzo(true), QStringLiteral("RarerAzo no está configurado para este tenant."));
        QCOMPARE(mensajeRarerAzo(false), QStringLiteral("No tienes permisos para crear/editar cobros RarerAzo."));
        QCOMPARE(renovacionLinea1(j(R"({"fecha_programada": "2025-03-01", "fecha_pago": null})")),
            QStringLiteral("Programada: 01/03/2025 | Pago: -"));
        // The total is read from text and grouped, and the missing late fee is shown as L. 0.00
        // rather than left out.
        QCOMPARE(
            renovacionLinea2(j(R"({"total_cobrado": "1725"})")), QStringLiteral("Total: L. 1,725.00 | Mora: L. 0.00"));
    }
};

#include "runner/test_registry.h"
// The class uses Q_OBJECT inside a source file, so the moc output included below has to come after
// the class is declared; without it the slots could not be found and run.
MARVA_TEST_MAIN(TestSuscripcionesState)
#include "test_suscripciones_state.moc"
