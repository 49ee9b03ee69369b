#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Runs a test in another system time zone and puts the test environment's back.
class ZoneScope {
public:
    explicit ZoneScope(const char *zone) {
        if (const char *saved = std::getenv("TZ")) {
            m_saved = saved;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (m_saved) {
            setenv("TZ", m_saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ZoneScope(const ZoneScope &) = delete;
    ZoneScope &operator=(const ZoneScope &) = delete;

private:
    std::optional<std::string> m_saved;
};
