#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/download/package_digest.h"
#include "core/flash/flash_plan.h"
#include "core/flash/flash_result.h"
#include "core/flash/package_unpack.h"

namespace lanyue {

enum class PackageKind { Line, Card, Unknown };

struct PackageName {
    PackageKind kind = PackageKind::Unknown;
    // Line: the codename before "_images_" (aries); Card: the DEVICE field (MI2S).
    std::string device;
    std::optional<std::string> md5Fragment;  // the ten hex digits of the name, when it has them
    // A line package that arrives as a Windows program (.exe): a self-extracting archive that may
    // carry a fastboot package.
    bool windowsProgram = false;
};

// What the user is told of a Windows line package that carries no fastboot package.
inline constexpr const char* kWindowsProgramText =
    "这个线刷包是 Windows 程序，不能在 Linux 上直接刷入；请改用卡刷包，或在 刷机工具 → 刷入刷机包 中选择 "
    ".tgz 线刷包";

// Line:  <codename>_images_<version>_<android>[_<region>][_<10 hex>].tgz, or any .exe (a Windows
//        self-extracting program; what it carries decides)
// Card:  any .zip (what it holds decides); the device field of miui_<DEVICE>_<version>…zip, or of
//        <DEVICE>_<version>…zip when the model table knows it (the name the download window
//        offers: MI2_3.11.22_4784647ecf_4.1.zip)
// A browser's copy suffix ("… (1).tgz") is looked past.
[[nodiscard]] PackageName ReadPackageName(const std::string& pathOrName);

// What a file may be flashed as, by what it holds where the name leaves it open: a line package by
// its name, a zip when it holds a recovery package's update-binary (only the zip's directory is
// read). Unknown for anything else.
[[nodiscard]] PackageKind RecognizePackage(const std::string& path);

// A package checked and ready to flash. Copies share the unpacked folder, which goes with the
// last of them.
struct PreparedPackage {
    std::string path;
    PackageName name;
    FlashResult verdict;  // Done: every check before a phone passed
    // MD5校验通过, or 无法校验MD5：文件名中没有MD5 when the name carries none.
    std::string digestText;
    // The folder of this package's own files: the unpacked package (line) or the private copy
    // that is pushed (card). Both were made from the very bytes whose MD5 was checked.
    std::shared_ptr<UnpackedFolder> unpacked;
    // Line only:
    std::string product;                   // the phone the package is for (from its scripts)
    std::string root;                      // the folder inside `unpacked` with the scripts and images/
    std::map<FlashMode, FlashPlan> plans;  // by the scripts present
    // Card only: the private copy that goes to the phone, and the devices its updater-script
    // asserts (empty when it has no assert: the name's device field decides then).
    std::string pushFile;
    std::vector<std::string> cardDevices;
};

struct PrepareOptions {
    // Where the package is unpacked when its own folder takes no new folder; empty: the cache
    // folder ($XDG_CACHE_HOME/lanyue, by default ~/.cache/lanyue).
    std::string fallbackParent;
    DigestProgress digestProgress;  // called while the MD5 is read; returning false cancels
};

// Every check that needs no phone. The kind by name; then the file is read once: a line package
// is unpacked and a card package copied into a private folder while its MD5 is computed, and
// the MD5 is compared with the name's fragment (mismatch: DigestMismatch). Then for a line flash
// the plans of the scripts present (one refused script refuses the package; all scripts must
// name the same product; a mode's script may not do more than the mode says), for a card flash
// the zip and its update-binary. Blocking: run it on a worker.
[[nodiscard]] PreparedPackage PreparePackage(const std::string& path, const PrepareOptions& options = {});

// The cache folder of the program ($XDG_CACHE_HOME/lanyue), made when missing.
[[nodiscard]] std::string CacheFolder();

}  // namespace lanyue
