#pragma once

#include <gtest/gtest.h>
#include <QWidget>
#include <cstdlib>
#include <filesystem>

#include "core/forum_test_env.h"
#include "forum_world.h"
#include "gui/forum/web_module.h"
#include "gui/forum/web_module_loader.h"
#include "scripted_host.h"
#include "wait_for.h"

namespace lanyue::test {

// The window tests with an embedded browser: the module built beside the tests, a forum
// world, a scripted host. The browser profile lives for the whole process, so its data folder
// (and the cookie jar in it) does too; each test starts from an empty jar.
class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        static TempDir dataHome;
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
        std::filesystem::remove(dataHome.File("lanyue/cookies.txt"));
        QString error;
        module = LoadWebModule(&error);
        ASSERT_NE(module, nullptr) << error.toStdString();
    }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }

    template <class T = QWidget>
    static T* Find(QWidget* window, const char* name) {
        T* found = window->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ForumWorld world;
    ScopedEndpoints endpoints{world.Addresses()};
    ScriptedHost host;
    WebModule* module = nullptr;
};

}  // namespace lanyue::test
