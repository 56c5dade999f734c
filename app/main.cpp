/*
 * Calls KeepImageMemoryForReuse before anything else, then returns RunOrx's result as the process
 * exit code.
 */
#include "app/frame/OrxApplication.h"
#include "platform/thalix/HeapPolicy.h"

int main(int argc, char* argv[]) {
    KeepImageMemoryForReuse();
    return RunOrx(argc, argv);
}
