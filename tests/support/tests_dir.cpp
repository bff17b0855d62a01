#include "support/tests_dir.h"

// The path is given to this file alone, so that no other compile line
// depends on where the checkout lives.
QString testsupport::testsDir()
{
    return QStringLiteral(MARVA_TESTS_DIR);
}
