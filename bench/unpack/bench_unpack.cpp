// Checks and unpacks one line package as a flash does (UnpackPackage: one pass over the file,
// MD5 while unpacking) into a new folder inside DIR, and prints the seconds it took and the MD5.
// The folder is removed afterwards, outside the time.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/flash/package_unpack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_unpack PACKAGE DIR\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    lanyue::Unpacking unpacking = lanyue::UnpackPackage(argv[1], argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!unpacking.folder) {
        std::fprintf(stderr, "bench_unpack: %s\n", unpacking.refusal.c_str());
        return 1;
    }
    std::printf("%.3f %s\n", took.count(), unpacking.md5.c_str());
    return 0;
}
