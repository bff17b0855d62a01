// The company form's rules without a window: where the company lies in a
// reply, the e-mail check, the activity's entries, how a record fills the
// form, the checks of a save and the multipart form it sends.
#include "screens/empresa/empresa_state.h"

#include "core/request_log.h"
#include "data/app_error.h"
#include "runner/test_registry.h"
#include "support/json_text.h"

#include <QTest>

using namespace empresa;

namespace empresa_state_test {

// The form's parts as "name=value" (a file as "name=<file;type;bytes>").
QStringList partsOf(const MultipartForm &form)
{
    QStringList out;
    for (const MultipartForm::Part &p : form.parts()) {
        // A file is reduced to its name, type and byte count, so a 4-byte logo reads
        // logo_ticket=<ticket.png;image/png;4> and no binary ends up in a comparison or a failure
        // message.
        if (p.isFile())
            out << p.name + "=<" + p.fileName + ";" + QString::fromLatin1(p.contentType) + ";"
                    + QString::number(p.value.size()) + ">";
        else
            out << p.name + "=" + QString::fromUtf8(p.value);
    }
    return out;
}

// The flags come in three shapes here: the text "1", the number 0 and true. There is also a null
// site and an activity with blanks around it. Tests that fill a form from this record depend on
// those readings, so changing a value changes what they expect.
const char *const kRecord = R"({"id": 1, "razon_social": "Inversiones La Ceiba", "nombre_comercial": "La Ceiba",
    "direccion": "Centro", "telefono": "2237-1000", "email": "info@demo.test", "rtn": "0801", "sitio_web": null,
    "representante_legal": "Ana", "actividad_economica": " Restaurante ", "propinas_habilitadas": "1",
    "propinas_modo_pago": "planilla", "venta_rapida": 0, "modo_isv": "inclusivo", "rarerazo_enabled": true,
    "rarerazo_api_key": "sk-123", "logo": "logo.png"})";

} // namespace empresa_state_test

using namespace empresa_state_test;

// Nothing here needs a window or a backend: replies are JSON literals read by parseEmpresa, put
// into an EmpresaForm and compared as plain strings. The slots ending in _data feed the slot of
// the same name, one run per row.
class TestEmpresaState : public QObject {
    Q_OBJECT
private slots:
    void findsTheCompanyInEachReplyShape_data()
    {
        QTest::addColumn<QString>("reply");
        // The data beside it holds id 9 while the record holds id 1, so the id check fails if data
        // is taken before empresa.
        QTest::newRow("wrapped in empresa")
            << QStringLiteral(R"({"empresa": %1, "data": {"id": 9}})").arg(QString::fromUtf8(kRecord));
        QTest::newRow("wrapped in data") << QStringLiteral(R"({"data": %1})").arg(QString::fromUtf8(kRecord));
        QTest::newRow("bare") << QString::fromUtf8(kRecord);
        QTest::newRow("a non-object empresa falls to data")
            << QStringLiteral(R"({"empresa": "x", "data": %1})").arg(QString::fromUtf8(kRecord));
    }
    void findsTheCompanyInEachReplyShape()
    {
        QFETCH(QString, reply);
        const Empresa e = parseEmpresa(j(reply));
        QCOMPARE(e.id.value_or(0), 1);
        QCOMPARE(e.razonSocial.value_or(QString()), QStringLiteral("Inversiones La Ceiba"));
    }

    void refusesAReplyThatIsNoObject()
    {
        try {
            // The line after this one is reached only when nothing is thrown. A DataError jumps
            // over it to the catch, and an exception of an unrelated type would leave the test as
            // an unexpected failure.
            parseEmpresa(j("[1, 2]"));
            QFAIL("a list was read as a company");
        } catch (const DataError &error) {
            // The message names the JSON kind that was found, here "array", so a log line tells
            // what the backend sent.
            QVERIFY(error.printed().contains(QStringLiteral("Formato de empresa inesperado: array")));
        }
        // A record that cannot be read fails too.
        QVERIFY_THROWS_EXCEPTION(TypeFailure, parseEmpresa(j(R"({"razon_social": 5})")));
    }

    void checksTheEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("valid");
        // The address is optional: text made only of blanks passes, as does the empty one in the
        // "all well" row of checksASave_data.
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("plain") << "ventas@empresa.hn" << true;
        QTest::newRow("blanks around") << "  a@b.c  " << true;
        QTest::newRow("anything after") << "a@b.c@d" << true;
        QTest::newRow("no point after the at sign") << "ventas@empresa" << false;
        QTest::newRow("nothing before the at sign") << "@empresa.hn" << false;
        QTest::newRow("nothing after the point") << "ventas@empresa." << false;
        QTest::newRow("no at sign") << "ventas.empresa.hn" << false;
    }
    void checksTheEmail()
    {
        QFETCH(QString, email);
        QFETCH(bool, valid);
        QCOMPARE(emailValido(email), valid);
    }

    void offersAStoredActivityThird()
    {
        // The order is part of the rule: the two fixed entries come first and a stored activity
        // that is neither of them follows.
        QCOMPARE(actividadOpciones(QStringLiteral("Farmacia")),
            (QStringList { "Comercio General", "Restaurante", "Farmacia" }));
        // Blanks are cut before comparing, so " Restaurante " is recognised as the fixed entry and
        // is not offered twice.
        QCOMPARE(
            actividadOpciones(QStringLiteral(" Restaurante ")), (QStringList { "Comercio General", "Restaurante" }));
        QCOMPARE(actividadOpciones(QString()), (QStringList { "Comercio General", "Restaurante" }));
    }

    void fillsTheModesAndFlagsFromTheRecord()
    {
        EmpresaForm form;
        form.fill(parseEmpresa(j(kRecord)));
        QVERIFY(form.propinas);
        QVERIFY(!form.ventaRapida);
        QVERIFY(form.rarerazo);
        QCOMPARE(form.propinasModo, QStringLiteral("planilla"));
        QCOMPARE(form.modoIsv, QStringLiteral("inclusivo"));
        // The record's site is null; the form holds it as empty text.
        QCOMPARE(form.text(QStringLiteral("sitio_web")), QString());
        // Anything but the exact words gives the defaults.
        form.fill(parseEmpresa(j(R"({"propinas_modo_pago": "Planilla", "modo_isv": "INCLUSIVO"})")));
        // "Planilla" and "INCLUSIVO" differ from the accepted words only in their capitals, and
        // both are dropped for the defaults, so the match is case-sensitive.
        QCOMPARE(form.propinasModo, QStringLiteral("momento"));
        QCOMPARE(form.modoIsv, QStringLiteral("exclusivo"));
        // These flags were on after the first fill and the second record does not name them. A
        // fill therefore starts over, unlike applySaved, which keeps what a reply leaves out.
        QVERIFY(!form.propinas && !form.rarerazo);
    }

    void checksASave_data()
    {
        QTest::addColumn<QString>("razon");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("rarerazo");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("all well") << "Empresa"
                                  << "" << false << "" << QStringList {};
        QTest::newRow("legal name blank") << "  "
                                          << "" << false << "" << QStringList { "razon_social=Requerido" };
        // "x@y" has an at sign but no point after it, so the form's check follows the same rule as
        // emailValido.
        QTest::newRow("bad e-mail") << "Empresa"
                                    << "x@y" << false << "" << QStringList { "email=Email inválido" };
        // A key of two blanks counts as no key. The key is demanded only while the service is on:
        // the first row has it off with an empty key and gives no error.
        QTest::newRow("payment service on without a key")
            << "Empresa"
            << "" << true << "  " << QStringList { "rarerazo_api_key=API Key requerida cuando RarerAzo está activo" };
        QTest::newRow("payment service on with a key") << "Empresa"
                                                       << "" << true << "sk" << QStringList {};
    }
    void checksASave()
    {
        QFETCH(QString, razon);
        QFETCH(QString, email);
        QFETCH(bool, rarerazo);
        QFETCH(QString, key);
        QFETCH(QStringList, errors);
        EmpresaForm form;
        form.setText(QStringLiteral("razon_social"), razon);
        form.setText(QStringLiteral("email"), email);
        form.setText(QStringLiteral("rarerazo_api_key"), key);
        form.rarerazo = rarerazo;
        QStringList got;
        for (const FieldError &e : form.validate())
            got << e.field + "=" + e.message;
        // The lists are compared whole, so an extra error fails the row just as a missing one
        // does.
        QCOMPARE(got, errors);
    }

    void sendsTheFormFieldsInOrder_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("withLogo");
        QTest::addColumn<QStringList>("parts");
        // The null site goes out as "sitio_web=" and " Restaurante " goes out trimmed. Flags are
        // sent as 1 or 0 whatever shape the record had.
        QTest::newRow("a stored company, blanks sent empty, a picked logo")
            << QString::fromUtf8(kRecord) << true
            << QStringList { "id=1", "razon_social=Inversiones La Ceiba", "nombre_comercial=La Ceiba",
                   "direccion=Centro", "telefono=2237-1000", "email=info@demo.test", "rtn=0801",
                   "sitio_web=", "representante_legal=Ana", "actividad_economica=Restaurante", "propinas_habilitadas=1",
                   "propinas_modo_pago=planilla", "venta_rapida=0", "modo_isv=inclusivo", "rarerazo_enabled=1",
                   "rarerazo_api_key=sk-123", "logo_ticket=<ticket.png;image/png;4>" };
        // A missing id and a blank key leave their parts out altogether, while the other empty
        // texts are still sent with an empty value. Sending the key empty would look the same as
        // asking to clear it.
        QTest::newRow("no id, no key, no activity")
            << R"({"razon_social": " Empresa ", "rarerazo_api_key": "  "})" << false
            << QStringList { "razon_social=Empresa", "nombre_comercial=", "direccion=", "telefono=", "email=", "rtn=",
                   "sitio_web=", "representante_legal=", "actividad_economica=", "propinas_habilitadas=0",
                   "propinas_modo_pago=momento", "venta_rapida=0", "modo_isv=exclusivo", "rarerazo_enabled=0" };
    }
    void sendsTheFormFieldsInOrder()
    {
        QFETCH(QString, record);
        QFETCH(bool, withLogo);
        QFETCH(QStringList, parts);
        EmpresaForm form;
        form.fill(parseEmpresa(j(record)));
        // The size is given because the bytes are data, not text. No content type is set here, so
        // the image/png expected in the parts does not come from this test.
        if (withLogo)
            form.logoTicket = Logo { QStringLiteral("ticket.png"), QByteArray("\x89PNG", 4) };
        QCOMPARE(partsOf(form.toForm()), parts);
    }

    void takesAnAcceptedUpdatesRecord()
    {
        EmpresaForm form;
        form.fill(parseEmpresa(j(kRecord)));
        // The reply is partial: one flag turned off, an unknown tax mode and no key. What it
        // states plainly is taken, and the rest stays as kRecord filled it.
        form.applySaved(parseEmpresa(j(R"({"id": 1, "propinas_habilitadas": false, "modo_isv": "otro"})")));
        QVERIFY(!form.propinas);
        QVERIFY(form.rarerazo); // not in the reply: as it was
        QCOMPARE(form.modoIsv, QStringLiteral("inclusivo")); // only "inclusivo" changes it
        QCOMPARE(form.propinasModo, QStringLiteral("planilla"));
        QCOMPARE(form.text(QStringLiteral("rarerazo_api_key")), QStringLiteral("sk-123"));
        // The other half of the rule: a key that does come in the reply replaces the one in the
        // form.
        form.applySaved(parseEmpresa(j(R"({"rarerazo_api_key": "sk-999", "modo_isv": "inclusivo"})")));
        QCOMPARE(form.text(QStringLiteral("rarerazo_api_key")), QStringLiteral("sk-999"));
    }

    void thePaymentKeyNeverReachesTheLog()
    {
        EmpresaForm form;
        form.fill(parseEmpresa(j(kRecord)));
        ApiRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/empresa/update");
        // The real form is used, key included, so the masking is tried on the same parts a save
        // sends.
        request.body = form.toForm();
        const QString sent = RequestLog::describeRequest(request, QStringLiteral("https://h/api/empresa/update"));
        // The field's name stays readable and its value becomes ***, so the log still shows that a
        // key was sent.
        QVERIFY(sent.contains(QStringLiteral("rarerazo_api_key=***")));
        QVERIFY(!sent.contains(QStringLiteral("sk-123")));
        ApiResponse reply;
        reply.status = 200;
        // The key lies one level down, inside empresa, so masking only the reply's top-level
        // fields would not pass.
        reply.body = j(QStringLiteral(R"({"empresa": %1})").arg(QString::fromUtf8(kRecord)));
        const QString received = RequestLog::describeResponse(QStringLiteral("https://h/api/empresa"), reply);
        QVERIFY(received.contains(QStringLiteral("rarerazo_api_key")));
        QVERIFY(!received.contains(QStringLiteral("sk-123")));
    }
};

// The form's rules need no widgets, so the class is registered with the guiless macro.
MARVA_TEST_GUILESS_MAIN(TestEmpresaState)
#include "test_empresa_state.moc"
