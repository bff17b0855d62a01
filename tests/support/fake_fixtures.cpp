#include "fake_fixtures.h"

// The path is given to this file alone, so that no other compile line
// depends on where the checkout lives.
std::filesystem::path fakekit::fixturesDir()
{
    return MARVA_FIXTURES_DIR;
}
