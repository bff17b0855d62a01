// The one compiled copy of the JSON type's members (see json.h).
#include "data/json.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;
template struct nlohmann::ordered_map<std::string, Json>;
template class std::vector<Json>;
