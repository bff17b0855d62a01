// Where a stored file name points, and which addresses the session may
// reach: the rules the photos, the company logo and the proof viewer share.
// A name from the backend (a photo, a receipt, an attachment) is percent-
// encoded part by part, and any "." or ".." part, in any spelling, is
// refused, so that no stored name can lead a request elsewhere on the
// backend. Pure functions of their text, tried on any input by a fuzz target.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace backend_image {

// "scheme://host[:port]" of an address, lower-cased; empty when it has no host.
QString originOf(const QUrl &url);

// Whether `url` is an http(s) address on the backend's own scheme, host and
// port, without credentials in it.
bool isBackendHost(const QString &baseUrl, const QUrl &url);

// `origin` + `prefix` + the stored name's parts (split at "/"), each
// percent-encoded so that "?", "#", "%" or "\\" cannot change the address;
// none when no part is left or when a part is "." or ".." (also where "\\"
// splits it): QUrl and servers turn those into a step up the path.
std::optional<QUrl> pathUnder(const QString &origin, const QString &prefix, const QString &name);

// Whether the path of `url`, decoded, climbs: a "." or ".." segment (split at
// "/" or "\\"), in any spelling.
bool climbs(const QUrl &url);

// The address of a stored photo, logo or attachment name: none for a blank
// name; an absolute http(s) address as it is (none when it climbs); a
// "storage/" path, or one holding "imagenes/", under the host; any other
// name under the host's "/imagenes/" (pathUnder).
std::optional<QUrl> storedFileUrl(const QString &baseUrl, const QString &name);
// The host, "/imagenes/" and the name, whatever the name looks like.
std::optional<QUrl> imagenesUrl(const QString &baseUrl, const QString &name);

} // namespace backend_image

namespace comprobante {

// The address of a stored value: trimmed; an http(s) address as it is;
// otherwise, without one leading "/", a path starting with "storage/",
// "imagenes/" or "public/" (in any case) goes under the backend's host as it
// is written, and any other name under the host's "/imagenes/", each part
// percent-encoded as the photos' are (backend_image::pathUnder). Empty when
// the value would climb the path: a "." or ".." part, in any spelling, in a
// stored name or in an address. `backendBase` is the configured base
// address; one trailing "/" is dropped.
QString buildUrl(const QString &backendBase, const QString &stored);

// Whether the address, lower-cased, ends with ".pdf" (a query after it makes
// it a picture).
bool isPdf(const QString &url);

// The last segment of the address's path; "comprobante" when there is none.
QString fileName(const QString &url);

// A name fit to be written in a folder: separators ("/", "\"), "..",
// control and format characters (bidirectional overrides, zero-width marks)
// removed, blanks and leading dots trimmed, at most 120 characters with the
// extension kept; "comprobante" when nothing is left.
QString safeFileName(const QString &name);

// "image/png", "image/jpeg" or "application/pdf" by the name's ending; empty otherwise.
QString guessMime(const QString &name);

// Whether a request to `url` may carry the session's headers: only an
// http(s) address with the scheme, host and port of `backendBase`, no
// credentials of its own and a path that does not climb.
bool carriesSession(const QString &backendBase, const QUrl &url);

} // namespace comprobante
