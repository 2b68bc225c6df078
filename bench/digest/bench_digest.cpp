// Checks one file as a finished package download is checked (VerifyPackageDigest: MD5 through
// libcrypto, 1 MiB reads) and prints the seconds it took and the file's MD5.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/download/package_digest.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_digest FILE\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const lanyue::DigestCheck check = lanyue::VerifyPackageDigest(argv[1], "0000000000");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (check.md5.empty()) {
        std::fprintf(stderr, "bench_digest: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%.3f %s\n", took.count(), check.md5.c_str());
    return 0;
}
