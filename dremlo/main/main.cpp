#include "dremlo/main/Converter.h"

#include <iostream>

int main(int argc, char* argv[]) {
    // Further arguments are ignored.
    return ConvertTestoImage(argc > 1 ? argv[1] : DefaultInputPath(), std::cout);
}
