#pragma once

// How far the process's resident size rises above where it stood when the
// object was made: the kernel's high-water mark is set back to the current
// size then and read again later. Under AddressSanitizer the rise also counts
// the shadow of the memory touched, so it only errs high.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

class ResidentRise {
public:
    ResidentRise() {
        const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        if (fd >= 0) {
            m_reset = ::write(fd, "5", 1) == 1;
            ::close(fd);
        }
        m_startKb = Field("VmRSS:");
    }

    // False where the high-water mark cannot be set back: the rise is unknown.
    bool Known() const { return m_reset && m_startKb >= 0; }

    long Kb() const { return Field("VmHWM:") - m_startKb; }

private:
    static long Field(const char* name) {
        std::FILE* f = std::fopen("/proc/self/status", "r");
        if (f == nullptr)
            return -1;
        char line[256];
        long value = -1;
        const std::size_t n = std::strlen(name);
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, name, n) == 0) {
                value = std::strtol(line + n, nullptr, 10);
                break;
            }
        }
        std::fclose(f);
        return value;
    }

    bool m_reset = false;
    long m_startKb = -1;
};
