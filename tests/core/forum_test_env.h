#pragma once

#include <cstdlib>
#include <string>

#include "core/config/endpoints.h"
#include "support/temp_dir.h"

namespace lanyue::test {

// Points XDG_DATA_HOME, and so the per-user cookie jar, at a fresh folder for the
// lifetime of the object.
class ScopedDataHome {
public:
    ScopedDataHome() {
        const char* old = std::getenv("XDG_DATA_HOME");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
    }
    ~ScopedDataHome() {
        if (had_)
            setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    [[nodiscard]] std::string JarPath() const { return dir_.File("lanyue/cookies.txt"); }
    [[nodiscard]] const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    std::string old_;
    bool had_ = false;
};

// The active endpoints for the lifetime of the object; the defaults come back after.
class ScopedEndpoints {
public:
    explicit ScopedEndpoints(Endpoints endpoints) { SetActiveEndpoints(std::move(endpoints)); }
    ~ScopedEndpoints() { SetActiveEndpoints({}); }
};

}  // namespace lanyue::test
