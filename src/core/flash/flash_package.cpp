#include "core/flash/flash_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/flash/card_package.h"
#include "core/text/strings.h"

namespace lanyue {
namespace {

namespace fs = std::filesystem;

const std::regex& LineName() {
    static const std::regex& p = *new std::regex(R"(([A-Za-z0-9]+(?:_[A-Za-z0-9]+)*?)_images_[^/]*\.tgz)");
    return p;
}

const std::regex& CardName() {
    static const std::regex& p = *new std::regex(R"(miui_([A-Za-z0-9]+)_[^/]*\.zip)");
    return p;
}

// The name the download window offers for a recovery package: the list page's name after "miui_".
const std::regex& ShortCardName() {
    static const std::regex& p = *new std::regex(R"(([A-Za-z0-9]+)_[A-Za-z0-9.]+_[^/]*\.zip)");
    return p;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A script's text, read no further than a little past what any maker's script holds (the
// reader refuses it then): a script of gigabytes is never read whole.
std::string ReadScript(const std::string& path) {
    constexpr size_t kReadAtMost = 128 * 1024;
    std::ifstream in(path, std::ios::binary);
    std::string text(kReadAtMost, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::string RealPath(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The folder that holds the scripts: the unpacked folder itself, or its only folder (the maker
// packs everything under <codename>_images_<version>_<android>/).
std::string ScriptFolder(const std::string& unpacked) {
    for (const auto& mode : FlashModes())
        if (IsRegularFile(unpacked + "/" + mode.script)) return unpacked;
    std::string only;
    std::error_code error;
    for (const auto& item : fs::directory_iterator(unpacked, error)) {
        if (!only.empty()) return unpacked;
        if (!item.is_directory() || item.is_symlink()) return unpacked;
        only = item.path().string();
    }
    return only.empty() ? unpacked : only;
}

// Reads the plans of the scripts present into `package`; a refusal text when one is refused.
std::string ReadPlans(PreparedPackage& package) {
    const std::string realRoot = RealPath(package.root);
    for (const auto& mode : FlashModes()) {
        const std::string script = package.root + "/" + mode.script;
        struct stat info {};
        if (::lstat(script.c_str(), &info) != 0) continue;
        if (!S_ISREG(info.st_mode))
            return std::string("刷机脚本不是普通文件，已拒绝此刷机包：") + mode.script;
        PlanReading reading = ReadFlashPlan(ReadScript(script));
        if (!reading.plan) return reading.refusal + "（" + mode.script + "）";
        if (!package.product.empty() && AsciiLower(package.product) != AsciiLower(reading.plan->product))
            return "刷机脚本注明的机型互不相同，已拒绝此刷机包";
        package.product = reading.plan->product;
        for (const auto& step : reading.plan->steps) {
            if (step.kind != FlashStep::Kind::Flash) continue;
            const std::string image = RealPath(package.root + "/" + step.image);
            if (image.empty() || !IsRegularFile(image)) return "刷机包缺少镜像文件：" + step.image;
            if (realRoot.empty() || image.compare(0, realRoot.size() + 1, realRoot + "/") != 0)
                return "刷机包中的镜像指向包外，已拒绝此刷机包：" + step.image;
        }
        if (std::string why = CheckModeKeepsItsWord(mode.mode, *reading.plan); !why.empty()) return why;
        package.plans[mode.mode] = std::move(*reading.plan);
    }
    if (package.plans.empty()) return "刷机包中没有刷机脚本（flash_all.sh 等），已拒绝此刷机包";
    return {};
}

// The name's device field and the updater-script's assert, when both speak, must agree; one of
// them must speak.
std::string CheckCardDevices(const std::string& nameDevice, const std::vector<std::string>& asserted) {
    if (nameDevice.empty() && asserted.empty())
        return "无法确定卡刷包适用的机型：文件名和其中的 updater-script 都没有注明，已拒绝此刷机包";
    if (nameDevice.empty() || asserted.empty() || !KnownCardDevice(nameDevice)) return {};
    for (const auto& device : asserted)
        if (CardDeviceMatches(nameDevice, device)) return {};
    return "卡刷包的文件名注明机型 " + nameDevice + "，而其中的 updater-script 只允许 " +
           JoinItems(asserted, "、") + "：两者不一致，已拒绝此刷机包";
}

std::string UnpackParent(const std::string& packagePath, const PrepareOptions& options) {
    std::string parent = fs::path(packagePath).parent_path().string();
    if (parent.empty()) parent = ".";
    if (::access(parent.c_str(), W_OK | X_OK) == 0) return parent;
    return options.fallbackParent.empty() ? CacheFolder() : options.fallbackParent;
}

}  // namespace

PackageName ReadPackageName(const std::string& pathOrName) {
    PackageName name;
    const std::string file = WithoutCopySuffix(fs::path(pathOrName).filename().string());
    std::smatch match;
    if (std::regex_match(file, match, LineName())) {
        name.kind = PackageKind::Line;
        name.device = match[1].str();
    } else if (std::regex_match(file, match, CardName())) {
        name.kind = PackageKind::Card;
        name.device = match[1].str();
    } else if (EndsWith(AsciiLower(file), ".zip")) {
        // What the zip holds decides whether it is a recovery package.
        name.kind = PackageKind::Card;
        if (std::regex_match(file, match, ShortCardName()) && KnownCardDevice(match[1].str()))
            name.device = match[1].str();
    }
    if (name.kind != PackageKind::Unknown) name.md5Fragment = PackageMd5Fragment(file);
    return name;
}

PackageKind RecognizePackage(const std::string& path) {
    const PackageName name = ReadPackageName(path);
    if (name.kind == PackageKind::Card) return IsCardZip(path) ? PackageKind::Card : PackageKind::Unknown;
    return name.kind;
}

std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
    std::string folder = base + "/lanyue";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    return folder;
}

PreparedPackage PreparePackage(const std::string& path, const PrepareOptions& options) {
    PreparedPackage package;
    package.path = path;
    package.name = ReadPackageName(path);
    if (package.name.kind == PackageKind::Unknown) {
        package.verdict =
            Refusal("无法识别的刷机包：线刷包应为 <机型>_images_<版本>_….tgz，卡刷包应为 .zip 文件");
        return package;
    }
    if (!IsRegularFile(path)) {
        package.verdict = Refusal("无法读取刷机包：" + path);
        return package;
    }
    const auto checkDigest = [&](const std::string& md5) {
        if (!package.name.md5Fragment) {
            package.digestText = kNoDigestInNameText;
            return true;
        }
        if (md5.compare(0, package.name.md5Fragment->size(), *package.name.md5Fragment) != 0) {
            package.verdict = {FlashOutcome::DigestMismatch, kDigestFailedText, {}};
            return false;
        }
        package.digestText = kDigestPassedText;
        return true;
    };
    const std::string parent = UnpackParent(path, options);

    if (package.name.kind == PackageKind::Card) {
        PrivateCopy copy = CopyWhileHashing(path, parent, options.digestProgress);
        if (copy.cancelled) {
            package.verdict = {FlashOutcome::Stopped, "已取消校验", {}};
            return package;
        }
        if (!copy.folder) {
            package.verdict = Refusal(copy.refusal);
            return package;
        }
        if (!checkDigest(copy.md5)) return package;
        CardZip zip = ReadCardZip(copy.file);
        if (!zip.refusal.empty()) {
            package.verdict = Refusal(zip.refusal);
            return package;
        }
        if (std::string why = CheckCardDevices(package.name.device, zip.assertedDevices); !why.empty()) {
            package.verdict = Refusal(why);
            return package;
        }
        package.cardDevices = std::move(zip.assertedDevices);
        package.unpacked = std::move(copy.folder);
        package.pushFile = copy.file;
        return package;
    }

    Unpacking unpacking = UnpackPackage(path, parent, options.digestProgress);
    if (unpacking.failure == UnpackFailure::Cancelled) {
        package.verdict = {FlashOutcome::Stopped, "已取消校验", {}};
        return package;
    }
    // A damaged download is told as one, whatever the unpacking made of it.
    if (!unpacking.md5.empty() && !checkDigest(unpacking.md5)) return package;
    if (!unpacking.folder) {
        package.digestText.clear();
        package.verdict = Refusal(unpacking.refusal);
        return package;
    }
    package.unpacked = std::move(unpacking.folder);
    package.root = ScriptFolder(package.unpacked->Path());
    if (std::string why = ReadPlans(package); !why.empty()) {
        package.plans.clear();
        package.unpacked.reset();  // nothing unpacked is used after a refusal
        package.root.clear();
        package.verdict = Refusal(why);
    }
    return package;
}

}  // namespace lanyue
