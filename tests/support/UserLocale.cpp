// Linked into every test program. When ORX_TEST_USER_LOCALE is set, the
// program takes its locale from the environment before any test runs, as the
// application does at start (QApplication calls setlocale(LC_ALL, "")). The
// chosen locale must have a decimal comma, or the run would prove nothing.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const bool kUserLocale = [] {
    if (!std::getenv("ORX_TEST_USER_LOCALE"))
        return false;
    const char* name = std::setlocale(LC_ALL, "");
    if (!name || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::fprintf(stderr,
                     "the locale of LC_ALL=%s is missing or has no decimal comma "
                     "(scripts/install-deps.sh generates it)\n",
                     std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "");
        std::exit(1);
    }
    return true;
}();

} // namespace
