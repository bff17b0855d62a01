// The root certificate shipped with the program, trusted besides the
// system's own roots by every configured client. Reading the system's roots
// takes a noticeable time (a few hundred certificates), and nothing needs
// them before the first request: start-up only names the file, the load
// runs off the event loop once the sign-in is being typed or when a request
// first asks for it, whichever comes first, and a client given the
// context before the load is done adopts it at its first request. When the
// file cannot be loaded the clients keep the system's trust alone.
#pragma once

#include <QSslConfiguration>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// Names the shipped asset (or pemPath) as the root to load; returns at once
// and loads nothing yet. Only the first call of a process counts.
QCoro::Task<void> initBundledRootCa();
QCoro::Task<void> initBundledRootCa(const QString &pemPath);
ApiClient &applyBundledRootCa(ApiClient &client);

// Starts the load of the named root in the background, when one was named
// and it has not started yet; returns at once.
void startBundledRootLoad();

// Whether the load has been started (it may have finished since).
bool bundledRootLoadStarted();

// Whether the load has started and not finished: the process may end
// without waiting for it (it runs outside Qt's global thread pool, which
// the application waits for when it ends).
bool bundledRootLoadRunning();

// The loaded context once the load is done, starting the load when it has
// not started; none when it failed or no root was named.
QCoro::Task<std::optional<QSslConfiguration>> bundledRootContext();

// A security context trusting the system's roots plus every certificate of
// the PEM file; none when the file cannot be read or holds no certificate.
std::optional<QSslConfiguration> loadTrustedRoots(const QString &pemPath);

// For tests: wait for a running load and forget the context so another
// file can be tried.
void resetBundledRootCaForTests();
