#include "demo_backend_path.h"

// The path is given to this file alone, so that the tests' own compile lines
// are the same in any checkout.
QString demoBackendPath()
{
    return QStringLiteral(MARVA_DEMO_BACKEND);
}
