/*
 * Answers HTTP on the loopback address from records held in memory, in place of the real server. A
 * request is recorded, then offered to the test's handler, to the scripted replies and last to the
 * built-in API: sign-in, routes, and generic reading and writing of named lists. The worker
 * threads and the test's thread share this state behind one mutex, held throughout the built-in
 * handling. Route handlers therefore work through a Store, which does not lock; the backend's own
 * locking methods would deadlock there. Delays and dropped connections are carried out after the
 * mutex is released.
 */
#include "fake_backend.h"
#include "fake_columns.h"
#include "fake_fixtures.h"
#include "fake_routes.h"

#include <httplib.h>

#include <brotli/encode.h>

#include <QString>

#include <arpa/inet.h>
#include <csignal>
#include <dirent.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// Whether a backend not told either way serves the domain endpoints.
std::atomic<bool> domainEndpointsByDefault { false };

// httplib's pool of workers, started as the connections come rather than all
// at once: a test's backend serves one or two connections, and starting all
// of them (each thread with the sanitizers' state) for every backend cost
// more than most of the tests that use it. A kept connection holds its
// worker, so a job waits only once every worker is busy, as in httplib's.
class GrowingPool final : public httplib::TaskQueue {
public:
    // `most` is the upper limit of threads; none is started until a job arrives.
    explicit GrowingPool(size_t most)
        : m_most(most)
    {
    }

    // A new thread looks at the queue before it waits, so it needs no wake-up. At the limit the
    // job stays queued until a worker finishes its present one and comes back for it.
    void enqueue(std::function<void()> fn) override
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        // A worker that was notified still counts as idle until it wakes, hence the comparison
        // with the queue's length: with one idle worker and two jobs queued, 2 > 1 starts another
        // thread.
        if (m_jobs.size() > m_idle && m_threads.size() < m_most)
            m_threads.emplace_back([this] { work(); });
        else
            m_wake.notify_one();
    }

    // Ends the workers and waits for them. Jobs still queued are run first, since a worker leaves
    // only when it finds the queue empty.
    void shutdown() override
    {
        {
            // The flag is set under the mutex, or a worker between its check and its wait could
            // miss the wake-up. The block ends before the joins because the workers need the mutex
            // to finish.
            std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (auto &thread : m_threads)
            thread.join();
    }

private:
    void work()
    {
        for (;;) {
            std::function<void()> job;
            {
                // The idle count goes up and down under this lock. enqueue() sees the raised count
                // only while the wait has let go of the mutex, that is, while the worker really
                // waits.
                std::unique_lock lock(m_mutex);
                ++m_idle;
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                --m_idle;
                // Woken with nothing to do, so the predicate held because of the shutdown.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Run without the lock, so that other jobs can be queued and taken meanwhile.
            job();
        }
    }

    const size_t m_most;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    // Workers inside their wait; guarded by m_mutex.
    size_t m_idle = 0;
    bool m_shutdown = false;
};

// The sizes are compared first because std::equal reads as many characters of `b` as `a` has. The
// characters go through unsigned char, as std::tolower is undefined for negative values.
bool equalsIgnoreCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// Removes blanks at both ends and keeps those inside; a string of blanks alone becomes empty.
std::string trimmed(const std::string &s)
{
    const auto begin = s.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return {};
    const auto end = s.find_last_not_of(" \t\r\n");
    return s.substr(begin, end - begin + 1);
}

// The digit's value, or -1 for any other character, which is how the decoder notices a broken
// escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form-style decoding, as the real backend reads a query: "+" is a blank and a
// broken "%" escape stays as written.
std::string decodeQueryComponent(const std::string &s)
{
    // "a+b%20c%2" becomes "a b c%2": the last escape lacks a digit and is copied as it stands.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Empty segments are dropped, so doubled, leading and trailing slashes make no difference:
// "/api//clientes/5/" gives api, clientes and 5.
std::vector<std::string> splitPath(const std::string &path)
{
    std::vector<std::string> segments;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            if (!current.empty())
                segments.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        segments.push_back(current);
    return segments;
}

// Joins the first `count` segments without a leading slash. A count beyond the end takes them all,
// which is why callers can pass SIZE_MAX.
std::string joinSegments(const std::vector<std::string> &segments, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && i < segments.size(); ++i) {
        if (i)
            out += '/';
        out += segments[i];
    }
    return out;
}

// Accepts digits alone, so "", "-5" and "5 " give nothing. The limit of 18 digits keeps the number
// within a long long, so std::stoll cannot throw.
std::optional<long long> parseId(const std::string &s)
{
    if (s.empty() || s.size() > 18 || !std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    return std::stoll(s);
}

// The id of a record in its text form, so that 5 and "5" name the same record.
std::string idText(const Json &record)
{
    // No id reads as empty text, which matches no id taken from a path.
    if (!record.is_object() || !record.contains("id"))
        return {};
    const Json &id = record["id"];
    if (id.is_string())
        return id.get<std::string>();
    if (id.is_number_integer() || id.is_number_unsigned())
        return std::to_string(id.get<long long>());
    // Other kinds of id keep their JSON text, such as "null" or "1.5". parseId() refuses these, so
    // they do not count when the next id is chosen.
    return id.dump();
}

// UTC, to the second: the fraction is fixed text, so two records written within one second carry
// the same stamp. gmtime_r fills the caller's own struct, as several threads may come here at
// once.
std::string timestampNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    char buffer[40];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
    return buffer;
}

std::string dump(const Json &value)
{
    // Invalid UTF-8 is replaced instead of making dump() throw; form fields and uploads can bring
    // such bytes into a record.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json message(const std::string &text)
{
    return Json { { "message", text } };
}

// Goes by the extension in any case, so "A.PNG" is a PNG. A name without a dot, or with another
// extension, is served as plain bytes.
std::string contentTypeFor(const std::string &name)
{
    const auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "png")
        return "image/png";
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "gif")
        return "image/gif";
    if (ext == "webp")
        return "image/webp";
    if (ext == "pdf")
        return "application/pdf";
    if (ext == "json")
        return "application/json";
    return "application/octet-stream";
}

// A field name of a form such as "items[0][producto_id]" or "imagenes[]" split
// into its keys; a name that is not well formed is one key, as written.
std::vector<std::string> formFieldKeys(const std::string &name)
{
    // "items[0][producto_id]" gives items, 0 and producto_id; "imagenes[]" gives imagenes and an
    // empty key. "[x]", "a[b" and "a[b]c" stay whole.
    const auto open = name.find('[');
    if (open == std::string::npos || open == 0)
        return { name };
    std::vector<std::string> keys { name.substr(0, open) };
    size_t pos = open;
    while (pos < name.size()) {
        if (name[pos] != '[')
            return { name };
        const auto close = name.find(']', pos);
        if (close == std::string::npos)
            return { name };
        keys.push_back(name.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    return keys;
}

// Walks down the record along the keys, creating the objects and lists on the way, and writes the
// value at the last one. A value of another kind standing in the way is replaced, and a repeated
// name keeps its last value.
void insertFormField(Json &record, const std::vector<std::string> &keys, const std::string &value)
{
    Json *current = &record;
    for (size_t i = 0; i < keys.size(); ++i) {
        const bool last = i + 1 == keys.size();
        const std::string &key = keys[i];
        // An empty key appends: "imagenes[]" sent twice makes a list of two. As the first key it
        // would be an ordinary name, hence the check of i.
        if (key.empty() && i > 0) {
            if (!current->is_array())
                *current = Json::array();
            current->push_back(last ? Json(value) : Json::object());
            current = &current->back();
            continue;
        }
        if (!current->is_object())
            *current = Json::object();
        if (last)
            (*current)[key] = value;
        else
            current = &(*current)[key];
    }
}

// Rows sent as "items[0][...]", "items[1][...]" become a list, as the backend
// reads them.
void listifyIndexedObjects(Json &value)
{
    // The inner values are converted before the outer one, so rows that hold rows come out right
    // at each depth.
    if (value.is_array()) {
        for (auto &element : value)
            listifyIndexedObjects(element);
        return;
    }
    if (!value.is_object())
        return;
    for (auto &entry : value.items())
        listifyIndexedObjects(entry.value());
    // An empty object stays an object; having no keys, it would pass the check below and turn into
    // a list.
    if (value.empty())
        return;
    // The keys must run 0, 1, 2 in the order they are visited. One gap or one other name, as in 0
    // and 2, leaves the object as it is.
    size_t expected = 0;
    for (auto &entry : value.items()) {
        if (entry.key() != std::to_string(expected))
            return;
        ++expected;
    }
    Json list = Json::array();
    for (auto &entry : value.items())
        list.push_back(entry.value());
    value = std::move(list);
}

// A missing or malformed fixture throws, so that seeding stops there instead of going on with an
// empty list.
Json parseJsonFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read fixture " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    Json value = Json::parse(text.str(), nullptr, false);
    if (value.is_discarded())
        throw std::runtime_error("fixture is not JSON: " + path.string());
    return value;
}

// A fixture file as parsed the first time this process read it: a test
// class seeds a fresh demo for each of its functions, and parsing the same
// files again each time was most of the seeding.
const Json &readJsonFile(const std::filesystem::path &path)
{
    // The returned reference outlives the lock: a std::map does not move its entries, and these
    // are neither changed nor erased. A file that fails to parse throws before it is entered, so
    // the next call reads it again.
    static std::mutex mutex;
    static std::map<std::filesystem::path, Json> parsed;
    std::lock_guard lock(mutex);
    auto found = parsed.find(path);
    if (found == parsed.end())
        found = parsed.emplace(path, parseJsonFile(path)).first;
    return found->second;
}

// Calls `visit` with each connected IPv4 socket of this process and the
// ports of its two ends (its own, its peer's); `visit` returns true to stop.
void forEachConnection(const std::function<bool(int fd, int localPort, int peerPort)> &visit)
{
    // Linux lists a process's open descriptors here, one entry named by each number. If the
    // directory cannot be opened, nothing is visited.
    DIR *dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent *entry = readdir(dir)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor that this very reading of
        // the directory uses.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        // Other threads may close a descriptor between its listing and this call, so a failure
        // just passes to the next one.
        struct stat st { };
        if (fstat(int(fd), &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        sockaddr_storage local {}, peer {};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // A listening socket has no peer, so getpeername() fails on it and it is left out.
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLen) != 0
            || getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLen) != 0)
            continue;
        if (local.ss_family != AF_INET || peer.ss_family != AF_INET)
            continue;
        if (visit(int(fd), ntohs(reinterpret_cast<const sockaddr_in &>(local).sin_port),
                ntohs(reinterpret_cast<const sockaddr_in &>(peer).sin_port)))
            break;
    }
    closedir(dir);
}

// Closes the server side of the connection a request came on, before any byte
// of a reply is written. The handler is not given its socket, so it is found
// by its two ends.
void shutdownConnection(const httplib::Request &req)
{
    // Both ends must match. If the client runs in the same process its socket has the two ports
    // the other way round and is passed over. The socket is shut down, not closed, because the
    // descriptor still belongs to httplib.
    forEachConnection([&req](int fd, int localPort, int peerPort) {
        if (localPort != req.local_port || peerPort != req.remote_port)
            return false;
        ::shutdown(fd, SHUT_RDWR);
        return true;
    });
}

// Closes every connection the server at `port` accepted: a worker waiting
// for the next request on a kept connection wakes up at once and ends. The
// server's side of a connection has the server's port as its own end; a
// client of the same process has it as its peer's.
void shutdownAcceptedConnections(int port)
{
    // With the server at 8080, the pair 8080 to 50000 is its own side and is shut; 50000 to 8080
    // is a client's and stays. Returning false goes on to the remaining sockets.
    forEachConnection([port](int fd, int localPort, int) {
        if (localPort == port)
            ::shutdown(fd, SHUT_RDWR);
        return false;
    });
}

// The first entry named "br" decides, in any case of letters: "gzip, br;q=0.5" accepts it and
// "gzip, br;q=0" does not. Without the header nothing is accepted.
bool acceptsBrotli(const httplib::Request &req)
{
    // A coding the client weighs at q=0 is one it refuses.
    std::stringstream codings(req.get_header_value("Accept-Encoding"));
    for (std::string coding; std::getline(codings, coding, ',');) {
        const std::string name = trimmed(coding.substr(0, coding.find(';')));
        if (!equalsIgnoreCase(name, "br"))
            continue;
        // A coding without a weight counts as wanted.
        const auto q = coding.find("q=");
        return q == std::string::npos || std::strtod(coding.c_str() + q + 2, nullptr) > 0;
    }
    return false;
}

// Parameters are cut off before comparing, so "application/json; charset=utf-8" counts as JSON.
// Images such as PNG are not on the list, being compressed already.
bool compressible(const std::string &contentType)
{
    const std::string type = trimmed(contentType.substr(0, contentType.find(';')));
    return type.rfind("text/", 0) == 0 || type == "application/json" || type == "application/javascript"
        || type == "application/xml" || type == "image/svg+xml";
}

// Brotli at quality 1, as a web server configured for speed answers: the
// library's own compression runs at the slowest quality, which costs tens of
// milliseconds on a reply of a few kilobytes (18 ms for the sign-in's 4.5 KB
// on a busy machine). The body goes out through a provider of known length,
// which the library sends as it is.
void compressForClient(const httplib::Request &req, httplib::Response &res)
{
    // A reply that names its own encoding must not be packed a second time, and without a body
    // there is nothing to pack.
    if (res.body.empty() || req.method == "HEAD" || res.has_header("Content-Encoding"))
        return;
    const std::string contentType = res.get_header_value("Content-Type");
    if (!compressible(contentType))
        return;
    // Shared because the provider below is called after this function has returned; the lambda's
    // copy keeps the bytes alive until they are sent.
    auto body = std::make_shared<std::string>(std::move(res.body));
    res.body.clear();
    if (acceptsBrotli(req)) {
        // The bound is 0 when the input is too large for it to be computed. Then, or if
        // compressing fails, the body goes out as it was. On success `size` is set to the packed
        // length.
        size_t size = BrotliEncoderMaxCompressedSize(body->size());
        std::string packed(size, '\0');
        if (size > 0
            && BrotliEncoderCompress(1, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body->size(),
                reinterpret_cast<const uint8_t *>(body->data()), &size, reinterpret_cast<uint8_t *>(packed.data()))) {
            packed.resize(size);
            *body = std::move(packed);
            res.set_header("Content-Encoding", "br");
        }
    }
    // Also when not compressed: the library would compress a body it sends
    // itself whenever the request names a coding, whatever its weight.
    res.set_header("Vary", "Accept-Encoding");
    res.headers.erase("Content-Type"); // set again, once, with the provider
    // The library asks for the body in pieces, so each call writes the stretch from `offset`. The
    // length given here is that of the packed body when it was packed.
    res.set_content_provider(body->size(), contentType, [body](size_t offset, size_t length, httplib::DataSink &sink) {
        sink.write(body->data() + offset, length);
        return true;
    });
}

} // namespace

// ---------------------------------------------------------------------------

std::optional<std::string> FakeBackend::RecordedRequest::header(const std::string &name) const
{
    // The first header of that name wins. Nothing means that it was not sent, which differs from
    // one sent empty.
    for (const auto &[key, value] : headers) {
        if (equalsIgnoreCase(key, name))
            return value;
    }
    return std::nullopt;
}

// Nothing stands both for an empty body and for one that is not JSON, while the body "null" gives
// a null value. Multipart requests keep their content in `parts`, so they give nothing here.
std::optional<Json> FakeBackend::RecordedRequest::json() const
{
    if (body.empty())
        return std::nullopt;
    Json value = Json::parse(body, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::vector<std::pair<std::string, std::optional<std::string>>> FakeBackend::RecordedRequest::queryItems() const
{
    // The order and repeated names are kept: "a=1&b&c=" gives a with "1", b without a value and c
    // with an empty one.
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    size_t start = 0;
    // The last item sets `start` one past the end, which ends the loop. With an empty query the
    // single pass finds an empty item and adds nothing.
    while (start <= rawQuery.size()) {
        auto end = rawQuery.find('&', start);
        if (end == std::string::npos)
            end = rawQuery.size();
        const std::string item = rawQuery.substr(start, end - start);
        if (!item.empty()) {
            // Split before decoding, so that an escaped "=" or "&" inside a value does not cut it.
            const auto eq = item.find('=');
            if (eq == std::string::npos)
                items.emplace_back(decodeQueryComponent(item), std::nullopt);
            else
                items.emplace_back(decodeQueryComponent(item.substr(0, eq)), decodeQueryComponent(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return items;
}

// ---------------------------------------------------------------------------

struct FakeBackend::Impl {
    // Someone who can sign in. Login and company together tell two users apart, so the same login
    // may exist in two companies.
    struct User {
        std::string login, password, tenant;
        Json record;
        bool superTenant = false;
    };
    // A scripted reply and what it answers. The method "*" fits any; the path is compared whole
    // and without the query.
    struct Script {
        std::string method, path;
        ScriptedReply reply;
    };

    // Guards the fields from here down to `random`. The server, its thread, the atomics and the
    // port below are outside it.
    mutable std::mutex mutex;
    std::vector<RecordedRequest> requests;
    std::vector<Script> scripts;
    // Each is used up by one request, the oldest match first, and tried before the standing
    // scripts.
    std::deque<Script> onceScripts;
    Handler handler;
    FakeRouteTable routes; // this backend's own, tried before the shared domain table
    std::optional<bool> domainEndpoints; // none: the process's default
    std::map<std::string, Json> resources; // name -> list of records
    // The records of each company that has its own (a company registered
    // while the backend runs); every other company id reads `resources`.
    std::map<std::string, std::map<std::string, Json>> tenantResources;
    std::vector<User> users;
    std::map<std::string, std::string> tokens; // token -> login
    // Name -> bytes, served below /storage/ and /imagenes/; filled by the test and by uploads in
    // forms.
    std::map<std::string, std::string> files;
    long long tokenCounter = 0;
    std::mt19937_64 random { std::random_device {}() };

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set by stop(): scripted delays end early and their replies are dropped.
    std::atomic<bool> stopping { false };
    std::atomic<int> serving { 0 }; // requests between their arrival and their answer
    std::atomic<bool> listenEnded { false };
    // Keeps its last value after stop().
    int port = 0;

    void serve(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader *reader);
    void answerRequest(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader *reader);
    std::optional<ScriptedReply> pickScript(const RecordedRequest &recorded);
    std::optional<ScriptedReply> pickScriptLocked(const RecordedRequest &recorded); // with `mutex` held
    void sendScripted(const httplib::Request &req, httplib::Response &res, const ScriptedReply &reply);
    // From here to addTenant() the caller must hold `mutex`; locking it again inside them would
    // deadlock.
    void builtIn(const RecordedRequest &request, httplib::Response &res);
    void builtInApi(const RecordedRequest &request, const std::vector<std::string> &segments, httplib::Response &res);
    void listResource(const RecordedRequest &request, const std::string &resource, httplib::Response &res);
    std::optional<Json> bodyFields(const RecordedRequest &request);
    // Null without a valid token. The pointer leads into `users` and is good only until that list
    // changes.
    const User *userForToken(const RecordedRequest &request) const;
    // The user's record with the name, roles and permissions the stored users
    // and roles hold now, so that a change of them shows at the next sign-in.
    Json liveRecord(const User &user) const;
    std::string newToken(const std::string &login);
    void addTenant(const std::string &tenant, const Json &seed);
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port); }
};

namespace {

// The delay or dropped connection a route's answer asked for, applied by the
// thread that served it once the store is unlocked.
thread_local std::optional<FakeBackend::ScriptedReply> routeFault;

void answer(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    res.set_content(dump(body), "application/json");
}

} // namespace

// Each call adds a token and leaves the earlier ones valid, so one user can hold several sessions.
std::string FakeBackend::Impl::newToken(const std::string &login)
{
    // Shaped like the backend's personal access tokens: "<id>|<40 characters>".
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The array's size counts the closing zero byte: 62 characters make a size of 63, and the
    // highest index to draw is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    // The counter alone makes the tokens differ, whatever is drawn after it.
    std::string token = std::to_string(++tokenCounter) + "|";
    for (int i = 0; i < 40; ++i)
        token += alphabet[pick(random)];
    tokens[token] = login;
    return token;
}

const FakeBackend::Impl::User *FakeBackend::Impl::userForToken(const RecordedRequest &request) const
{
    const auto authorization = request.header("Authorization");
    // "Bearer " has 7 characters, so a header no longer than that carries no token.
    if (!authorization || authorization->size() <= 7 || !equalsIgnoreCase(authorization->substr(0, 7), "Bearer "))
        return nullptr;
    const auto found = tokens.find(trimmed(authorization->substr(7)));
    if (found == tokens.end())
        return nullptr;
    // A token leads to a login and not to a user object, so it still works after addUser() has
    // replaced that user.
    for (const auto &user : users) {
        if (user.login == found->second)
            return &user;
    }
    return nullptr;
}

// Falls back on the record as it was added when the lists of users or roles are missing, when no
// stored user fits, or when that user's roles are not a list.
Json FakeBackend::Impl::liveRecord(const User &user) const
{
    const auto found = resources.find("users");
    if (found == resources.end() || !found->second.is_array())
        return user.record;
    const Json *stored = nullptr;
    for (const Json &candidate : found->second) {
        // The id and the email must both agree. The loop runs on, so the last match is taken.
        if (candidate.value("id", Json()) == user.record.value("id", Json())
            && candidate.value("email", Json()) == user.record.value("email", Json()))
            stored = &candidate;
    }
    const auto roleList = resources.find("roles");
    if (!stored || roleList == resources.end() || !stored->value("roles", Json()).is_array())
        return user.record;
    Json record = user.record;
    // A renamed user is greeted by the new name.
    if (stored->contains("name"))
        record["name"] = stored->at("name");
    Json roles = Json::array();
    // A user's roles may be held as objects or as bare ids. Each is looked up in the list of
    // roles, and one that is no longer there is left out: with [2, {"id": 3}] and only role 3
    // listed, role 3 remains.
    for (const Json &held : stored->at("roles")) {
        const Json id = held.is_object() ? held.value("id", Json()) : held;
        for (const Json &role : roleList->second) {
            if (role.value("id", Json()) == id)
                roles.push_back(Json { { "id", role.value("id", Json()) }, { "nombre", role.value("nombre", Json()) },
                    { "permisos", role.value("permisos", Json::array()) } });
        }
    }
    record["roles"] = roles;
    return record;
}

void FakeBackend::Impl::serve(const httplib::Request &req, httplib::Response &res, const httplib::ContentReader *reader)
{
    // Counted so that stop() can wait for the requests being answered. Compression comes last and
    // so applies alike to handled, scripted and built-in replies.
    ++serving;
    answerRequest(req, res, reader);
    compressForClient(req, res);
    --serving;
}

// Records the request, then takes the first answer offered: the handler's, a script's, the
// built-in one. The mutex is taken in short stretches, so that a handler and a scripted delay run
// without it.
void FakeBackend::Impl::answerRequest(
    const httplib::Request &req, httplib::Response &res, const httplib::ContentReader *reader)
{
    RecordedRequest recorded;
    recorded.method = req.method;
    recorded.path = req.path;
    // The query is kept as it was sent; queryItems() decodes it when asked.
    if (const auto mark = req.target.find('?'); mark != std::string::npos)
        recorded.rawQuery = req.target.substr(mark + 1);
    for (const auto &[name, value] : req.headers) {
        // httplib adds the connection's ends as if they were headers.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        recorded.headers.emplace_back(name, value);
    }
    // Requests that may carry a body come with a reader, and the body is read from it here. The
    // others have theirs, if any, in `req.body`.
    if (reader) {
        if (req.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData &part) {
                    // The library announces a part first and then delivers its content in pieces,
                    // which are appended to the part added last.
                    recorded.parts.push_back({ part.name, part.filename, part.content_type, {} });
                    return true;
                },
                [&](const char *data, size_t length) {
                    recorded.parts.back().content.append(data, length);
                    return true;
                });
        } else {
            (*reader)([&](const char *data, size_t length) {
                recorded.body.append(data, length);
                return true;
            });
        }
    } else {
        recorded.body = req.body;
    }

    // Copied under the lock and called after it, so the handler may itself use the backend's
    // methods, such as requests() or script(), without deadlock.
    Handler custom;
    std::optional<ScriptedReply> scripted;
    {
        std::lock_guard lock(mutex);
        requests.push_back(recorded);
        custom = handler;
        // Without a handler, the reply is chosen as the request is recorded:
        // a test that waits for the request and then scripts the next reply
        // (or sends the next request) must not have this one take it.
        if (!custom)
            scripted = pickScriptLocked(recorded);
    }

    if (custom)
        scripted = custom(recorded);
    // The handler gave no answer. The script is looked up only now, so one that the handler has
    // just added counts.
    if (!scripted && custom)
        scripted = pickScript(recorded);
    if (scripted) {
        sendScripted(req, res, *scripted);
        return;
    }
    {
        std::lock_guard lock(mutex);
        // A company with records of its own sees them for the request's
        // time, beside the platform's shared lists.
        static const char *const shared[] = { "master_tenants", "onboarding_companies", "onboarding_email_tokens",
            "onboarding_phone_tokens", "ntfy_channel", "ntfy_messages" };
        const User *user = userForToken(recorded);
        // Stays at the end for a request without a valid token and for a company without lists of
        // its own; both work on the default lists. A route may add a company meanwhile, which
        // leaves map iterators valid.
        const auto own = user ? tenantResources.find(user->tenant) : tenantResources.end();
        // The first swap puts all of the company's lists in place; the loop then brings the shared
        // ones back. A shared name missing on either side is created as null, which a listing
        // treats as empty.
        const auto exchange = [&] {
            std::swap(resources, own->second);
            for (const char *name : shared)
                std::swap(resources[name], own->second[name]);
        };
        if (own != tenantResources.end())
            exchange();
        builtIn(recorded, res);
        // Undone before the mutex is released, so that the next request finds the default lists
        // again.
        if (own != tenantResources.end()) {
            for (const char *name : shared)
                std::swap(resources[name], own->second[name]);
            std::swap(resources, own->second);
        }
    }
    // A route that did its work and asked for a late or lost answer: the
    // store has changed, the caller learns it late or never.
    if (auto after = std::exchange(routeFault, std::nullopt)) {
        // The fault contributes its delay or dropped connection, while the answer itself is what
        // the route has already put in `res`. The exchange above also clears the fault, as this
        // worker thread goes on to serve other requests.
        after->status = res.status;
        after->body = res.body;
        after->contentType = res.get_header_value("Content-Type");
        sendScripted(req, res, *after);
    }
}

// For callers that do not hold the mutex.
std::optional<FakeBackend::ScriptedReply> FakeBackend::Impl::pickScript(const RecordedRequest &recorded)
{
    std::lock_guard lock(mutex);
    return pickScriptLocked(recorded);
}

std::optional<FakeBackend::ScriptedReply> FakeBackend::Impl::pickScriptLocked(const RecordedRequest &recorded)
{
    const auto matches
        = [&](const Script &s) { return (s.method == "*" || s.method == recorded.method) && s.path == recorded.path; };
    // A one-time reply is moved out and erased, so two queued for the same path answer two
    // requests in turn; after that the standing script answers again.
    if (auto it = std::find_if(onceScripts.begin(), onceScripts.end(), matches); it != onceScripts.end()) {
        ScriptedReply reply = std::move(it->reply);
        onceScripts.erase(it);
        return reply;
    }
    if (auto it = std::find_if(scripts.begin(), scripts.end(), matches); it != scripts.end())
        return it->reply;
    return std::nullopt;
}

void FakeBackend::Impl::sendScripted(const httplib::Request &req, httplib::Response &res, const ScriptedReply &reply)
{
    // Sleep in short slices so that stop() does not wait for a long delay.
    const auto until = std::chrono::steady_clock::now() + reply.delay;
    // A delay of 25 ms is slept as about 10, 10 and 5, with a look at `stopping` before each.
    while (!stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), until - std::chrono::steady_clock::now()));
    // A reply that stop() has cut short is dropped as well, rather than sent before its time.
    if (reply.dropConnection || stopping) {
        shutdownConnection(req);
        res.status = 500; // never reaches the peer: the socket is already closed
        return;
    }
    res.status = reply.status;
    // Without a content type the body is set directly, so that the reply goes out with no
    // Content-Type header.
    if (reply.contentType.empty())
        res.body = reply.body;
    else
        res.set_content(reply.body, reply.contentType);
    for (const auto &[name, value] : reply.headers) {
        // set_header() adds to what is there, so the type set above is removed first, or the reply
        // would carry two.
        if (equalsIgnoreCase(name, "Content-Type"))
            res.headers.erase("Content-Type");
        res.set_header(name, value);
    }
}

// Sends "/api" on to the API and serves the one page and the stored files itself; the rest is not
// found.
void FakeBackend::Impl::builtIn(const RecordedRequest &request, httplib::Response &res)
{
    const auto segments = splitPath(request.path);
    if (!segments.empty() && segments[0] == "api") {
        builtInApi(request, segments, res);
        return;
    }
    // The phone-verification page of self-registration, as the operator's web host serves it.
    if (request.method == "GET" && request.path == "/firebase_sms_bridge.html") {
        // Read again at each request. A missing file reads as empty and gives a 404.
        std::ifstream page(fakekit::fixturesDir() / "firebase_sms_bridge.html", std::ios::binary);
        const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
        res.status = html.empty() ? 404 : 200;
        res.set_content(html, "text/html; charset=utf-8");
        return;
    }
    if (request.method == "GET" && segments.size() >= 2 && (segments[0] == "storage" || segments[0] == "imagenes")) {
        // The name is all that follows the first segment, folders included: "/storage/fotos/a.png"
        // looks up "fotos/a.png".
        const std::string name = request.path.substr(request.path.find(segments[0]) + segments[0].size() + 1);
        if (const auto found = files.find(name); found != files.end()) {
            res.status = 200;
            res.set_content(found->second, contentTypeFor(name));
            return;
        }
    }
    answer(res, 404, message("No encontrado."));
}

// Nothing means a body that is neither a form nor a JSON object, which callers answer with 422. An
// empty body is a record without fields.
std::optional<Json> FakeBackend::Impl::bodyFields(const RecordedRequest &request)
{
    if (!request.parts.empty()) {
        Json fields = Json::object();
        for (const auto &part : request.parts) {
            std::string value = part.content;
            // An uploaded file is stored under its own name and the field holds that name, so the
            // record can point to it. A second upload of the same name replaces the first.
            if (!part.filename.empty()) {
                files[part.filename] = part.content;
                value = part.filename;
            }
            insertFormField(fields, formFieldKeys(part.name), value);
        }
        // Applied to the fields' values and not to the record itself, which has to remain an
        // object even if its fields are called "0" and "1".
        for (auto &entry : fields.items())
            listifyIndexedObjects(entry.value());
        return fields;
    }
    if (trimmed(request.body).empty())
        return Json::object();
    auto parsed = request.json();
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// Takes the first that fits: sign-in, the check of the token, the session's endpoints, the route
// tables, then the generic handling of lists. The order matters, as a route can thereby replace
// the generic answer for its path.
void FakeBackend::Impl::builtInApi(
    const RecordedRequest &request, const std::vector<std::string> &segments, httplib::Response &res)
{
    const std::string &method = request.method;
    // Rebuilt from the segments, so it has no leading, doubled or trailing slash. The routes'
    // patterns are matched against this form.
    const std::string route = joinSegments(segments, segments.size()); // "api/clientes/5"

    if (method == "POST" && route == "api/login") {
        const auto body = request.json();
        // A body that is not a JSON object, a missing key and a value that is not text all count
        // as a field left out.
        const auto text = [&](const char *key) -> std::optional<std::string> {
            if (!body || !body->is_object() || !body->contains(key) || !(*body)[key].is_string())
                return std::nullopt;
            return (*body)[key].get<std::string>();
        };
        const auto login = text("login");
        const auto password = text("password");
        if (!login || login->empty() || !password || password->empty()) {
            Json errors = Json::object();
            if (!login || login->empty())
                errors["login"] = Json::array({ "El campo login es obligatorio." });
            if (!password || password->empty())
                errors["password"] = Json::array({ "El campo password es obligatorio." });
            // The general message repeats the first field's error; at least one is present here.
            answer(res, 422, Json { { "message", errors.begin().value()[0] }, { "errors", errors } });
            return;
        }
        const std::string tenantHeader = trimmed(request.header("X-Tenant").value_or(""));
        // Each company once, to tell whether there is just one.
        std::vector<std::string> tenants;
        for (const auto &user : users) {
            if (std::find(tenants.begin(), tenants.end(), user.tenant) == tenants.end())
                tenants.push_back(user.tenant);
        }
        const User *match = nullptr;
        for (const auto &user : users) {
            if (user.login != *login || user.password != *password)
                continue;
            // Without a tenant header only a single-tenant setup can tell whose user this is.
            const bool tenantOk = tenantHeader.empty() ? tenants.size() == 1 : tenantHeader == user.tenant;
            if (tenantOk)
                match = &user;
        }
        // A wrong login, a wrong password and a wrong company get the same answer.
        if (!match) {
            answer(res, 422,
                Json { { "message", "Credenciales incorrectas." },
                    { "errors", { { "login", Json::array({ "Credenciales incorrectas." }) } } } });
            return;
        }
        answer(res, 200, Json { { "token", newToken(match->login) }, { "user", liveRecord(*match) } });
        return;
    }

    // Public paths need no token and have no user. The session's endpoints below are not public,
    // so `user` is not null there.
    const bool isPublic = segments.size() >= 2 && segments[1] == "public";
    const User *user = isPublic ? nullptr : userForToken(request);
    if (!isPublic && !user) {
        answer(res, 401, message("Unauthenticated."));
        return;
    }

    if (method == "GET" && route == "api/auth/context") {
        answer(res, 200,
            Json { { "user", liveRecord(*user) },
                { "tenant", { { "id", user->tenant }, { "super_tenant", user->superTenant } } } });
        return;
    }
    if (method == "POST" && route == "api/logout") {
        const auto authorization = request.header("Authorization").value_or("");
        // Ends this session alone; other tokens of the same user stay valid.
        tokens.erase(trimmed(authorization.substr(std::min<size_t>(7, authorization.size()))));
        answer(res, 200, message("Sesión cerrada"));
        return;
    }
    if (segments.size() < 2) {
        answer(res, 404, message("No encontrado."));
        return;
    }

    // The public API (no session) has only its own endpoints.
    const FakeRouteTable *tables[] = { isPublic ? nullptr : &routes,
        domainEndpoints.value_or(domainEndpointsByDefault.load()) ? (isPublic ? &publicRoutes() : &domainRoutes())
                                                                  : nullptr };
    // The backend's own routes come first, so a test can replace a single domain endpoint.
    for (const FakeRouteTable *table : tables) {
        if (!table)
            continue;
        for (const auto &r : table->routes()) {
            std::smatch match;
            // The pattern has to cover the whole route: "api/clientes" does not match
            // "api/clientes/5".
            if (r.method != method || !std::regex_match(route, match, r.pattern))
                continue;
            Store store(this);
            // A handler that returns nothing passes the request on to the next matching route and,
            // after the last, to the generic handling.
            if (auto answer = r.handler(request, match, store)) {
                // Left for the caller to carry out, since sleeping here would hold the mutex and
                // stall the other requests.
                if (answer->delay.count() > 0 || answer->dropConnection)
                    routeFault = answer;
                res.status = answer->status;
                for (const auto &[name, value] : answer->headers)
                    res.set_header(name, value);
                res.set_content(answer->body, answer->contentType);
                return;
            }
        }
    }

    // Public paths end here and do not reach the generic lists.
    if (isPublic) {
        answer(res, 404, message("No encontrado."));
        return;
    }

    if (method == "GET" && route == "api/empresa") {
        // Indexing creates a missing list as null, which also counts as empty, so the answer is
        // then an empty object.
        const Json &list = resources["empresa"];
        answer(res, 200, Json { { "empresa", list.empty() ? Json::object() : list[0] } });
        return;
    }

    // The ids are compared as text. The pointer leads into the list and holds until that list
    // changes.
    const auto findRecord = [](Json &list, const std::string &id) -> Json * {
        for (auto &record : list) {
            if (idText(record) == id)
                return &record;
        }
        return nullptr;
    };
    // A refusal of what a column cannot hold, as the backend's validation words it.
    const auto refuse = [&](const ScriptedReply &refusal) {
        res.status = refusal.status;
        res.set_content(refusal.body, refusal.contentType);
    };
    // Merges the fields sent into the record: those not sent keep their value, and neither the id
    // nor the creation time can be changed.
    const auto applyUpdate = [&](const std::string &resource, Json &record) {
        auto fields = bodyFields(request);
        if (!fields) {
            answer(res, 422, message("Datos inválidos."));
            return;
        }
        Store store(this);
        // Checked before the merge, so that a refused update leaves the record without half of its
        // fields changed.
        if (const auto refusal = fakecolumns::typeFields(resource, *fields, store, parseId(idText(record)))) {
            refuse(*refusal);
            return;
        }
        for (auto &entry : fields->items()) {
            if (entry.key() != "id" && entry.key() != "created_at")
                record[entry.key()] = entry.value();
        }
        record["updated_at"] = timestampNow();
        answer(res, 200, Json { { "message", "Registro actualizado" }, { "data", record } });
    };

    const std::string &last = segments.back();
    const auto lastId = parseId(last);

    // "api/clientes/store" adds to the list "clientes". At least three segments are needed, or the
    // list would have no name.
    if (method == "POST" && last == "store" && segments.size() >= 3) {
        const std::string resource = joinSegments(std::vector(segments.begin() + 1, segments.end() - 1), SIZE_MAX);
        auto fields = bodyFields(request);
        if (!fields) {
            answer(res, 422, message("Datos inválidos."));
            return;
        }
        Store store(this);
        if (const auto refusal = fakecolumns::typeFields(resource, *fields, store, std::nullopt)) {
            refuse(*refusal);
            return;
        }
        Json &list = resources[resource];
        if (!list.is_array())
            list = Json::array();
        // One more than the highest number in use: ids 1, 2 and 7 give 8, and an empty list gives
        // 1. After the highest record is deleted its id is given again.
        long long next = 1;
        for (const auto &record : list) {
            if (const auto id = parseId(idText(record)))
                next = std::max(next, *id + 1);
        }
        Json record = Json::object();
        record["id"] = next;
        // An id sent by the client is ignored in favour of the one chosen above.
        for (auto &entry : fields->items()) {
            if (entry.key() != "id")
                record[entry.key()] = entry.value();
        }
        const std::string now = timestampNow();
        record["created_at"] = now;
        record["updated_at"] = now;
        list.push_back(record);
        answer(res, 201, Json { { "message", "Registro creado" }, { "data", record } });
        return;
    }

    // "api/clientes/update/5": the list's name is what stands between "api" and "update".
    if (method == "POST" && segments.size() >= 4 && lastId && segments[segments.size() - 2] == "update") {
        const std::string resource = joinSegments(std::vector(segments.begin() + 1, segments.end() - 2), SIZE_MAX);
        Json &list = resources[resource];
        Json *record = list.is_array() ? findRecord(list, last) : nullptr;
        if (!record) {
            answer(res, 404, message("No encontrado."));
            return;
        }
        applyUpdate(resource, *record);
        return;
    }

    // The company is a single record and is updated without an id.
    if (method == "POST" && route == "api/empresa/update") {
        // Without a company yet, one is created with id 1 and then updated, so this does not
        // answer 404.
        Json &list = resources["empresa"];
        if (!list.is_array() || list.empty())
            list = Json::array({ Json { { "id", 1 } } });
        applyUpdate("empresa", list[0]);
        return;
    }

    // "api/clientes/5" reads or deletes one record. A last segment that is not a number falls
    // through to the listing below.
    if ((method == "GET" || method == "DELETE") && lastId && segments.size() >= 3) {
        const std::string resource = joinSegments(std::vector(segments.begin() + 1, segments.end() - 1), SIZE_MAX);
        Json &list = resources[resource];
        Json *record = list.is_array() ? findRecord(list, last) : nullptr;
        if (!record) {
            answer(res, 404, message("No encontrado."));
            return;
        }
        if (method == "GET") {
            answer(res, 200, Json { { "data", *record } });
        } else {
            // The elements lie side by side in memory, so the difference of the two addresses is
            // the record's position.
            list.erase(list.begin() + (record - &list[0]));
            answer(res, 200, message("Registro eliminado"));
        }
        return;
    }

    // What is left is taken as a list's name; an unknown one gives an empty page and not a 404.
    if (method == "GET") {
        listResource(request, joinSegments(std::vector(segments.begin() + 1, segments.end()), SIZE_MAX), res);
        return;
    }
    answer(res, 404, message("No encontrado."));
}

void FakeBackend::Impl::listResource(
    const RecordedRequest &request, const std::string &resource, httplib::Response &res)
{
    long long page = 1, perPage = 15;
    std::string search;
    // Parameters without a value are skipped and the last of a repeated one counts. A page that is
    // not a number becomes 1, a page size that is not one becomes 15.
    for (const auto &[key, value] : request.queryItems()) {
        if (!value)
            continue;
        if (key == "page")
            page = parseId(trimmed(*value)).value_or(1);
        else if (key == "per_page")
            perPage = parseId(trimmed(*value)).value_or(15);
        else if (key == "busqueda" || key == "q")
            search = trimmed(*value);
    }
    page = std::max(1LL, page);
    if (perPage < 1)
        perPage = 15;

    // Case is folded by Qt, so accented letters match too: "CAFÉ" finds "café", though "cafe" does
    // not. Only text directly in the record is searched, not nested values or numbers.
    const QString needle = QString::fromStdString(search).toCaseFolded();
    std::vector<const Json *> matching;
    const auto found = resources.find(resource);
    if (found != resources.end() && found->second.is_array()) {
        for (const auto &record : found->second) {
            bool keep = needle.isEmpty();
            if (!keep && record.is_object()) {
                for (const auto &entry : record.items()) {
                    if (entry.value().is_string()
                        && QString::fromStdString(entry.value().get<std::string>()).toCaseFolded().contains(needle)) {
                        keep = true;
                        break;
                    }
                }
            }
            if (keep)
                matching.push_back(&record);
        }
    }

    const long long total = static_cast<long long>(matching.size());
    // Rounded up: 31 records at 15 a page make (31 + 14) / 15 = 3 pages. An empty list still has
    // one page.
    const long long lastPage = std::max(1LL, (total + perPage - 1) / perPage);
    Json data = Json::array();
    // Page 3 of those 31 begins at index 30 and holds one record. A page past the end is empty.
    for (long long i = (page - 1) * perPage; i < total && i < page * perPage; ++i)
        data.push_back(*matching[size_t(i)]);

    const std::string url = baseUrl() + request.path + "?page=";
    const auto pageUrl = [&](long long p) { return Json(url + std::to_string(p)); };
    Json links { { "first", pageUrl(1) }, { "last", pageUrl(lastPage) },
        { "prev", page > 1 ? pageUrl(page - 1) : Json(nullptr) },
        { "next", page < lastPage ? pageUrl(page + 1) : Json(nullptr) } };
    Json meta { { "current_page", page }, { "last_page", lastPage }, { "per_page", perPage }, { "total", total } };
    answer(res, 200, Json { { "data", std::move(data) }, { "links", std::move(links) }, { "meta", std::move(meta) } });
}

// ---------------------------------------------------------------------------

FakeBackend::FakeBackend()
    : d(std::make_unique<Impl>())
{
    // Built here, on the test's thread, rather than by the first request.
    domainRoutes();
}

// Stops first, because destroying a std::thread that was not joined ends the process.
FakeBackend::~FakeBackend()
{
    stop();
}

// Port 0 takes any free one. Gives false if the server already runs, if the port cannot be bound
// or if listening fails; true means that requests are being accepted.
bool FakeBackend::start(int port)
{
    if (d->server)
        return false;
    auto server = std::make_unique<httplib::Server>();
    // Connections are kept, as a real server keeps them: a client that opens
    // one per request pays a connection each time. Without TCP_NODELAY a
    // small reply on a kept connection waits for the peer's delayed
    // acknowledgement (about 40 ms). Each kept connection holds a worker
    // while it waits for its next request, hence the workers to spare;
    // stop() closes the idle ones.
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(30);
    server->set_tcp_nodelay(true);
    server->set_read_timeout(5);
    // httplib takes ownership of the pool, hence the bare `new`.
    server->new_task_queue = [] { return new GrowingPool(32); };

    Impl *impl = d.get();
    const auto plain = [impl](const httplib::Request &req, httplib::Response &res) { impl->serve(req, res, nullptr); };
    const auto withBody = [impl](const httplib::Request &req, httplib::Response &res,
                              const httplib::ContentReader &reader) { impl->serve(req, res, &reader); };
    // httplib passes HEAD requests to the GET handlers, so they are served as well.
    server->Get(".*", plain);
    server->Options(".*", plain);
    server->Post(".*", withBody);
    server->Put(".*", withBody);
    server->Patch(".*", withBody);
    server->Delete(".*", withBody);

    int bound = port;
    if (port == 0) {
        bound = server->bind_to_any_port("127.0.0.1");
        if (bound <= 0)
            return false;
    } else if (!server->bind_to_port("127.0.0.1", port)) {
        return false;
    }

    // Set before the thread starts, as the first request may already need the port for its page
    // links.
    d->port = bound;
    d->stopping = false;
    d->listenEnded = false;
    d->server = std::move(server);
    d->thread = std::thread([impl] {
        // A client that gives up while a reply is being written must not
        // kill the process; the workers inherit this mask.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        impl->server->listen_after_bind();
        // Without this flag start() would wait for ever for a server that failed to listen.
        impl->listenEnded = true;
    });
    // stop() only reaches a server that is already running.
    while (!d->server->is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (d->listenEnded) {
        stop();
        return false;
    }
    return true;
}

// Does nothing if the server is not running. Records, users, scripts and recorded requests are
// kept, and start() may be called again.
void FakeBackend::stop()
{
    if (!d->server)
        return;
    // Raised before anything waits, so that the delays in progress are cut short.
    d->stopping = true;
    d->server->stop();
    // The requests in flight are answered first (a scripted delay ends
    // early once stopping); then the kept connections, idle now, are closed
    // so that their workers end at once rather than at their time-out.
    while (d->serving > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    shutdownAcceptedConnections(d->port);
    if (d->thread.joinable())
        d->thread.join();
    // Released after the join, as the thread uses the server until it ends. An empty pointer is
    // also what lets start() run again.
    d->server.reset();
    d->stopping = false;
}

// 0 before the first start; afterwards the port last bound.
int FakeBackend::port() const
{
    return d->port;
}

std::string FakeBackend::baseUrl() const
{
    return d->baseUrl();
}

// Fills the backend from the fixtures: the users with their company, the roles and permissions
// found inside those users, then one list per JSON file. A missing key that is required, or a bad
// file, throws.
void FakeBackend::seedDemo()
{
    const std::filesystem::path dir = fakekit::fixturesDir();
    const Json &users = readJsonFile(dir / "demo_users.json");
    const std::string tenant = users.at("tenant").at("id").get<std::string>();
    const bool superTenant = users.at("tenant").value("super_tenant", false);

    Json userRecords = Json::array();
    Json roles = Json::array();
    Json permisos = Json::array();
    // Each role and permission once, in the order first met.
    std::vector<Json> roleIds;
    std::vector<Json> permisoNames;
    const Json none = Json::array();
    // Returns a reference, so the empty list it falls back on must be a variable that outlives the
    // calls and not a temporary.
    const auto listAt = [&none](const Json &record, const char *key) -> const Json & {
        const auto found = record.find(key);
        return found != record.end() ? *found : none;
    };
    // True the first time a value is met, which it then remembers.
    const auto firstTime = [](std::vector<Json> &seen, const Json &value) {
        if (std::find(seen.begin(), seen.end(), value) != seen.end())
            return false;
        seen.push_back(value);
        return true;
    };
    for (const auto &entry : users.at("users")) {
        const Json &record = entry.at("user");
        addUser(
            entry.at("login").get<std::string>(), entry.at("password").get<std::string>(), record, tenant, superTenant);
        userRecords.push_back(record);
        for (const auto &role : listAt(record, "roles")) {
            // Users repeat each other's roles, so roles are told apart by id and permissions by
            // name. The permissions are walked even for a role already met, as they may differ
            // there.
            if (firstTime(roleIds, role.value("id", Json())))
                roles.push_back(role);
            for (const auto &permiso : listAt(role, "permisos")) {
                if (firstTime(permisoNames, permiso.value("nombre", Json())))
                    permisos.push_back(permiso);
            }
        }
    }
    // Seeded before the files: a file named after one of these lists would replace it.
    seedResource("users", userRecords);
    seedResource("roles", roles);
    seedResource("permisos", permisos);

    for (const auto &file : std::filesystem::directory_iterator(dir / "resources")) {
        if (file.path().extension() != ".json")
            continue;
        // The file's name without its extension is the list's name: "clientes.json" fills
        // "clientes".
        seedResource(file.path().stem().string(), readJsonFile(file.path()));
    }
}

namespace {

// Seeds are written loosely (an amount as a JSON number, a fixture's or a
// test's); the backend's tables hold each value in its column's type.
Json typedRecords(const std::string &resource, Json records)
{
    if (records.is_array()) {
        for (Json &record : records)
            fakecolumns::typeRecord(resource, record);
    }
    return records;
}

} // namespace

// Replaces the whole list. The records keep the ids they bring, as none are given out here.
void FakeBackend::seedResource(const std::string &resource, const Json &records)
{
    if (!records.is_array())
        throw std::invalid_argument("seedResource(" + resource + "): the records must be a list");
    // Converted before locking, so that requests do not wait for it.
    Json typed = typedRecords(resource, records);
    std::lock_guard lock(d->mutex);
    d->resources[resource] = std::move(typed);
}

// A copy, so the caller can read it while requests change the store. An unknown list reads as
// empty.
Json FakeBackend::records(const std::string &resource) const
{
    std::lock_guard lock(d->mutex);
    const auto found = d->resources.find(resource);
    return found == d->resources.end() ? Json::array() : found->second;
}

// Lets a test change several lists as one step, with no request in between. `change` runs with the
// mutex held: it must work through the Store it is given and keep no reference to a record
// afterwards.
void FakeBackend::changeStore(const std::function<void(Store &)> &change)
{
    std::lock_guard lock(d->mutex);
    Store store(d.get());
    change(store);
}

// Replaces the user with the same login and company, so seeding twice leaves one of each. The same
// login in another company is not touched.
void FakeBackend::addUser(const std::string &login, const std::string &password, const Json &userRecord,
    const std::string &tenant, bool superTenant)
{
    std::lock_guard lock(d->mutex);
    auto &users = d->users;
    users.erase(std::remove_if(users.begin(), users.end(),
                    [&](const Impl::User &u) { return u.login == login && u.tenant == tenant; }),
        users.end());
    users.push_back({ login, password, tenant, userRecord, superTenant });
}

// A session without signing in. An unknown login throws, so that a misspelt one fails here and not
// later as a 401.
std::string FakeBackend::issueToken(const std::string &login)
{
    std::lock_guard lock(d->mutex);
    if (std::none_of(d->users.begin(), d->users.end(), [&](const Impl::User &u) { return u.login == login; }))
        throw std::invalid_argument("issueToken: no user " + login);
    return d->newToken(login);
}

// The name is the part of the path after /storage/ or /imagenes/. A file of that name is replaced.
void FakeBackend::addFile(const std::string &name, std::string bytes)
{
    std::lock_guard lock(d->mutex);
    d->files[name] = std::move(bytes);
}

// Finds uploads too, under the file name the form gave them.
std::optional<std::string> FakeBackend::file(const std::string &name) const
{
    std::lock_guard lock(d->mutex);
    const auto found = d->files.find(name);
    if (found == d->files.end())
        return std::nullopt;
    return found->second;
}

// A standing reply. It replaces the one for the same method and path, but "*" and "GET" for one
// path are two entries, of which the one added first answers.
void FakeBackend::script(const std::string &method, const std::string &path, ScriptedReply reply)
{
    std::lock_guard lock(d->mutex);
    auto &scripts = d->scripts;
    scripts.erase(std::remove_if(scripts.begin(), scripts.end(),
                      [&](const Impl::Script &s) { return s.method == method && s.path == path; }),
        scripts.end());
    scripts.push_back({ method, path, std::move(reply) });
}

// Adds to the queue without replacing, so several replies for one path are given out in the order
// they were scripted.
void FakeBackend::scriptOnce(const std::string &method, const std::string &path, ScriptedReply reply)
{
    std::lock_guard lock(d->mutex);
    d->onceScripts.push_back({ method, path, std::move(reply) });
}

void FakeBackend::clearScripts()
{
    std::lock_guard lock(d->mutex);
    d->scripts.clear();
    d->onceScripts.clear();
}

// The pattern is a regular expression for the route without its leading slash, such as
// "api/clientes/(\d+)". Among matching routes the one added first is tried first.
void FakeBackend::addRoute(const std::string &method, const std::string &pathPattern, RouteHandler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes.add(method, pathPattern, std::move(handler));
}

// Settles it for this backend, whatever the process's default says.
void FakeBackend::serveDomainEndpoints(bool on)
{
    std::lock_guard lock(d->mutex);
    d->domainEndpoints = on;
}

// Looked up at each request, so it also reaches backends already running that were not told either
// way.
void FakeBackend::serveDomainEndpointsByDefault(bool on)
{
    domainEndpointsByDefault = on;
}

void FakeRouteTable::add(const std::string &method, const std::string &pathPattern, Handler handler)
{
    // A malformed pattern throws here, when the route is added, and not when a request comes.
    m_routes.push_back(Route { method, std::regex(pathPattern), std::move(handler) });
}

// Files sent in a form are stored as a side effect, so call this when the request is to be carried
// out. The Store's methods rely on the mutex being held already.
std::optional<Json> FakeBackend::Store::fields(const RecordedRequest &request)
{
    return static_cast<Impl *>(m_impl)->bodyFields(request);
}

FakeBackend::ScriptedReply FakeBackend::json(int status, const Json &body)
{
    ScriptedReply r;
    r.status = status;
    r.body = dump(body);
    return r;
}

// The password of the user whose token came with the request; nothing without a valid token.
std::optional<std::string> FakeBackend::Store::passwordOf(const RecordedRequest &request) const
{
    const Impl::User *user = static_cast<const Impl *>(m_impl)->userForToken(request);
    return user ? std::optional(user->password) : std::nullopt;
}

// The record as it was added, without the changes to names and roles that a sign-in would show.
std::optional<Json> FakeBackend::Store::userOf(const RecordedRequest &request) const
{
    const Impl::User *user = static_cast<const Impl *>(m_impl)->userForToken(request);
    return user ? std::optional(user->record) : std::nullopt;
}

// Adds without looking for an equal login and company, unlike the backend's method of the same
// name. The list may move in memory, so pointers to users taken before are no longer valid.
void FakeBackend::Store::addUser(
    const std::string &login, const std::string &password, const Json &userRecord, const std::string &tenant)
{
    static_cast<Impl *>(m_impl)->users.push_back({ login, password, tenant, userRecord, false });
}

// A company is known by its users: one with lists but nobody to sign in does not count.
bool FakeBackend::Store::hasTenant(const std::string &tenant) const
{
    const auto &users = static_cast<const Impl *>(m_impl)->users;
    return std::any_of(users.begin(), users.end(), [&](const Impl::User &u) { return u.tenant == tenant; });
}

void FakeBackend::Store::addTenant(const std::string &tenant, const Json &seed)
{
    static_cast<Impl *>(m_impl)->addTenant(tenant, seed);
}

// Gives the company lists of its own in place of any it had. From then on its users see these even
// if the seed is empty, and no longer the default ones.
void FakeBackend::Impl::addTenant(const std::string &tenant, const Json &seed)
{
    auto &own = tenantResources[tenant];
    own.clear();
    if (seed.is_object()) {
        for (const auto &[name, records] : seed.items())
            own[name] = typedRecords(name, records);
    }
}

void FakeBackend::addTenant(const std::string &tenant, const Json &resources)
{
    std::lock_guard lock(d->mutex);
    d->addTenant(tenant, resources);
}

// Creates the list if it is missing. The reference stays valid when other lists are added, as the
// map does not move its entries.
Json &FakeBackend::Store::list(const std::string &resource)
{
    Json &list = static_cast<Impl *>(m_impl)->resources[resource];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// Null if there is no such record. The pointer holds until records are added to or removed from
// that list.
Json *FakeBackend::Store::find(const std::string &resource, long long id)
{
    for (auto &record : list(resource)) {
        if (idText(record) == std::to_string(id))
            return &record;
    }
    return nullptr;
}

// The id and both time stamps are set here, over any the record brought. Other values are stored
// as given, without the conversion to column types that the generic "store" makes.
Json &FakeBackend::Store::insert(const std::string &resource, Json record)
{
    Json &items = list(resource);
    long long next = 1;
    for (const auto &existing : items) {
        if (const auto id = parseId(idText(existing)))
            next = std::max(next, *id + 1);
    }
    if (!record.is_object())
        record = Json::object();
    record["id"] = next;
    const std::string stamp = timestampNow();
    record["created_at"] = stamp;
    record["updated_at"] = stamp;
    items.push_back(std::move(record));
    // Good until the next insertion into the same list, which may move its records.
    return items.back();
}

std::string FakeBackend::Store::now()
{
    return timestampNow();
}

// Takes effect with the next request. An empty handler removes the present one, and scripts and
// built-in answers then decide alone.
void FakeBackend::setHandler(Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->handler = std::move(handler);
}

// A copy, in the order of arrival; requests still being answered are in it already.
std::vector<FakeBackend::RecordedRequest> FakeBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

// Nothing if none has come since the start or since clearRequests().
std::optional<FakeBackend::RecordedRequest> FakeBackend::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    if (d->requests.empty())
        return std::nullopt;
    return d->requests.back();
}

// Forgets the requests seen so far, so that later checks concern what follows.
void FakeBackend::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

// Answers each matching request until it is replaced or the scripts are cleared.
void FakeBackend::reply(const std::string &method, const std::string &path, int status, const Json &body)
{
    script(method, path, json(status, body));
}

void FakeBackend::replyOnce(const std::string &method, const std::string &path, int status, const Json &body)
{
    scriptOnce(method, path, json(status, body));
}

// Looks at the login alone: with the same one in two companies, the user added first is returned.
std::optional<Json> FakeBackend::userRecord(const std::string &login) const
{
    std::lock_guard lock(d->mutex);
    for (const auto &user : d->users) {
        if (user.login == login)
            return user.record;
    }
    return std::nullopt;
}

// The path is compared exactly and without its query, and "*" stands for any method. No match
// gives an empty list.
std::vector<FakeBackend::RecordedRequest> FakeBackend::requestsTo(
    const std::string &method, const std::string &path) const
{
    std::lock_guard lock(d->mutex);
    std::vector<RecordedRequest> found;
    for (const auto &r : d->requests) {
        if ((method == "*" || r.method == method) && r.path == path)
            found.push_back(r);
    }
    return found;
}
