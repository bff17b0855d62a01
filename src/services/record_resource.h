// The path forms of a plain record resource, for the service methods that
// are nothing more than them: the list, one record, creation, update and
// deletion of the resource path P. Each call holds the client it is given,
// so the service that made it may be gone before the reply arrives. A reply
// form (data/reply_forms.h) turns the reply's body into the call's result.
#pragma once

#include "core/api_request.h"
#include "data/json.h"
#include "data/reply_forms.h"
#include "services/loaded.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

namespace record_resource {

// How a call turns the decoded reply body into its result.
using ReplyForm = Json (*)(const Json &);

// A list body or an object's "data" list; loaded only when the reply held one.
Loaded<Json> loadedList(const Json &body);
// An object body; loaded only when the reply was an object.
Loaded<Json> loadedObject(const Json &body);

// GET P; list or data list.
QCoro::Task<Loaded<Json>> list(std::shared_ptr<ApiClient> client, QString path);
// GET P with the query; the body in the given form.
QCoro::Task<Json> list(std::shared_ptr<ApiClient> client, QString path, Query query, ReplyForm form);
// GET P/id; objectBody unless another form is given.
QCoro::Task<Json> one(std::shared_ptr<ApiClient> client, QString path, qint64 id, ReplyForm form = objectBody);
// POST P/store with a JSON body or a multipart form; objectBody unless another form is given.
QCoro::Task<Json> create(std::shared_ptr<ApiClient> client, QString path, Json body, ReplyForm form = objectBody);
QCoro::Task<Json> create(
    std::shared_ptr<ApiClient> client, QString path, MultipartForm body, ReplyForm form = objectBody);
// POST P/update/id with a JSON body or a multipart form; objectBody unless another form is given.
QCoro::Task<Json> update(
    std::shared_ptr<ApiClient> client, QString path, qint64 id, Json body, ReplyForm form = objectBody);
QCoro::Task<Json> update(
    std::shared_ptr<ApiClient> client, QString path, qint64 id, MultipartForm body, ReplyForm form = objectBody);
// DELETE P/id; whatever the backend answers is ignored.
QCoro::Task<void> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id);
// DELETE P/id; the body in the given form.
QCoro::Task<Json> remove(std::shared_ptr<ApiClient> client, QString path, qint64 id, ReplyForm form);

}
