// JSON written in a test, and JSON printed for a comparison. Defined once in
// the support library: a test file that parsed or printed JSON itself would
// compile nlohmann's parser and printer again.
#pragma once

#include "data/json.h"

#include <QString>
// QCOMPARE of two values weighs its qfloat16 overload, and the JSON type's
// conversion check needs that type complete.
#include <QtCore/qfloat16.h>

#include <string>

// The JSON text parsed; a text that is no JSON throws.
Json j(const char *text);
Json j(const std::string &text);
Json j(const QString &text);
// JSON written with single quotes for double ones, so a test's tables stay
// readable.
Json J(const QString &text);

// Compact JSON text of a value.
QString compact(const Json &value);
