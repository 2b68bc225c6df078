// One emulated phone for trying the flashing without a phone: a 小米2 in fastboot mode or in adb
// mode on 127.0.0.1, until killed. scripts/demo starts them; the program never does.
//   lanyue-test-phone fastboot --product aries --port-file F
//   lanyue-test-phone adb --device aries --port-file F
// The port goes to F once the phone listens; what it receives goes to standard error.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "support/test_phones.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

int Usage() {
    std::cerr << "usage: lanyue-test-phone fastboot --product NAME --port-file FILE\n"
                 "       lanyue-test-phone adb --device NAME [--model MODEL] --port-file FILE\n";
    return 2;
}

void LogLine(const std::string& line) {
    std::cerr << "lanyue-test-phone: " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strncmp(argv[i], "--", 2) != 0) return Usage();
        options[argv[i] + 2] = argv[i + 1];
    }
    if (!options.count("port-file") || (mode != "fastboot" && mode != "adb")) return Usage();

    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    int port = 0;
    std::unique_ptr<lanyue::test::FastbootTestPhone> fastboot;
    std::unique_ptr<lanyue::test::AdbTestPhone> adb;
    if (mode == "fastboot") {
        if (!options.count("product")) return Usage();
        fastboot = std::make_unique<lanyue::test::FastbootTestPhone>(std::map<std::string, std::string>{
            {"product", options["product"]}, {"version-bootloader", "1.0"}, {"secure", "no"}});
        fastboot->SetLog(LogLine);
        port = fastboot->Port();
    } else {
        if (!options.count("device")) return Usage();
        const std::string device = options["device"];
        const std::string model = options.count("model") ? options["model"] : "MI 2";
        adb = std::make_unique<lanyue::test::AdbTestPhone>(
            std::map<std::string, std::string>{{"ro.product.device", device},
                                               {"ro.product.name", device},
                                               {"ro.product.model", model},
                                               {"ro.build.version.release", "4.1.1"}});
        adb->SetLog(LogLine);
        port = adb->Port();
    }
    // Written whole under another name first, so a reader never sees half a port.
    const std::string portFile = options["port-file"], partial = portFile + ".part";
    std::ofstream(partial) << port << "\n";
    if (std::rename(partial.c_str(), portFile.c_str()) != 0) return 1;
    LogLine(mode + " phone on 127.0.0.1:" + std::to_string(port));
    while (!stopRequested) ::sleep(1);  // a signal cuts the sleep short
    return 0;
}
