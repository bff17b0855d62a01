// A test executable as the zygote of its classes (zygote_protocol.h).
#pragma once

namespace marva_test::zygote {

// Listens on the Unix socket `path` and forks a child per request. Returns
// only in a child, with argc and argv those of the request (the standard
// streams, working folder and environment already the launcher's); the
// zygote itself ends when idle or when it was built again.
void serve(const char *path, int &argc, char **&argv);

} // namespace marva_test::zygote
