// The root certificate shipped with the program, trusted besides the
// system's own roots by every configured client. Loaded once per process,
// off the event loop (reading the system's roots takes a noticeable time):
// a client given the context before the load is done adopts it at its
// first request. When it cannot be loaded the clients keep the system's
// trust alone.
#pragma once

#include <QSslConfiguration>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// Starts the load of the shipped asset (or of pemPath); returns at once.
QCoro::Task<void> initBundledRootCa();
QCoro::Task<void> initBundledRootCa(const QString &pemPath);
ApiClient &applyBundledRootCa(ApiClient &client);

// The loaded context once the load is done; none when it failed or never started.
QCoro::Task<std::optional<QSslConfiguration>> bundledRootContext();

// A security context trusting the system's roots plus every certificate of
// the PEM file; none when the file cannot be read or holds no certificate.
std::optional<QSslConfiguration> loadTrustedRoots(const QString &pemPath);

// For tests: forget the loaded context so another file can be tried.
void resetBundledRootCaForTests();
