#include "core/flash/flash_package.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    static const std::regex p(R"(([A-Za-z0-9]+(?:_[A-Za-z0-9]+)*?)_images_[^/]*\.tgz)");
    return p;
}

const std::regex& CardName() {
    static const std::regex p(R"(miui_([A-Za-z0-9]+)_[^/]*\.zip)");
    return p;
}

// The name the download window offers for a recovery package: the list page's name after "miui_".
const std::regex& ShortCardName() {
    static const std::regex p(R"(([A-Za-z0-9]+)_[A-Za-z0-9.]+_[^/]*\.zip)");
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

// The folder below `top` (itself included, at most four levels down, never through a link)
// that holds one of the flash scripts; empty when there is none.
std::string FindScriptFolder(const std::string& top, int depth = 0) {
    for (const auto& mode : FlashModes())
        if (IsRegularFile(top + "/" + mode.script)) return top;
    if (depth >= 4) return {};
    std::error_code error;
    std::vector<std::string> folders;
    for (const auto& item : fs::directory_iterator(top, error))
        if (item.is_directory() && !item.is_symlink()) folders.push_back(item.path().string());
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders)
        if (std::string found = FindScriptFolder(folder, depth + 1); !found.empty()) return found;
    return {};
}

// A .tgz below `top` (at most four levels down, never through a link); empty when there is none.
std::string FindInnerTgz(const std::string& top) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(top, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it.depth() > 4) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && !it->is_symlink() &&
            EndsWith(AsciiLower(it->path().filename().string()), ".tgz"))
            return it->path().string();
    }
    return {};
}

std::string UnpackParent(const std::string& packagePath, const PrepareOptions& options) {
    std::string parent = fs::path(packagePath).parent_path().string();
    if (parent.empty()) parent = ".";
    if (::access(parent.c_str(), W_OK | X_OK) == 0) return parent;
    return options.fallbackParent.empty() ? CacheFolder() : options.fallbackParent;
}

// Reads the plans of the unpacked package; a refusal leaves nothing unpacked.
PreparedPackage& ReadPlansOf(PreparedPackage& package) {
    if (std::string why = ReadPlans(package); !why.empty()) {
        package.plans.clear();
        package.unpacked.reset();  // nothing unpacked is used after a refusal
        package.root.clear();
        package.verdict = Refusal(why);
    }
    return package;
}

// Compares the MD5 of the bytes read with the name's fragment and words the outcome; false (with
// the verdict set) on a mismatch.
bool CheckDigest(PreparedPackage& package, const std::string& md5) {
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
}

// The package copied into a private folder while hashed, its MD5 checked; nothing (with the
// verdict set) when it was cancelled, could not be copied or does not match its name.
std::optional<PrivateCopy> CopyChecked(PreparedPackage& package, const std::string& parent,
                                       const PrepareOptions& options) {
    PrivateCopy copy = CopyWhileHashing(package.path, parent, options.digestProgress);
    if (copy.cancelled) {
        package.verdict = {FlashOutcome::Stopped, "已取消校验", {}};
        return std::nullopt;
    }
    if (!copy.folder) {
        package.verdict = Refusal(copy.refusal);
        return std::nullopt;
    }
    if (!CheckDigest(package, copy.md5)) return std::nullopt;
    return copy;
}

// A line package that arrives as a Windows program: copied privately while hashed, its archive
// unpacked with every check, then the fastboot package it carries found (a folder with the
// scripts and images/, or a .tgz, unpacked in turn). False, with the verdict set, when it cannot
// be flashed.
bool PrepareWindowsPackage(PreparedPackage& package, const std::string& parent,
                           const PrepareOptions& options) {
    std::optional<PrivateCopy> copy = CopyChecked(package, parent, options);
    if (!copy) return false;
    Unpacking outer = UnpackWindowsPackage(copy->file, parent);
    copy.reset();  // the program itself is not needed any more
    if (!outer.folder) {
        package.verdict =
            Refusal(outer.failure == UnpackFailure::Unreadable ? kWindowsProgramText : outer.refusal);
        return false;
    }
    if (std::string root = FindScriptFolder(outer.folder->Path()); !root.empty()) {
        package.unpacked = std::move(outer.folder);
        package.root = root;
        return true;
    }
    const std::string tgz = FindInnerTgz(outer.folder->Path());
    if (tgz.empty()) {
        package.verdict = Refusal(kWindowsProgramText);
        return false;
    }
    Unpacking inner = UnpackPackage(tgz, parent);
    if (!inner.folder) {
        package.verdict = Refusal(inner.refusal);
        return false;
    }
    package.unpacked = std::move(inner.folder);
    package.root = ScriptFolder(package.unpacked->Path());
    return true;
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
    } else if (EndsWith(AsciiLower(file), ".exe")) {
        name.kind = PackageKind::Line;
        name.windowsProgram = true;
        const auto images = file.find("_images_");
        if (images != std::string::npos) name.device = file.substr(0, images);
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
    if (name.windowsProgram) return CarriesFastbootPackage(path) ? PackageKind::Line : PackageKind::Unknown;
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
    const std::string parent = UnpackParent(path, options);

    if (package.name.kind == PackageKind::Card) {
        std::optional<PrivateCopy> copy = CopyChecked(package, parent, options);
        if (!copy) return package;
        CardZip zip = ReadCardZip(copy->file);
        if (!zip.refusal.empty()) {
            package.verdict = Refusal(zip.refusal);
            return package;
        }
        if (std::string why = CheckCardDevices(package.name.device, zip.assertedDevices); !why.empty()) {
            package.verdict = Refusal(why);
            return package;
        }
        package.cardDevices = std::move(zip.assertedDevices);
        package.unpacked = std::move(copy->folder);
        package.pushFile = copy->file;
        return package;
    }

    if (package.name.windowsProgram) {
        if (!PrepareWindowsPackage(package, parent, options)) return package;
        return ReadPlansOf(package);
    }

    Unpacking unpacking = UnpackPackage(path, parent, options.digestProgress);
    if (unpacking.failure == UnpackFailure::Cancelled) {
        package.verdict = {FlashOutcome::Stopped, "已取消校验", {}};
        return package;
    }
    // A damaged download is told as one, whatever the unpacking made of it.
    if (!unpacking.md5.empty() && !CheckDigest(package, unpacking.md5)) return package;
    if (!unpacking.folder) {
        package.digestText.clear();
        package.verdict = Refusal(unpacking.refusal);
        return package;
    }
    package.unpacked = std::move(unpacking.folder);
    package.root = ScriptFolder(package.unpacked->Path());
    return ReadPlansOf(package);
}

}  // namespace lanyue
