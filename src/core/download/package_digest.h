#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/download/stream_digest.h"

namespace lanyue {

// The first ten hex digits of a package's MD5 as the maker writes them into its file names:
//   recovery packages  miui_<DEVICE>_<version>_<10 hex>_<android>.zip, or the same without "miui_"
//                      (the name the download window offers)
//   fastboot packages  <codename>_images_<version>[_<build date>...]_<android>[_<region>...]_<10 hex>.tgz
//                      (or .exe); later releases carry a build-date token after the version
// Takes an address (its last path component counts, query and fragment cut, %-escapes undone) or
// a file name; a browser's copy suffix ("name (1).tgz") is looked past. Only the field of those
// patterns counts; hex in either case, given back in lower case.
[[nodiscard]] std::optional<std::string> PackageMd5Fragment(std::string_view urlOrFileName);

// The file name without the suffix a browser adds to a second copy: "a (1).tgz" and "a(2).zip"
// are "a.tgz" and "a.zip"; any other name is given back as it is.
[[nodiscard]] std::string WithoutCopySuffix(const std::string& fileName);

// What the user is told when a package's name carries no MD5 to check it against.
inline constexpr const char* kNoDigestInNameText = "无法校验MD5：文件名中没有MD5";

enum class DigestVerdict { Passed, Failed, Unreadable, Cancelled };

struct DigestCheck {
    DigestVerdict verdict = DigestVerdict::Unreadable;
    std::string md5;  // the whole file's MD5 (lower-case hex) when it was read to the end
};

// Reads the whole file (blocking; run it on a worker for a package) and compares the start of its
// MD5 with `fragment` (lower-case hex, as PackageMd5Fragment gives it). `progress` is called after
// each read of up to 1 MiB.
[[nodiscard]] DigestCheck VerifyPackageDigest(const std::string& path, const std::string& fragment,
                                              const DigestProgress& progress = {});

// What the user is told of a finished check (UTF-8); empty for a check that did not finish.
inline constexpr const char* kDigestPassedText = "MD5校验通过";
inline constexpr const char* kDigestFailedText = "MD5校验失败，文件可能已损坏，请勿用于刷机";
[[nodiscard]] std::string DigestVerdictText(DigestVerdict verdict);

}  // namespace lanyue
