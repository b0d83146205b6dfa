// The date and time of now, in UTC, as backups are named: 20261225-040501. Names sort by age.
#pragma once

#include <ctime>
#include <string>

namespace engine {

inline std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace engine
