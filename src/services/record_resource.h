// The five path forms of a plain record resource, for the services whose
// methods are nothing more than them: list, one record, creation, update
// and deletion of the resource path P.
#pragma once

#include "data/json.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

namespace RecordResource {

// A list body or an object's "data" list; loaded only when the reply held one.
Loaded<Json> loadedList(const Json &body);
// An object body; loaded only when the reply was an object.
Loaded<Json> loadedObject(const Json &body);

// GET P; list or data list.
QCoro::Task<Loaded<Json>> list(std::shared_ptr<ApiClient> client, QString path);
// GET P/id; object body.
QCoro::Task<Json> one(std::shared_ptr<ApiClient> client, QString path, qint64 id);
// POST P/store; object body.
QCoro::Task<Json> create(std::shared_ptr<ApiClient> client, QString path, Json body);
// POST P/update/id; object body.
QCoro::Task<Json> update(std::shared_ptr<ApiClient> client, QString path, qint64 id, Json body);
// DELETE P/id; whatever the backend answers is ignored.
QCoro::Task<void> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id);

}
