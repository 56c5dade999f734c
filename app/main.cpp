#include "app/frame/OrxApplication.h"

int main(int argc, char* argv[]) {
    return RunOrx(argc, argv);
}
