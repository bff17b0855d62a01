// The company screen on scripted replies: the form filled from the reply,
// a refused update told in the backend's words with the form kept, a saved
// company handed to the run's record (the shell), the logos picked and sent
// again, and no save after a failed read.
#include "screens/empresa/empresa_screen.h"

#include "data/json_cast.h"
#include "runner/test_registry.h"
#include "services/empresa_service.h"
#include "support/testbed.h"
#include "ui/frames/form_view.h"
#include "ui/frames/load_state_stack.h"
#include "ui/network_image.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace empresa_screen_test {

// Owns the window that parents the screen under test and shows the toasts. The destructor's body
// detaches the toast service before the window member is destroyed, and the window then deletes
// the screen, so the tests never delete it themselves.
struct Host {
    QWidget window;
    Host()
    {
        window.resize(900, 700);
        ToastService::setMessengerHost(&window);
        // The toast service is shared by the whole run, so a message left by an earlier test would
        // otherwise be read as this one's.
        ToastService::dismiss();
    }
    ~Host() { ToastService::setMessengerHost(nullptr); }
    QString toast() const
    {
        const auto now = ToastService::current();
        return now ? now->text : QString();
    }
};

// Tips are off but a payment mode is stored, and the logo is empty: these values lead to the
// disabled mode box and the placeholder checked in the first test. It holds no rarerazo_api_key,
// which later tests rely on.
const char *const kEmpresa = R"({"empresa": {"id": 1, "razon_social": "Inversiones La Ceiba",
    "nombre_comercial": "La Ceiba", "email": "info@demo.test", "actividad_economica": "Farmacia",
    "propinas_habilitadas": false, "propinas_modo_pago": "planilla", "modo_isv": "inclusivo",
    "venta_rapida": true, "logo": ""}})";

// Gives the parts of the nth update request, counted from 0, as name=value, or name=<filename> for
// a file. Returns an empty list when fewer updates were sent.
QStringList sentParts(const Testbed &bed, int nth = 0)
{
    int seen = 0;
    for (const auto &r : bed.backend.requests()) {
        // The counter goes up only for matching requests, because || stops at the first true
        // condition. With nth 1, the first update compares 0 with 1 and is skipped; the second
        // compares 1 with 1 and is used.
        if (r.method != "POST" || r.path != "/api/empresa/update" || seen++ != nth)
            continue;
        QStringList out;
        for (const auto &p : r.parts)
            out << QString::fromStdString(p.name)
                    + (p.filename.empty() ? "=" + QString::fromStdString(p.content)
                                          : "=<" + QString::fromStdString(p.filename) + ">");
        return out;
    }
    return {};
}

// Encodes a real PNG, since the screen has to decode the picked bytes to scale and preview them.
QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace empresa_screen_test

using namespace empresa_screen_test;

// One bed serves all the tests, so each one signs in, resets it and scripts its replies before it
// builds the screen. A reply scripted later could miss the first read.
class TestEmpresaScreen : public QObject {
    Q_OBJECT
    Testbed bed;

private slots:
    void fillsTheFormFromTheReply()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        Host host;
        auto *screen = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client), bed.files, &host.window);
        host.window.show();
        // The reply arrives through the event loop, so the fields may be read only once the stack
        // has reached Content.
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        QCOMPARE(screen->line(QStringLiteral("razon_social"))->text(), QStringLiteral("Inversiones La Ceiba"));
        QCOMPARE(screen->actividad()->count(), 3);
        QCOMPARE(screen->actividad()->currentText(), QStringLiteral("Farmacia"));
        // Tips off: the mode shows, with its explanation, and cannot be changed.
        QVERIFY(!screen->propinas()->isChecked());
        QVERIFY(!screen->propinasModo()->isEnabled());
        QCOMPARE(screen->propinasModo()->currentText(), QStringLiteral("Acumular para planilla"));
        QCOMPARE(screen->propinasNota()->text(),
            QStringLiteral("Las propinas se acumularán por vendedor y entrarán separadas en la planilla."));
        QCOMPARE(screen->modoIsv()->currentText(), QStringLiteral("Inclusivo"));
        QVERIFY(screen->ventaRapida()->isChecked());
        QCOMPARE(screen->logoPreview(QStringLiteral("logo"))->state(), NetworkImage::State::Placeholder);
        // Switching the tips on must free the mode box at once, without a save or a new read.
        screen->propinas()->setChecked(true);
        QVERIFY(screen->propinasModo()->isEnabled());
        // The key is masked until made visible.
        QCOMPARE(screen->line(QStringLiteral("rarerazo_api_key"))->echoMode(), QLineEdit::Password);
        QCOMPARE(screen->keyVisibility()->toolTip(), QStringLiteral("Mostrar API Key"));
        screen->keyVisibility()->trigger();
        QCOMPARE(screen->line(QStringLiteral("rarerazo_api_key"))->echoMode(), QLineEdit::Normal);
        QCOMPARE(screen->keyVisibility()->toolTip(), QStringLiteral("Ocultar API Key"));
    }

    void aRefusalIsToldAndTheFormKept()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        // The body also carries a razon_social with a text of its own. The checks below show that
        // it reaches neither the form nor the shared record.
        bed.reply("POST", "/api/empresa/update", 422,
            j(R"({"message": "El RTN no es válido.", "errors": {"rtn": ["El RTN no es válido."]},
                "razon_social": "No es una empresa"})"));
        // Declared before the host, so it is destroyed after it: the screen, whose service holds a
        // pointer to this record, goes first.
        EmpresaRecord shared(nullptr, bed.client);
        Host host;
        auto *screen
            = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client, &shared), bed.files, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        screen->line(QStringLiteral("rtn"))->setText(QStringLiteral("123"));
        screen->form()->saveAction()->trigger();
        // Triggered twice with no event loop in between, like a double click. Only one request may
        // go out, as the count below checks.
        screen->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/empresa/update"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Error al actualizar empresa: El RTN no es válido."));
        QCOMPARE(bed.requestsTo("POST", "/api/empresa/update"), 1);
        QCOMPARE(screen->form()->errorOf(QStringLiteral("rtn")), QStringLiteral("El RTN no es válido."));
        QCOMPARE(screen->line(QStringLiteral("rtn"))->text(), QStringLiteral("123"));
        QCOMPARE(screen->line(QStringLiteral("razon_social"))->text(), QStringLiteral("Inversiones La Ceiba"));
        QVERIFY(!shared.record());
        // Still the first read only: after a refusal the form isn't loaded again, which would wipe
        // what the user typed.
        QCOMPARE(bed.requestsTo("GET", "/api/empresa"), 1);
    }

    void aSavedCompanyReachesTheRunsRecordAndTheLogoGoesAgain()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        // The name in the reply differs from the one in the form, so the check on the shared
        // record can tell the saved data from the sent data.
        bed.reply("POST", "/api/empresa/update", 200,
            j(R"({"message": "ok", "data": {"id": 1, "razon_social": "Nueva Razón", "logo": "nuevo.png"}})"));
        EmpresaRecord shared(nullptr, bed.client);
        Host host;
        auto *screen
            = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client, &shared), bed.files, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);

        // The queued file takes the place of the user's choice in a file dialog; the next pick
        // uses it up.
        bed.files->queue(PickedFile { QStringLiteral("/tmp/grande.png"), png(2000, 1000) });
        screen->logoButton(QStringLiteral("logo"))->click();
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Logo cargado: ")));
        QVERIFY(QRegularExpression(QStringLiteral("^Logo cargado: \\d+\\.\\d\\d KB$")).match(host.toast()).hasMatch());
        QCOMPARE(screen->logoName(QStringLiteral("logo"))->toolTip(), QStringLiteral("grande.png"));
        // The image is scaled down with its proportions kept: 2000 to 900 is a factor of 0.45, and
        // 1000 times 0.45 is 450.
        QCOMPARE(QImage::fromData(screen->state().logo->bytes).size(), QSize(900, 450));
        QCOMPARE(screen->logoPreview(QStringLiteral("logo"))->state(), NetworkImage::State::Loaded);
        // A cancelled pick changes nothing and says nothing.
        ToastService::dismiss();
        // Nothing is queued now, so this pick counts as cancelled. The earlier toast was dismissed
        // first, so any text found below would come from this click.
        screen->logoButton(QStringLiteral("logo_light"))->click();
        // Something that must not happen can't be waited for, so the event loop gets a moment to
        // let a wrong toast appear.
        QTest::qWait(20);
        QCOMPARE(host.toast(), QString());
        QVERIFY(!screen->state().logoLight);

        screen->line(QStringLiteral("nombre_comercial"))->clear();
        screen->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/empresa/update"));
        QTRY_COMPARE(host.toast(), QStringLiteral("Datos de empresa actualizados correctamente"));
        const QStringList parts = sentParts(bed);
        // A cleared field is sent empty, so the backend learns of the change. The API key is
        // treated differently: when empty it is left out, as checked below.
        QCOMPARE(parts.mid(0, 3), (QStringList { "id=1", "razon_social=Inversiones La Ceiba", "nombre_comercial=" }));
        QCOMPARE(parts.last(), QStringLiteral("logo=<grande.png>"));
        QVERIFY(!parts.contains(QStringLiteral("rarerazo_api_key=")));
        // The shell's record is the saved company; the form was read again.
        QVERIFY(shared.record());
        QCOMPARE(readString((*shared.record())["razon_social"]), QStringLiteral("Nueva Razón"));
        // The second read follows the save and may still be on its way, hence the retrying
        // comparison.
        QTRY_COMPARE(bed.requestsTo("GET", "/api/empresa"), 2);

        // Saved again with no new pick. The logo chosen before must go out once more, so neither
        // the first save nor the new read may drop it from the screen's state.
        screen->form()->saveAction()->trigger();
        QVERIFY(bed.waitForSettled("POST", "/api/empresa/update", 2));
        QCOMPARE(sentParts(bed, 1).last(), QStringLiteral("logo=<grande.png>"));
    }

    // A picked file's name appears beside its button without shrinking it or moving the others.
    void theLogoButtonsKeepTheirPlaceAfterAPick()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        Host host;
        auto *screen = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client), bed.files, &host.window);
        screen->resize(800, 600);
        host.window.show();
        // Positions are only reliable once the window is really shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        const QStringList fields { QStringLiteral("logo"), QStringLiteral("logo_light"),
            QStringLiteral("logo_ticket") };
        // Handles pending events and forces the layout before measuring. Without that, the second
        // call could return the old places and the test would pass even if the buttons had moved.
        const auto places = [&] {
            QCoreApplication::processEvents();
            screen->form()->layout()->activate();
            QList<QRect> out;
            for (const QString &field : fields) {
                QPushButton *button = screen->logoButton(field);
                // Measured relative to the form and not to the button's direct parent, so a shift
                // of a container in between is noticed too.
                out << QRect(button->mapTo(screen->form(), QPoint(0, 0)), button->size());
            }
            return out;
        };
        const QList<QRect> before = places();

        // The long name is what could squeeze the button or push the other rows, if the layout let
        // it.
        bed.files->queue(PickedFile { QStringLiteral("/tmp/un_logo_con_un_nombre_de_archivo_largo.png"), png(40, 20) });
        screen->logoButton(QStringLiteral("logo"))->click();
        QTRY_VERIFY(screen->logoName(QStringLiteral("logo"))->isVisible());
        QCOMPARE(places(), before);
        // Equal places before and after would also hold for a button squeezed from the start, so
        // its width is checked against its own size hint too.
        QCOMPARE(screen->logoButton(QStringLiteral("logo"))->width(),
            screen->logoButton(QStringLiteral("logo"))->sizeHint().width());
    }

    void aVideoIsRefusedWithTheLogosPrefix()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        Host host;
        auto *screen = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client), bed.files, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        // A refused file must leave the state without a logo, and the toast must name which of the
        // logos failed, here "logo ticket".
        bed.files->queue(PickedFile { QStringLiteral("/tmp/clip.mp4"), QByteArray("video") });
        screen->logoButton(QStringLiteral("logo_ticket"))->click();
        QTRY_VERIFY(host.toast().startsWith(QStringLiteral("Error al cargar logo ticket: ")));
        QVERIFY(!screen->state().logoTicket);
    }

    void aFailedReadLeavesNothingToSave()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        // The status is 200 but the body is a list instead of an object, so the failure comes from
        // reading the reply and not from the request.
        bed.reply("GET", "/api/empresa", 200, j("[1, 2]"));
        Host host;
        auto *screen = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client), bed.files, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Failed);
        QVERIFY(host.toast().startsWith(QStringLiteral("Error al cargar empresa: ")));
        QVERIFY(host.toast().contains(QStringLiteral("Formato de empresa inesperado: ")));
        // The save action can still be triggered in the failed state. It must send nothing,
        // because the empty form would overwrite the stored company.
        screen->form()->saveAction()->trigger();
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/empresa/update"), 0);
    }

    void thePaymentServiceNeedsItsKey()
    {
        QVERIFY(bed.signInHolding({ "empresa.editar" }));
        bed.reset();
        bed.reply("GET", "/api/empresa", 200, j(kEmpresa));
        Host host;
        auto *screen = new EmpresaScreen(std::make_shared<EmpresaService>(bed.client), bed.files, &host.window);
        host.window.show();
        QTRY_COMPARE(screen->stack()->state(), LoadStateStack::State::Content);
        // The service is switched on while the key is still empty. Together with the bad address
        // below, this shows that both errors are reported by one save and not one after the other.
        screen->rarerazo()->setChecked(true);
        screen->line(QStringLiteral("email"))->setText(QStringLiteral("info@demo"));
        screen->form()->saveAction()->trigger();
        // Read right after the trigger with no wait, so the checks must run within the save action
        // itself, before any request is started.
        QCOMPARE(screen->form()->errorOf(QStringLiteral("rarerazo_api_key")),
            QStringLiteral("API Key requerida cuando RarerAzo está activo"));
        QCOMPARE(screen->form()->errorOf(QStringLiteral("email")), QStringLiteral("Email inválido"));
        QTest::qWait(20);
        QCOMPARE(bed.requestsTo("POST", "/api/empresa/update"), 0);
    }
};

MARVA_TEST_MAIN(TestEmpresaScreen)
#include "test_empresa_screen.moc"
