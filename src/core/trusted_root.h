// The root certificate shipped with the program, trusted besides the
// system's own roots by every configured client. Loaded once per process;
// when it cannot be loaded the clients keep the system's trust alone.
#pragma once

#include <QSslConfiguration>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

QCoro::Task<void> initBundledRootCa();
// The same from another file (start-up passes the shipped asset's path).
QCoro::Task<void> initBundledRootCa(const QString &pemPath);
ApiClient &applyBundledRootCa(ApiClient &client);

// A security context trusting the system's roots plus every certificate of
// the PEM file; none when the file cannot be read or holds no certificate.
std::optional<QSslConfiguration> loadTrustedRoots(const QString &pemPath);

// For tests: forget the loaded context so another file can be tried.
void resetBundledRootCaForTests();
