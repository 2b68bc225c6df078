/*
 * Converts between UTF-8 and GB18030 through one iconv loop, which both public functions call with
 * the encodings swapped.
 */
#include "core/text/gbk.h"

#include <iconv.h>
#include <cerrno>

namespace lanyue {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    // Without a converter the input comes back unconverted, not empty.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        // Worked out afresh each round, because a resize may move the buffer. src and srcLeft keep
        // iconv's progress, so a round resumes where the last one stopped.
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {  // EILSEQ or EINVAL: replace one bad byte and go on
            if (out.size() - used < 1) out.resize(out.size() * 2);
            out[used++] = '?';
            // Only one byte is skipped, so a valid character right behind the bad byte is still
            // converted.
            ++src;
            --srcLeft;
        }
    }
    out.resize(used);
    iconv_close(cd);
    return out;
}

}  // namespace

std::string Utf8ToGb18030(std::string_view utf8) {
    return Convert(utf8, "GB18030", "UTF-8");
}
std::string Gb18030ToUtf8(std::string_view gb) {
    return Convert(gb, "UTF-8", "GB18030");
}

}  // namespace lanyue
