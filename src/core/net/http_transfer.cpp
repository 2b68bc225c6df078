#include "core/net/http_transfer.h"

#include <optional>

#include "core/net/curl_setup.h"
#include "core/net/jar_loan.h"
#include "core/net/read_url.h"

namespace lanyue {
namespace {

// Keeps the header block of the latest answer only: every status line starts a new
// block, so interim answers and followed redirects drop out.
size_t AppendHeader(char* data, size_t size, size_t count, void* out) {
    auto* block = static_cast<std::string*>(out);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) block->clear();
    block->append(line);
    return size * count;
}

CurlList HeaderList(const HttpTransfer& t) {
    curl_slist* list = nullptr;
    for (const auto& line : t.headerLines) list = curl_slist_append(list, line.c_str());
    // The request goes out as one piece, without waiting for a 100 Continue.
    list = curl_slist_append(list, "Expect:");
    return CurlList(list);
}

}  // namespace

HttpAnswer PerformTransfer(const HttpTransfer& t) {
    HttpAnswer answer;
    // The list outlives the handle, which may still refer to it while it cleans up.
    CurlList headers = HeaderList(t);
    CurlEasy handle = MakeCurlEasy();
    if (!handle) return answer;
    CURL* easy = handle.get();

    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, t.secure ? "https" : "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.followRedirects ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, t.agent.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_PROXY, t.proxy.empty() ? "" : ("http://" + t.proxy).c_str());
    if (t.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, t.body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    std::optional<JarLoan> jar;
    if (t.useCookieJar) jar.emplace(easy);
    BoundedBody body;
    body.limit = kPageReadLimit;
    ReadBodyInto(easy, body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &answer.rawHeaders);
    ApplyRequestTimeouts(easy);

    const CURLcode result = curl_easy_perform(easy);  // a failed send or read keeps what arrived
    LogTransfer(t.post ? "POST" : "GET", t.url, result, easy, body.bytes.size());
    // An answer over the bound is no page: nothing of it is kept, as when none came.
    if (body.exceeded || result == CURLE_FILESIZE_EXCEEDED) {
        body.bytes.clear();
        answer.rawHeaders.clear();
    }
    answer.body = std::move(body.bytes);
    if (jar) jar->Settle();  // writes the jar before the caller reads it again
    handle.reset();
    return answer;
}

}  // namespace lanyue
