// Opens one file the way one of the program's readers does and prints what
// came of it. With "measure" first, it does so in a child process and then
// prints the child's peak resident size: a process started straight from a
// large test process would report that one's size, which it holds until it
// starts its program.
#include "dremlo/main/Converter.h"
#include "platform/office/WordDocument.h"
#include "platform/thalix/CxImage.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int Run(const std::string& kind, const std::string& path) {
    if (kind == "word") {
        WordDocument doc;
        std::string error;
        std::cout << (doc.Open(path, error) ? "opened" : "refused: " + error) << std::endl;
    } else if (kind == "thumb" || kind == "load") {
        CxImage image;
        const bool ok = kind == "thumb" ? image.LoadForThumb(path, 0, 100, 75) : image.Load(path);
        std::cout << (ok ? std::string("opened") : std::string("refused: ") + image.GetLastError())
                  << std::endl;
    } else if (kind == "dremlo") {
        const int code = ConvertTestoImage(path, std::cout);
        std::cout << "exit " << code << std::endl;
    } else {
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::string(argv[1]) == "measure") {
        std::cout.flush();
        const pid_t pid = fork();
        if (pid == 0)
            std::exit(Run(argv[2], argv[3]));
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
            return 3;
        std::cout << "peak " << usage.ru_maxrss << std::endl;
        // Only the child's work is checked for leaks.
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
    }
    if (argc != 3) {
        std::cerr << "usage: orx_limits_probe [measure] word|thumb|load|dremlo FILE\n";
        return 2;
    }
    return Run(argv[1], argv[2]);
}
