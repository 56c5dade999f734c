#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>

// Switches one category of the C library's locale for the life of the object
// and puts the previous one back. A locale that is not installed is a test
// failure, not a quiet fallback to "C": the test would prove nothing.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name, int category = LC_ALL)
        : category_(category), saved_(std::setlocale(category, nullptr)) {
        ok_ = std::setlocale(category, name) != nullptr;
        if (!ok_)
            ADD_FAILURE() << "locale " << name
                          << " is not installed (scripts/install-deps.sh generates it)";
        else if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
            ADD_FAILURE() << "locale " << name << " has no decimal comma";
    }
    ~ScopedLocale() { std::setlocale(category_, saved_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool ok() const { return ok_; }

private:
    int category_;
    std::string saved_;
    bool ok_ = false;
};
