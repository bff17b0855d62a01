/*
 * Runs a fake backend, a session and two HTTP clients as one set-up for tests. Starting the
 * backend fixes its address, after which the clients are made; signing in then either restores a
 * session from the stores or goes through the login. Both clients report finished requests to one
 * shared log, while the backend keeps its own record of what it received. The tests read and wait
 * on these two records, and a reset empties both without ending the session.
 */
#include "support/testbed.h"

#include "core/client_settings.h"
#include "core/run_task.h"
#include "data/app_error.h"

#include <QTest>

#include <QUrl>

#include <algorithm>

#include <stdexcept>

namespace {

// Notes "METHOD /path" of every request once its reply or failure is in.
class SettledLog : public RequestInterceptor {
public:
    // The log is shared, so the interceptors of both clients and the test bed all work on the same
    // vector.
    explicit SettledLog(std::shared_ptr<std::vector<std::string>> log)
        : m_log(std::move(log))
    {
    }
    // Nothing is noted when a request leaves, so one still under way does not count as settled.
    QCoro::Task<void> onRequest(ApiRequest &) override { co_return; }
    void onResponse(const ApiRequest &request, const QString &url, const ApiResponse &) override { note(request, url); }
    void onError(const ApiRequest &request, const QString &url, const HttpError &) override { note(request, url); }

private:
    void note(const ApiRequest &request, const QString &url)
    {
        // Only the path of the address is kept: a GET of /api/insumos?page=2 is noted as "GET
        // /api/insumos", the form settled() compares with.
        m_log->push_back(request.method.toStdString() + " " + QUrl(url).path().toStdString());
    }
    std::shared_ptr<std::vector<std::string>> m_log;
};

}

Testbed::Testbed()
{
    // No address is known yet, so the session begins with a plain client, which makeClients
    // replaces once the backend runs.
    session = std::make_unique<AuthService>(ApiClient::createPlain(), prefs, secure);
}

Testbed::~Testbed()
{
    // The session and its clients go before the backend they talk to.
    client.reset();
    // The client was created with a bare pointer to this session, so the session may go only after
    // it.
    session.reset();
    backend.stop();
}

bool Testbed::start(Data data, std::chrono::milliseconds receiveTimeout)
{
    // A second call does nothing, and its data and time-out are ignored: a bed started with the
    // demo data keeps it in signInHolding.
    if (m_started)
        return true;
    if (!backend.start())
        return false;
    // Set only once the server runs, so a failed start can be tried again.
    m_started = true;
    if (data == Data::Demo)
        backend.seedDemo();
    ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
    ClientSettings::configured().receiveTimeout = receiveTimeout;
    makeClients();
    return true;
}

void Testbed::makeClients()
{
    // A configured client copies the settings when it is made, so it is made
    // once the backend's address is known; another test bed made since may
    // have pointed the settings at its own backend.
    ClientSettings::configured().baseUrl = QString::fromStdString(backend.baseUrl());
    // Two clients are made, one owned by the session and one for the screens, both noting into
    // m_settled. Each call replaces them, so a client taken before signing in is no longer the
    // bed's own.
    auto own = ApiClient::create(session.get());
    own->addInterceptor(std::make_unique<SettledLog>(m_settled));
    session->setClient(std::move(own));
    client = ApiClient::create(session.get());
    client->addInterceptor(std::make_unique<SettledLog>(m_settled));
}

bool Testbed::signInAs(const std::string &login, const QString &tenant)
{
    if (!start())
        return false;
    const std::optional<Json> record = backend.userRecord(login);
    // An unknown login is a mistake in the test, so it throws, while false is left for a failed
    // start or a session that is not signed in.
    if (!record)
        throw std::invalid_argument("signInAs: the backend has no user " + login);
    token = backend.issueToken(login);
    // The token, the user and the company must be stored before init(), which restores the session
    // from them.
    runTask(secure->write(session_keys::token, QString::fromStdString(token)));
    prefs->setString(session_keys::user, QString::fromUtf8(dumpJson(*record)));
    if (!tenant.isEmpty())
        prefs->setString(session_keys::tenantId, tenant);
    runTask(session->init());
    makeClients();
    return session->isSignedIn();
}

bool Testbed::signInHolding(const QStringList &permissions, const QString &role, bool superTenant)
{
    if (!start(Data::None))
        return false;
    backend.addUser("luisa", "secreto1", userHolding(permissions, role), "t1", superTenant);
    try {
        runTask(session->login(QStringLiteral("luisa"), QStringLiteral("secreto1")));
    } catch (...) {
        // Whatever the login throws becomes false, so the test can check the result in one line.
        return false;
    }
    token = session->token().value_or(QString()).toStdString();
    makeClients();
    return session->isSignedIn();
}

void Testbed::restoreOffline(const Json &userRecord, bool superTenant)
{
    prefs->setString(session_keys::user, QString::fromUtf8(dumpJson(userRecord)));
    prefs->setBool(session_keys::isSuperTenant, superTenant);
    token = "tok-1";
    // No client is made here and the backend is not started; the session is restored from the
    // stored values alone.
    runTask(secure->write(session_keys::token, QString::fromStdString(token)));
    runTask(session->init());
}

Json Testbed::userHolding(const QStringList &permissions, const QString &role, int id, const std::string &name)
{
    // Each permission becomes an object with a "nombre", so two names give one role with an array
    // of two such objects.
    Json permisos = Json::array();
    for (const QString &p : permissions)
        permisos.push_back(Json { { "nombre", p.toStdString() } });
    return Json { { "id", id }, { "name", name },
        { "roles", Json::array({ { { "nombre", role.toStdString() }, { "permisos", permisos } } }) } };
}

void Testbed::reset()
{
    // Cleared in place, because the interceptors hold this same vector; a new one would no longer
    // receive their notes.
    m_settled->clear();
    backend.clearScripts();
    backend.clearRequests();
}

void Testbed::reply(const std::string &method, const std::string &path, int status, const Json &body)
{
    backend.reply(method, path, status, body);
}

void Testbed::replyText(const std::string &method, const std::string &path, int status, const std::string &body)
{
    FakeBackend::ScriptedReply r;
    r.status = status;
    r.body = body;
    backend.script(method, path, std::move(r));
}

FakeBackend::RecordedRequest Testbed::last() const
{
    return backend.lastRequest().value_or(FakeBackend::RecordedRequest {});
}

FakeBackend::RecordedRequest Testbed::lastTo(const std::string &method, const std::string &path) const
{
    const auto all = backend.requests();
    // Searched from the end, so of several matching requests the latest is returned.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->method == method && it->path == path)
            return *it;
    }
    return {};
}

QString Testbed::lastBody() const
{
    const auto json = last().json();
    return json ? compact(*json) : QString();
}

int Testbed::requestsTo(const std::string &method, const std::string &path) const
{
    return int(backend.requestsTo(method, path).size());
}

bool Testbed::waitForRequests(
    const std::string &method, const std::string &path, int count, std::chrono::milliseconds timeout) const
{
    // The test passes on "at least", so extra requests do no harm, and a count already reached
    // returns without waiting.
    return QTest::qWaitFor([&] { return requestsTo(method, path) >= count; }, int(timeout.count()));
}

int Testbed::settled(const std::string &method, const std::string &path) const
{
    return int(std::count(m_settled->begin(), m_settled->end(), method + " " + path));
}

bool Testbed::waitForSettled(
    const std::string &method, const std::string &path, int count, std::chrono::milliseconds timeout) const
{
    // Waits on the clients' side: a request the backend has received may still lack its reply
    // here, so this can come true later than waitForRequests.
    return QTest::qWaitFor([&] { return settled(method, path) >= count; }, int(timeout.count()));
}
