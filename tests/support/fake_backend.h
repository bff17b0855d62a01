// A small HTTP server on 127.0.0.1 that speaks the backend's conventions.
// Tests start it in-process on a random port, script replies and read back
// every request; the demo executable runs it with seeded demo data.
#pragma once

#include "data/json.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FakeBackend {
public:
    struct RecordedRequest {
        std::string method; // "GET", "POST", "DELETE"
        std::string path; // "/api/clientes", without the query
        std::string rawQuery; // exactly as sent, without "?"
        std::vector<std::pair<std::string, std::string>> headers; // names as sent
        std::string body; // raw bytes (empty for multipart: see parts)
        // Multipart parts, in order (empty unless the body was multipart/form-data).
        struct Part {
            std::string name, filename, contentType, content;
        };
        std::vector<Part> parts;

        std::optional<std::string> header(const std::string &name) const; // case-insensitive
        std::optional<Json> json() const; // body as JSON, none when not JSON
        // Query parameters in order; a bare key (no "=") has no value.
        std::vector<std::pair<std::string, std::optional<std::string>>> queryItems() const;
    };

    struct ScriptedReply {
        int status = 200;
        std::string body; // sent as is
        std::string contentType = "application/json";
        std::chrono::milliseconds delay { 0 }; // wait before answering
        bool dropConnection = false; // close the socket without answering
        std::vector<std::pair<std::string, std::string>> headers;
    };

    // Custom handler: gets the request, returns a reply (or none to fall through
    // to the scripted replies and the built-in store).
    using Handler = std::function<std::optional<ScriptedReply>(const RecordedRequest &)>;

    // The in-memory store as the endpoints below see it. Only valid inside a
    // route handler, which runs with the store locked.
    class Store {
    public:
        Json &list(const std::string &resource); // an empty list when missing
        Json *find(const std::string &resource, long long id); // none when missing
        // Adds the record with the next integer id and created_at/updated_at; returns the stored copy.
        Json &insert(const std::string &resource, Json record);
        static std::string now(); // "2024-03-05 14:30:00"
        // The request's body as record fields (its JSON object, or its multipart fields with
        // bracket keys nested and files kept); none when unreadable.
        std::optional<Json> fields(const RecordedRequest &request);
        // The password of the user whose token the request carries; none without one.
        std::optional<std::string> passwordOf(const RecordedRequest &request) const;
        // The "user" record of the user whose token the request carries; none without one.
        std::optional<Json> userOf(const RecordedRequest &request) const;
        // A user of a company who can sign in from now on (a self-registered one).
        void addUser(
            const std::string &login, const std::string &password, const Json &userRecord, const std::string &tenant);
        // Whether some user belongs to this company id.
        bool hasTenant(const std::string &tenant) const;
        // Gives the company id records of its own, starting with these
        // (resource name -> list): its users' requests see only them. The
        // platform's own lists (the operator's tenants, self-registration,
        // the notification channel) stay shared.
        void addTenant(const std::string &tenant, const Json &resources);

    private:
        friend class FakeBackend;
        explicit Store(void *impl)
            : m_impl(impl)
        {
        }
        void *m_impl;
    };
    // The handler of an endpoint added with addRoute (defined with the route
    // table in fake_routes.h, so that only the code adding routes pays for
    // <regex>).
    struct RouteHandler;

    FakeBackend();
    ~FakeBackend();
    FakeBackend(const FakeBackend &) = delete;
    FakeBackend &operator=(const FakeBackend &) = delete;

    // Starts listening on 127.0.0.1 (port 0 = random) in its own thread.
    bool start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT"

    // Seeds: the demo tenant, users and store ("admin"/"cajero"), the same data
    // the demo executable serves. Tests may seed their own instead.
    void seedDemo();
    // Replaces the records of one resource ("clientes") with the given list.
    void seedResource(const std::string &resource, const Json &records);
    Json records(const std::string &resource) const;
    // Runs `change` on the stored data as a route runs (the store locked), so
    // that a seed writes what the backend's own rules write, e.g. a stock
    // movement through the ledger.
    void changeStore(const std::function<void(Store &)> &change);
    // Adds a user that can sign in: login, password, the "user" record to return
    // and the tenant id it belongs to; superTenant marks the platform's own tenant.
    void addUser(const std::string &login, const std::string &password, const Json &userRecord,
        const std::string &tenant, bool superTenant = false);
    // Gives the company id records of its own (resource name -> list), as a
    // company registered while the backend runs has them: its users'
    // requests see only these, beside the platform's shared lists.
    void addTenant(const std::string &tenant, const Json &resources);
    // A valid bearer token for an added user, as a sign-in would give it, so a
    // request test can skip the sign-in exchange.
    std::string issueToken(const std::string &login);
    // The "user" record a sign-in of this login returns; none for an unknown login.
    std::optional<Json> userRecord(const std::string &login) const;

    // Stored files, served under "/storage/<name>" and "/imagenes/<name>";
    // files uploaded in a multipart creation or update land here under their file name.
    void addFile(const std::string &name, std::string bytes);
    std::optional<std::string> file(const std::string &name) const;

    // Scripted replies: every request whose method and path (without the query)
    // match gets this reply, until cleared. method "*" matches any. Scripted and
    // handler replies skip the token check of the built-in store.
    // Qt's network stack may resend a request whose connection closed before
    // any byte of a reply came back (once, on a new connection): a dropped
    // connection may be recorded twice, and one that must reach the caller as
    // a failure is scripted with script(), not scriptOnce().
    void script(const std::string &method, const std::string &path, ScriptedReply reply);
    // A reply used once and then forgotten (queued in order per method+path).
    void scriptOnce(const std::string &method, const std::string &path, ScriptedReply reply);
    void clearScripts();
    void setHandler(Handler handler);
    // The easy forms: every request to method+path answers this status and
    // JSON body until cleared; replyOnce answers the next one only.
    void reply(const std::string &method, const std::string &path, int status, const Json &body);
    void replyOnce(const std::string &method, const std::string &path, int status, const Json &body);

    // An endpoint beyond the generic resources for this backend only, e.g. ("POST",
    // R"(api/ventas/facturar/(\d+))"): the pattern must match the whole path without its
    // leading "/". Routes run after the token check and before the generic resources; this
    // backend's own routes come before the shared domain endpoints (fake_routes.h), when
    // those are served (serveDomainEndpoints); the first that answers wins. A route's
    // answer that carries a delay or dropConnection is applied after the route's work:
    // the change is stored, the answer comes late or never.
    void addRoute(const std::string &method, const std::string &pathPattern, RouteHandler handler);
    // On: the shared domain endpoints and the business state they keep
    // (totals, stock, balances, locks...) are served, as the demo program
    // needs them. Off by default: only scripted replies, this backend's own
    // routes and the generic resources answer, so a test proves what the
    // client sends and how it reads a reply, not the fake's own rules; a
    // request nobody scripted gets a 404.
    void serveDomainEndpoints(bool on);
    // The same for every backend of the process not told either way (off
    // unless set).
    static void serveDomainEndpointsByDefault(bool on);
    // A JSON reply.
    static ScriptedReply json(int status, const Json &body);

    // Every request received, in order; thread-safe copies.
    std::vector<RecordedRequest> requests() const;
    std::optional<RecordedRequest> lastRequest() const;
    // The requests to method+path, in order ("*" for any method).
    std::vector<RecordedRequest> requestsTo(const std::string &method, const std::string &path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
