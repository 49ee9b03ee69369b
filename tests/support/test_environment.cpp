// Linked into every test: the time zone and locale the tests assume, set before main so
// that a test run by hand, outside CTest, sees the same days and number formats.
#include <cstdlib>
#include <ctime>

namespace {

const bool environmentSet = [] {
    setenv("TZ", "Asia/Seoul", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    tzset();
    return true;
}();

}  // namespace
