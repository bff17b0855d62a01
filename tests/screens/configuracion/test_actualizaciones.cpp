// The updates screen as a user meets it: the check and its cards, the
// confirmation, the install sequence told step by step (the preparation that
// never stops it, the download with its progress, the installer that this
// platform does not have), busy from the confirmation on, and an install that
// goes on when the screen is closed without telling anyone afterwards.
#include "screens/configuracion/configuracion_actualizaciones_screen.h"
#include "screens/configuracion/confirmar_actualizacion_dialog.h"

#include "support/hostile_server.h"
#include "support/request_shape.h"
#include "support/testbed.h"
#include "support/update_platform.h"
#include "ui/frames/app_bar.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Server paths the tests script and count. The manifest sits under the windows folder and the
// image under the macos one, and the install tests use the same image path whether or not their
// platform can install.
const std::string preparation = "/api/tenant/system/apply-pending-migrations";
const std::string manifestPath = "/velto_oxa/windows/version.json";
const std::string imagePath = "/velto_oxa/macos/Velto OXA Installer.dmg";
// 204,800 identical bytes. The size matters to the held download: its first 1000 bytes are 0.49%
// of the whole, which still rounds to "0%".
const QByteArray image(200 * 1024, 'x');

QString digestOf(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A version newer than the running one, and one the same.
QString newer()
{
    // Adds a component to the running version, so 1.2.3 would become 1.2.3.1. Being derived, it
    // stays ahead when the application's version is raised.
    return UpdateService::getCurrentVersion() + QStringLiteral(".1");
}

// Without a digest the key is still written, as a JSON null, so the manifest has the same keys
// either way.
Json manifestFor(const QString &version, const std::optional<QString> &sha256)
{
    // The downloadUrl is a dummy. The tests serve and count the image at its path under the update
    // base, so the install does not depend on this address.
    Json m { { "version", toStd(version) }, { "releaseDate", "2025-01-31" }, { "downloadUrl", "https://x/y.dmg" },
        { "changelog", "- Reporte de ventas nuevo\n- Correcciones" } };
    m["sha256"] = sha256 ? Json(toStd(*sha256)) : Json(nullptr);
    return m;
}

// A missing label gives a text such as "<no percentText>", so a renamed or absent widget shows up
// as a readable comparison failure instead of a null dereference.
QString text(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// An update host that offers a newer version and sends the first bytes of
// its image, then holds the download until the test finishes it.
struct HeldUpdateHost {
    // Null until the image is requested, which is what the tests wait for before they look at the
    // download. Declared before the server, it is destroyed after it and so outlives the handler
    // that assigns it.
    QPointer<QTcpSocket> held;
    HostileServer server;

    explicit HeldUpdateHost(bool withLength)
    {
        // The handler keeps a pointer to this object, so the host must stay where it was built. A
        // request line with version.json gets the manifest and a closed connection; other requests
        // are taken as the image download.
        server.setHandler([this, withLength](QTcpSocket *socket, const HostileServer::Request &request) {
            if (request.requestLine().contains("version.json")) {
                const Json m = manifestFor(newer(), digestOf(image));
                socket->write(HostileServer::reply(200, QByteArray::fromStdString(m.dump())));
                socket->disconnectFromHost();
                return;
            }
            // Without Content-Length the body ends only when the connection closes, so the client
            // cannot know the total while it receives.
            const QByteArray length
                = withLength ? "Content-Length: " + QByteArray::number(image.size()) + "\r\n" : QByteArray();
            // The socket is left open after the first 1000 bytes. That keeps the download in
            // progress for as long as the test needs.
            socket->write("HTTP/1.1 200 OK\r\n" + length + "Connection: close\r\n\r\n" + image.left(1000));
            held = socket;
        });
    }
    QString base() const { return UpdateService::updateBaseUrlFor(server.base()); }
    // Call it only once held is set, since it is dereferenced unchecked. It sends the remaining
    // 203,800 bytes, and disconnectFromHost() lets pending data go out before closing, so the
    // digest of the received image matches the manifest.
    void finish()
    {
        held->write(image.mid(1000));
        held->disconnectFromHost();
    }
};

} // namespace

// Tests the wording, the progress arithmetic and runInstall() without building the screen. The
// install is observed through the callbacks of an InstallReport, so its notices can be compared as
// one ordered list.
class TestActualizacionesState : public QObject {
    Q_OBJECT

    Testbed m_bed;
    QTemporaryDir m_temp;

private slots:
    void initTestCase() { QVERIFY(m_bed.signInAs("admin", QStringLiteral("demo"))); }
    void init() { m_bed.reset(); }

    void wordsThePreparation_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("notice"); // "raises" when the result is malformed
        QTest::newRow("changes applied") << R"({"applied_count": 3, "already_up_to_date": false})"
                                         << "Base de datos lista. Se aplicaron 3 cambios pendientes.";
        QTest::newRow("nothing pending") << R"({"applied_count": 0, "already_up_to_date": true, "message": "x"})"
                                         << "Base de datos lista. No habia cambios pendientes.";
        // The text "true" is not the boolean, so this does not count as up to date, and the absent
        // count reads as 0.
        QTest::newRow("no count") << R"({"already_up_to_date": "true"})"
                                  << "Base de datos lista. Se aplicaron 0 cambios pendientes.";
        // The skipped flag wins over already_up_to_date, and the server's message is shown with
        // its surrounding spaces trimmed.
        QTest::newRow("skipped with its words") << R"({"skipped_non_critical": true, "already_up_to_date": true,
            "message": "  Se omitio algo.  "})"
                                                << "Se omitio algo.";
        // A message that is empty after trimming falls back to the fixed sentence.
        QTest::newRow("skipped, blank words") << R"({"skipped_non_critical": true, "message": " "})"
                                              << "Se omitio una verificacion no critica y la actualizacion continuara.";
        // The number 1 does not pass for true, so the skipped branch is not taken and the next
        // flag decides.
        QTest::newRow("skipped only when true") << R"({"skipped_non_critical": 1, "already_up_to_date": true})"
                                                << "Base de datos lista. No habia cambios pendientes.";
        // JSON parses 2.0 as a floating-point number, and the count has to be an integer even when
        // the value is whole.
        QTest::newRow("count 2.0") << R"({"applied_count": 2.0})"
                                   << "raises";
        QTest::newRow("count as text") << R"({"applied_count": "2"})"
                                       << "raises";
        // The type of message is checked even when its text would not be shown, as it is not for
        // applied changes.
        QTest::newRow("message a number") << R"({"applied_count": 1, "message": 5})"
                                          << "raises";
    }
    void wordsThePreparation()
    {
        QFETCH(QString, result);
        QFETCH(QString, notice);
        QString got;
        try {
            const UpdateNotice n = actualizaciones::preparationNotice(Json::parse(result.toStdString()));
            QCOMPARE(n.kind, ToastKind::Success);
            got = n.text;
        } catch (const AppError &) {
            // Stands in for the notice so that good and malformed results share one column. Only
            // AppError is turned into it; another exception type escapes and is not mistaken for a
            // rejected result.
            got = QStringLiteral("raises");
        }
        QCOMPARE(got, notice);
    }

    // A cancellation by the user is told as a plain message without the error prefix, while
    // another failure gets the prefix, its own text and the error kind.
    void wordsTheEndOfAnInstall()
    {
        const UpdateNotice cancelled
            = actualizaciones::failureNotice(std::make_exception_ptr(MacUpdateCanceledException()));
        QCOMPARE(cancelled,
            (UpdateNotice { "Actualización cancelada. Puedes intentarlo de nuevo cuando quieras.", ToastKind::Plain }));
        const UpdateNotice failed = actualizaciones::failureNotice(std::make_exception_ptr(UpdateError("Sin disco")));
        QCOMPARE(failed, (UpdateNotice { "Error al actualizar: Sin disco", ToastKind::Error }));
    }

    void measuresTheProgress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("percent");
        // A total of -1 or 0 must give 0% rather than a negative share or a division by zero.
        QTest::newRow("unknown total") << qint64(5000) << qint64(-1) << "0%";
        QTest::newRow("empty total") << qint64(5000) << qint64(0) << "0%";
        QTest::newRow("a quarter") << qint64(50) << qint64(200) << "25%";
        QTest::newRow("rounded") << qint64(2) << qint64(3) << "67%";
        QTest::newRow("done") << qint64(10) << qint64(10) << "100%";
    }
    void measuresTheProgress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, percent);
        // Runs the fraction and its wording together: 50 of 200 gives 0.25 and "25%", 2 of 3 gives
        // 0.667 and "67%".
        QCOMPARE(actualizaciones::percentText(actualizaciones::progressOf(received, total)), percent);
    }

    void tellsTheInstallStepByStep_data()
    {
        QTest::addColumn<int>("preparationStatus");
        QTest::addColumn<QString>("preparationBody");
        QTest::addColumn<bool>("goodDigest");
        QTest::addColumn<bool>("installs");
        QTest::addColumn<int>("installerExit"); // with "User canceled" when 1
        QTest::addColumn<QStringList>("notices"); // kind letter (S, P, E) and text
        QTest::addColumn<QString>("failure");

        // The expected lists are joined from pieces: this start, then the line for the
        // preparation's outcome, then the download steps if the digest holds. The failure is a
        // column of its own because runInstall() does not send it through notify.
        const QStringList start = { "S:Preparando base de datos del tenant antes de actualizar..." };
        const QStringList download
            = { "S:Descargando instalador...", "S:Descarga completada. Preparando instalación...",
                  "S:Se solicitará permiso de administrador para instalar la actualización." };
        const QString warning = "P:No se pudo preparar automaticamente la base de datos, pero la actualizacion "
                                "continuara. Las migraciones pendientes se pueden aplicar manualmente.";
        const QString unavailable = UpdateUnavailableError::text;
        QTest::newRow("this platform") << 200 << R"({"applied_count": 3, "already_up_to_date": false})" << true << false
                                       << 0
                                       << start
                + QStringList { "S:Base de datos lista. Se aplicaron 3 cambios pendientes." } + download
                                       << unavailable;
        // A malformed result in a successful reply ends in the same warning as the failed request
        // in the next row; neither stops the install.
        QTest::newRow("count 2.0 warns and goes on") << 200 << R"({"applied_count": 2.0})" << true << false << 0
                                                     << start + QStringList { warning } + download << unavailable;
        QTest::newRow("failed preparation goes on")
            << 500 << R"({"message": "Sin conexión a la base"})" << true << false << 0
            << start + QStringList { warning } + download << unavailable;
        // The check comes before "Descarga completada", so a wrong digest ends the list at the
        // first download line and the installer is never reached.
        QTest::newRow("digest differs") << 200 << R"({"already_up_to_date": true})" << false << false << 0
                                        << start
                + QStringList { "S:Base de datos lista. No habia cambios pendientes.", "S:Descargando instalador..." }
                                        << "El instalador descargado no pasó la verificación de integridad (SHA-256); "
                                           "se eliminó y no se instaló nada.";
        QTest::newRow("installed on a Mac")
            << 200 << R"({"already_up_to_date": true})" << true << true << 0
            << start + QStringList { "S:Base de datos lista. No habia cambios pendientes." } + download
                + QStringList { "S:Actualización completada. OXA se reiniciará automáticamente." }
            << "";
        // Differs from the row above only in the exit code. The request for permission is told
        // before the prompt appears, so all the download lines are still there when it is
        // cancelled.
        QTest::newRow("prompt cancelled on a Mac")
            << 200 << R"({"already_up_to_date": true})" << true << true << 1
            << start + QStringList { "S:Base de datos lista. No habia cambios pendientes." } + download
            << "El usuario canceló la autorización de actualización.";
    }
    void tellsTheInstallStepByStep()
    {
        QFETCH(int, preparationStatus);
        QFETCH(QString, preparationBody);
        QFETCH(bool, goodDigest);
        QFETCH(bool, installs);
        QFETCH(int, installerExit);
        QFETCH(QStringList, notices);
        QFETCH(QString, failure);
        m_bed.reply("POST", preparation, preparationStatus, Json::parse(preparationBody.toStdString()));
        FakeBackend::ScriptedReply download;
        download.body = image.toStdString();
        download.contentType = "application/octet-stream";
        m_bed.backend.script("GET", imagePath, download);
        auto runner = std::make_shared<RecordingProcessRunner>();
        // The cancellation text is set even for exit code 0, so the successful row also shows that
        // this text alone does not make a cancellation. On a platform that does not install, the
        // result is never asked for.
        runner->setResult(QStringLiteral("/usr/bin/osascript"), { installerExit, {}, "User canceled. (-128)" });
        // The update base points at the same fake backend that answers the preparation, so both
        // kinds of request can be scripted and counted in one place.
        auto service = std::make_shared<UpdateService>(m_bed.client,
            UpdateService::updateBaseUrlFor(QString::fromStdString(m_bed.backend.baseUrl())),
            recordedUpdatePlatform(m_temp.path(), runner, installs));
        VersionInfo manifest;
        manifest.version = newer();
        // A well-formed SHA-256 of other bytes, so the install fails on the comparison and not on
        // the format of the digest.
        manifest.sha256 = goodDigest ? digestOf(image) : digestOf("other");

        QStringList told;
        QList<double> progress;
        QList<bool> updating;
        InstallReport report;
        const auto letter = [](ToastKind k) {
            return k == ToastKind::Success ? "S:" : k == ToastKind::Error ? "E:" : "P:";
        };
        // The callbacks refer to locals of this test, so the install must have ended before the
        // function returns.
        report.notify = [&](const UpdateNotice &n) { told << QString::fromLatin1(letter(n.kind)) + n.text; };
        report.progress = [&](double p) { progress << p; };
        report.updating = [&](bool u) { updating << u; };
        // The ticket is handed over to the install, which must give it up on success and on
        // failure alike; the last check of this test depends on that. An empty text here means
        // success.
        const QString got = failureOf(runInstall(service, manifest, report, UpdateService::InstallTicket::take()));

        QCOMPARE(told, notices);
        QCOMPARE(got, failure);
        QCOMPARE(updating.constFirst(), true);
        // Success makes a second call to updating, but a failure leaves only the initial true.
        // Whoever starts the install must therefore clear its own busy state on failure, as the
        // screen is later checked to do.
        QCOMPARE(updating.size(), failure.isEmpty() ? 2 : 1);
        if (goodDigest)
            QCOMPARE(progress.constLast(), 1.0);
        QCOMPARE(m_bed.requestsTo("POST", preparation), 1);
        // The process runner is called once when the platform installs, even if the prompt is
        // cancelled, and not at all otherwise.
        QCOMPARE(runner->calls().size(), installs ? 1 : 0);
        QVERIFY(!UpdateService::installRunning());
    }
};

// Drives the real screen inside a fresh window for each test. The usual order is to script the
// replies, call open(), wait for the card, confirm the install and then read the toast and the
// screen's state.
class TestActualizacionesScreen : public QObject {
    Q_OBJECT

    Testbed m_bed;
    QTemporaryDir m_temp;
    std::unique_ptr<QWidget> m_window;
    // The window owns the screen as its parent. The QPointer turns null when the screen goes,
    // whether a test deletes it or cleanup() destroys the window.
    QPointer<ConfiguracionActualizacionesScreen> m_screen;
    // Shared with the service, so a test can still read the recorded calls after the screen has
    // been deleted.
    std::shared_ptr<RecordingProcessRunner> m_runner;

    // The screen starts its first check by itself, so the manifest must be scripted before this
    // call or the check has no reply to find.
    void open(const QString &base, bool installs = false)
    {
        m_runner = std::make_shared<RecordingProcessRunner>();
        auto service = std::make_shared<UpdateService>(
            m_bed.client, base, recordedUpdatePlatform(m_temp.path(), m_runner, installs));
        m_screen = new ConfiguracionActualizacionesScreen(base, service, m_window.get());
        m_screen->resize(m_window->size());
        m_screen->show();
    }
    QString loopbackBase() const
    {
        return UpdateService::updateBaseUrlFor(QString::fromStdString(m_bed.backend.baseUrl()));
    }
    void offer(const std::optional<QString> &sha256)
    {
        m_bed.reply("GET", manifestPath, 200, manifestFor(newer(), sha256));
    }
    QString card() const { return m_screen->currentCard() ? m_screen->currentCard()->objectName() : QString(); }
    std::optional<ToastService::Snapshot> toast() const { return ToastService::current(m_window.get()); }
    ConfirmarActualizacionDialog *confirmation() const { return m_screen->findChild<ConfirmarActualizacionDialog *>(); }
    // "Descargar e Instalar", then "Actualizar" in its confirmation.
    bool confirmInstall()
    {
        m_screen->installAction()->trigger();
        // The dialog may appear only once events are processed, hence the wait. On a timeout it
        // returns false, which the callers turn into a test failure with QVERIFY.
        if (!QTest::qWaitFor([this] { return confirmation() != nullptr; }))
            return false;
        QTest::mouseClick(confirmation()->updateButton(), Qt::LeftButton);
        return true;
    }

private slots:
    void initTestCase()
    {
        // A message stays until the next one: a slow run never sees it vanish.
        ToastService::setDisplayDuration(std::chrono::minutes(10));
        QVERIFY(m_bed.signInAs("admin", QStringLiteral("demo")));
    }
    void init()
    {
        m_bed.reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        ToastService::setMessengerHost(m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        // The order matters: the message is dismissed and the host unset while the window still
        // exists, so the toast service is not left pointing at a destroyed widget.
        ToastService::dismiss();
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
        // An install can outlive its screen, and the running state is shared by the whole process.
        // Without this wait the next test could find its own install refused.
        QTRY_VERIFY(!UpdateService::installRunning());
    }

    void checksAtOnceAndOffersANewerVersion()
    {
        offer(digestOf(image));
        open(loopbackBase());
        QCOMPARE(m_screen->appBar()->title(), QStringLiteral("Configuración de Actualizaciones"));
        // Read before the event loop has handled the reply, so the checking card and its disabled
        // action are still in place.
        QCOMPARE(card(), QStringLiteral("checkingCard"));
        QVERIFY(!m_screen->checkAction()->isEnabled());
        QTRY_COMPARE(card(), QStringLiteral("availableCard"));
        QCOMPARE(text(m_screen, "currentVersion"), QStringLiteral("v") + UpdateService::getCurrentVersion());
        QCOMPARE(text(m_screen, "availableTitle"), QStringLiteral("¡Actualización disponible!"));
        QCOMPARE(text(m_screen, "availableVersion"), QStringLiteral("v") + newer());
        QCOMPARE(text(m_screen, "releaseDate"), QStringLiteral("Publicado: 2025-01-31"));
        QCOMPARE(text(m_screen, "changelog"), QStringLiteral("- Reporte de ventas nuevo\n- Correcciones"));
        QVERIFY(m_screen->installAction()->isEnabled());
        QVERIFY(m_screen->checkAction()->isEnabled());
        QCOMPARE(m_screen->checkAction()->shortcut(), QKeySequence(QKeySequence::Refresh));
        QCOMPARE(text(m_screen, "informationLine1"),
            QStringLiteral("• Las actualizaciones se descargan desde 127.0.0.1:%1").arg(m_bed.backend.port()));
        QCOMPARE(text(m_screen, "informationLine5"), QStringLiteral("• Linux: Se descarga el paquete de instalación"));
        QCOMPARE(m_bed.requestsTo("GET", manifestPath), 1);
    }

    void sameOrOlderVersionIsUpToDate_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("same") << UpdateService::getCurrentVersion();
        // Holds as long as the running version is above 0.9.
        QTest::newRow("older") << "0.9";
    }
    void sameOrOlderVersionIsUpToDate()
    {
        QFETCH(QString, version);
        m_bed.reply("GET", manifestPath, 200, manifestFor(version, digestOf(image)));
        open(loopbackBase());
        // Attached after open() and still in time: the first check ends only when the event loop
        // runs again, which happens in the wait below.
        QSignalSpy checked(m_screen.data(), &ConfiguracionActualizacionesScreen::checkEnded);
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(card(), QStringLiteral("upToDateCard"));
        QCOMPARE(text(m_screen, "upToDateText"), QStringLiteral("Tu aplicación está actualizada"));
    }

    void aFailedCheckKeepsWhatWasShown()
    {
        m_bed.reply("GET", manifestPath, 500, j(R"({"message": "caído"})"));
        open(loopbackBase());
        QSignalSpy checked(m_screen.data(), &ConfiguracionActualizacionesScreen::checkEnded);
        QTRY_COMPARE(checked.size(), 1);
        // Nothing had been found before this first failed check, so the screen falls back to the
        // up-to-date card and the toast alone tells of the failure.
        QCOMPARE(card(), QStringLiteral("upToDateCard"));
        QVERIFY(toast());
        QCOMPARE(toast()->kind, ToastKind::Error);
        QVERIFY(toast()->text.startsWith(QStringLiteral("Error al verificar actualizaciones: HttpError")));

        offer(digestOf(image));
        m_screen->checkAction()->trigger();
        QTRY_COMPARE(checked.size(), 2);
        QCOMPARE(card(), QStringLiteral("availableCard"));
        // A numeric version makes a successful reply unusable. The available card from the
        // previous check must survive it, just as it would a failed request.
        m_bed.reply("GET", manifestPath, 200, j(R"({"version": 3})"));
        m_screen->checkAction()->trigger();
        QTRY_COMPARE(checked.size(), 3);
        QCOMPARE(card(), QStringLiteral("availableCard"));
        QVERIFY(toast()->text.startsWith(QStringLiteral("Error al verificar actualizaciones: DataError")));
    }

    void installsThroughToTheStepThisPlatformLacks()
    {
        offer(digestOf(image));
        m_bed.reply("POST", preparation, 200, j(R"({"applied_count": 0, "already_up_to_date": true})"));
        FakeBackend::ScriptedReply download;
        download.body = image.toStdString();
        download.contentType = "application/octet-stream";
        m_bed.backend.script("GET", imagePath, download);
        open(loopbackBase());
        QTRY_COMPARE(card(), QStringLiteral("availableCard"));

        // Asked first; "Cancelar" sends nothing.
        m_screen->installAction()->trigger();
        QTRY_VERIFY(confirmation());
        QVERIFY(!m_screen->installAction()->isEnabled());
        QCOMPARE(confirmation()->windowTitle(), QStringLiteral("Confirmar Actualización"));
        QCOMPARE(text(confirmation(), "versionText"), QStringLiteral("Versión disponible: ") + newer());
        QCOMPARE(text(confirmation(), "changelogText"), QStringLiteral("- Reporte de ventas nuevo\n- Correcciones"));
        // This system does not install by itself: no word of a Mac password.
        QCOMPARE(text(confirmation(), "noteText"),
            QStringLiteral("Se descargará y verificará el instalador. En este sistema la instalación automática no "
                           "está disponible: no se ejecutará."));
        // Closing the dialog must enable the action again, and the preparation must not have been
        // requested by then.
        QTest::mouseClick(confirmation()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(m_screen->installAction()->isEnabled());
        QCOMPARE(m_bed.requestsTo("POST", preparation), 0);

        // The preparation is held until the test has looked at the screen.
        std::atomic<bool> released = false;
        // Runs off the test's thread, which is why released is atomic and sleeping here does not
        // freeze the screen. The empty optional leaves the answer to the scripted replies.
        m_bed.backend.setHandler([&released](const FakeBackend::RecordedRequest &request) {
            while (request.path == preparation && !released)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::optional<FakeBackend::ScriptedReply>();
        });
        // A failed check returns from the test early, so the release has to happen in a guard. It
        // sets the flag before removing the handler; otherwise the loop would keep waiting on a
        // local that is about to disappear.
        const auto unhold = qScopeGuard([this, &released] {
            released = true;
            m_bed.backend.setHandler({});
        });
        QSignalSpy ended(m_screen.data(), &ConfiguracionActualizacionesScreen::installEnded);
        QVERIFY(confirmInstall());
        // Busy from the confirmation on, through the preparation: no second install.
        QVERIFY(m_bed.waitForRequests("POST", preparation));
        // updating is still false during the preparation, so it cannot be what blocks a second
        // install at this point. The action and the button must be disabled on their own account
        // from the confirmation on.
        QVERIFY(!m_screen->state().updating);
        QVERIFY(!m_screen->installAction()->isEnabled());
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("descargarInstalarButton"))->isEnabled());
        released = true;
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(toast()->kind, ToastKind::Error);
        QCOMPARE(toast()->text, QStringLiteral("Error al actualizar: ") + UpdateUnavailableError::text);
        QCOMPARE(m_bed.requestsTo("POST", preparation), 1);
        QCOMPARE(m_bed.requestsTo("GET", imagePath), 1);
        QVERIFY(m_runner->calls().isEmpty());
        // The button is back for another try.
        QVERIFY(!m_screen->state().updating);
        QVERIFY(m_screen->installAction()->isEnabled());
        QVERIFY(!m_screen->findChild<QWidget *>(QStringLiteral("progressRow"))->isVisibleTo(m_screen));
    }

    void aDownloadWithoutLengthStaysAtZero()
    {
        HeldUpdateHost host(/*withLength=*/false);
        m_bed.reply("POST", preparation, 200, j(R"({"already_up_to_date": true})"));
        open(host.base());
        QTRY_COMPARE(card(), QStringLiteral("availableCard"));
        QSignalSpy ended(m_screen.data(), &ConfiguracionActualizacionesScreen::installEnded);
        QVERIFY(confirmInstall());
        QTRY_VERIFY(host.held);
        QTRY_VERIFY(m_screen->state().updating);
        auto *row = m_screen->findChild<QWidget *>(QStringLiteral("progressRow"));
        QVERIFY(row->isVisibleTo(m_screen));
        QVERIFY(!m_screen->findChild<QPushButton *>(QStringLiteral("descargarInstalarButton"))->isVisibleTo(m_screen));
        QCOMPARE(text(m_screen, "downloadingText"), QStringLiteral("Descargando..."));
        // 1000 bytes have been sent, but with no known total the progress is 0.
        QCOMPARE(text(m_screen, "percentText"), QStringLiteral("0%"));
        QCOMPARE(m_screen->findChild<QProgressBar *>(QStringLiteral("downloadProgress"))->value(), 0);

        // "Verificar" meanwhile: the checking card, then the update with its progress row again.
        QSignalSpy checked(m_screen.data(), &ConfiguracionActualizacionesScreen::checkEnded);
        m_screen->checkAction()->trigger();
        QCOMPARE(card(), QStringLiteral("checkingCard"));
        QTRY_COMPARE(checked.size(), 1);
        QCOMPARE(card(), QStringLiteral("availableCard"));
        // The same row pointer is used after the check, so the screen must hide and show this
        // widget rather than build a new one.
        QVERIFY(row->isVisibleTo(m_screen));

        host.finish();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(text(m_screen, "percentText"), QStringLiteral("0%"));
        QCOMPARE(toast()->text, QStringLiteral("Error al actualizar: ") + UpdateUnavailableError::text);
    }

    void closingTheScreenLetsTheInstallGoOnSilently()
    {
        HeldUpdateHost host(/*withLength=*/true);
        m_bed.reply("POST", preparation, 200, j(R"({"already_up_to_date": true})"));
        open(host.base(), /*installs=*/true);
        QTRY_COMPARE(card(), QStringLiteral("availableCard"));
        QVERIFY(confirmInstall());
        QTRY_VERIFY(host.held);
        // The total is known here, but 1000 of 204,800 bytes still rounds to zero. Together with
        // the next wait, this fixes the state before the screen is closed.
        QTRY_COMPARE(text(m_screen, "percentText"), QStringLiteral("0%"));
        QTRY_COMPARE(toast()->text, QStringLiteral("Descargando instalador..."));

        // Only the screen goes. The window stays as the host of the toasts, so a message sent by
        // the continuing install would be seen below.
        delete m_screen;
        host.finish();
        // One call to the runner proves that the download, its check and the installer step all
        // went on without the screen.
        QTRY_COMPARE(m_runner->calls().size(), 1);
        QTRY_VERIFY(!UpdateService::installRunning());
        // The text from before the closing is unchanged: neither the later steps nor the
        // completion replaced it.
        QCOMPARE(toast()->text, QStringLiteral("Descargando instalador..."));
    }

    void oneInstallAtATime()
    {
        offer(digestOf(image));
        open(loopbackBase());
        QTRY_COMPARE(card(), QStringLiteral("availableCard"));
        // An install that a closed screen left running.
        const auto running = UpdateService::InstallTicket::take();
        // The ticket is held until this function returns, so the screen finds an install running
        // that it did not start. It is released before cleanup() waits for that state to clear.
        QVERIFY(running);
        m_screen->installAction()->trigger();
        // The refusal comes at once, before a confirmation is opened, so the user is not asked
        // about an install that cannot start.
        QCOMPARE(toast()->text, QStringLiteral("Ya hay una actualización en curso."));
        QVERIFY(!confirmation());
    }
};

#include "runner/test_registry.h"
// Both classes carry Q_OBJECT inside a source file, so the include of the .moc at the end must
// stay or their meta-object code is missing.
MARVA_TEST_MAIN(TestActualizacionesState)
MARVA_TEST_MAIN(TestActualizacionesScreen)
#include "test_actualizaciones.moc"
