#pragma once
// Where the fake backend's seed files are (tests/support/fixtures of this
// checkout).

#include <filesystem>

namespace fakekit {

std::filesystem::path fixturesDir();

}
