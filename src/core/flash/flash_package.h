#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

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
};

// Line:  <codename>_images_<version>_<android>[_<region>][_<10 hex>].tgz
// Card:  miui_<DEVICE>_<version>[_<10 hex>]_<android>.zip
[[nodiscard]] PackageName ReadPackageName(const std::string& pathOrName);

// A package checked and ready to flash. Copies share the unpacked folder, which goes with the
// last of them.
struct PreparedPackage {
    std::string path;
    PackageName name;
    FlashResult verdict;     // Done: every check before a phone passed
    std::string digestText;  // MD5校验通过, or empty when the name carries no MD5
    // Line only:
    std::string product;  // the phone the package is for (from its scripts)
    std::shared_ptr<UnpackedFolder> unpacked;
    std::string root;                      // the folder inside it that holds the scripts and images/
    std::map<FlashMode, FlashPlan> plans;  // by the scripts present
    std::optional<FlashMode> defaultMode;  // the mode that keeps the most
};

struct PrepareOptions {
    // Where the package is unpacked when its own folder takes no new folder; empty: the cache
    // folder ($XDG_CACHE_HOME/lanyue, by default ~/.cache/lanyue).
    std::string fallbackParent;
    DigestProgress digestProgress;  // called while the MD5 is read; returning false cancels
};

// Every check that needs no phone, in order: the kind by name, the MD5 fragment (mismatch:
// DigestMismatch), then for a line flash the unpacking and the plans of the scripts present
// (one refused script refuses the package; all scripts must name the same product), for a card
// flash the zip and its update-binary. Blocking: run it on a worker.
[[nodiscard]] PreparedPackage PreparePackage(const std::string& path, const PrepareOptions& options = {});

// The cache folder of the program ($XDG_CACHE_HOME/lanyue), made when missing.
[[nodiscard]] std::string CacheFolder();

}  // namespace lanyue
