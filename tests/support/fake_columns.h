// The types of the backend's columns, resource by resource: what a form
// sends is stored as its column holds it (integers as integers, decimals as
// decimal texts, flags as booleans, dates as "yyyy-MM-dd"), and what the
// column cannot hold or the backend's rules do not allow (a text beyond its
// length, a figure beyond its digits or out of its range, a name another
// record already has) is refused as the backend's validation refuses it.
// Every endpoint that stores a form's fields goes through here, the generic
// resources and the special routes alike.
#pragma once

#include "support/fake_backend.h"

#include <optional>
#include <string>

namespace fakecolumns {

// Puts the fields a form sent for `resource` into its columns' types, in
// place. The backend's refusal when a value does not fit its column: a 422
// with every such field's error under "errors" and the first one as
// "message" (followed by how many more there are); none when all fit. An
// empty text is no value (null), as the backend reads an empty form field.
// Fields without a typed column, and resources without any, stay as sent.
// A unique column is checked against the resource's records in the store,
// all but `editing`, the record an update changes (none when creating).
std::optional<FakeBackend::ScriptedReply> typeFields(
    const std::string &resource, Json &fields, FakeBackend::Store &store, std::optional<long long> editing);

// The same over a stored record (the demo's fixtures, which are written
// loosely): each value its column can hold takes the column's type, the rest
// stay as they are.
void typeRecord(const std::string &resource, Json &record);

}
