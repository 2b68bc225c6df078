#pragma once

#include <curl/curl.h>

#include <vector>

#include "core/net/cookie_jar.h"

namespace lanyue {

// Lends the jar's cookies to one libcurl handle for one transfer, then writes back only
// what that transfer changed (cookies set, replaced or expired by the answer). Requests
// running at the same time, in this process or another, so never undo each other's
// cookies, and libcurl itself never writes the file.
class JarLoan {
public:
    explicit JarLoan(CURL* easy);
    JarLoan(const JarLoan&) = delete;
    JarLoan& operator=(const JarLoan&) = delete;

    // Call once, after the transfer and before the handle is cleaned up.
    void Settle();

private:
    CURL* easy_;
    std::vector<CookieRecord> lent_;
};

}  // namespace lanyue
