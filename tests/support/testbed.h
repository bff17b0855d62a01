// The one set-up of a signed-in program for tests: the fake backend, the
// stores and the session of a chosen user, the configured client, and the
// recording platforms a screen receives. Widget tests build their own router,
// window and toast host on top of it.
#pragma once

#include "core/api_client.h"
#include "core/auth_service.h"
#include "core/file_picker.h"
#include "core/preferences.h"
#include "core/run_task.h"
#include "core/secure_store.h"
#include "core/url_opener.h"
#include "support/fake_backend.h"
#include "support/json_text.h"
#include "support/recording_print_platform.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

struct Testbed {
    FakeBackend backend;
    std::shared_ptr<MemoryPreferences> prefs = std::make_shared<MemoryPreferences>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Made at once and signed out until one of the signIn calls; its own
    // client is the configured one once the backend runs.
    std::unique_ptr<AuthService> session;
    // A configured client on the session, as a screen's services hold one
    // (made once the backend runs); it notes every request it finishes.
    std::shared_ptr<ApiClient> client;
    std::string token; // the signed-in session's token, "" when signed out
    std::shared_ptr<RecordingPrintPlatform> print = std::make_shared<RecordingPrintPlatform>();
    std::shared_ptr<RecordingUrlOpener> urls = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<RecordingFilePicker> files = std::make_shared<RecordingFilePicker>();

    Testbed();
    ~Testbed();
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    enum class Data { Demo, None };
    // Starts the backend on a random port (with the demo company's data
    // unless told otherwise) and points the configured client at it with the
    // given receive time-out. False when the server could not start.
    bool start(Data data = Data::Demo, std::chrono::milliseconds receiveTimeout = std::chrono::seconds(5));

    // Starts (when not started yet) and restores the session of a user the
    // backend knows ("admin", "cajero", or one added with addUser), as a
    // previous run would have stored it: its token and user record, and the
    // company id when one is given. With a company id the restore asks the
    // backend for the session's context.
    bool signInAs(const std::string &login, const QString &tenant = QString());

    // Starts (when not started yet) and signs in through the sign-in exchange
    // as a user of its own company ("t1") who holds exactly these permission
    // names. False when the sign-in failed.
    bool signInHolding(
        const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), bool superTenant = false);

    // A session restored from storage with no backend behind it: what guard
    // and menu decisions need. No request is made.
    void restoreOffline(const Json &userRecord, bool superTenant = false);
    // The same for a user ("Prueba", id 1) of one role holding these
    // permission names: what guard and menu tests decide on.
    void restoreAs(const QString &role, const QStringList &permissions, bool superTenant = false)
    {
        restoreOffline(userHolding(permissions, role, 1, "Prueba"), superTenant);
    }

    // A user record with one role holding these permission names.
    static Json userHolding(const QStringList &permissions, const QString &role = QStringLiteral("Cajero"), int id = 7,
        const std::string &name = "Luisa Pineda");

    // --- scripted replies and what was sent ----------------------------
    // Forgets the scripts and the recorded requests of the previous test.
    void reset();
    // Every request to the path answers so until the next reset.
    void reply(const std::string &method, const std::string &path, int status, const Json &body);
    // The same with a body sent exactly as written (JSON that is not valid, say).
    void replyText(const std::string &method, const std::string &path, int status, const std::string &body);
    FakeBackend::RecordedRequest last() const;
    // The last request to method+path (an empty one when none came): what a
    // screen that reads again after a save sent in the save itself.
    FakeBackend::RecordedRequest lastTo(const std::string &method, const std::string &path) const;
    // The last request's JSON body as compact text ("" when it had none).
    QString lastBody() const;
    int requestsTo(const std::string &method, const std::string &path) const;
    // Runs the event loop until the backend has received `count` requests to
    // method+path in all (since the last reset); false on time-out.
    bool waitForRequests(const std::string &method, const std::string &path, int count = 1,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Requests the bed's clients (the session's own and `client`) have
    // finished, answered or failed, by the path the backend saw. A screen built on `client` is past its reply
    // once this counts it: what a "nothing happens afterwards" check waits for.
    int settled(const std::string &method, const std::string &path) const;
    bool waitForSettled(const std::string &method, const std::string &path, int count = 1,
        std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

private:
    void makeClients();
    std::shared_ptr<std::vector<std::string>> m_settled = std::make_shared<std::vector<std::string>>();
    bool m_started = false;
};
