#include "core/download/share_size.h"

#include "core/net/web_access.h"
#include "core/text/cutters.h"
#include "core/text/gbk.h"

namespace lanyue {

std::string ShareListedSize(std::string_view page) {
    // The listing reads "<file name> <size> 分享者:<publisher>".
    return TextBetween(page, Gbk("小米助手1.0.4.5311.exe.zip "), Gbk(" 分享者:rvbenoc"));
}

std::string ReadShareListedSize(const std::string& shareAddress) {
    return ShareListedSize(FetchPageText(shareAddress));
}

}  // namespace lanyue
