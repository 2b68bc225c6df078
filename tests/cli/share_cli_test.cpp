/*
 * Runs the built command line program through the shell against a local HTTP server and checks the
 * address its share command prints. The server plays both the share page and the download service;
 * an endpoints file points the program at it, and the output comes back through files in a
 * temporary folder.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "support/test_server.h"

namespace lanyue {
namespace {

struct RunResult {
    // Stays -1 when the program or its shell did not exit normally, so it matches no expected
    // code.
    int exitCode = -1;
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs lanyue-cli with the given arguments (quoted by the caller) and the endpoints file.
RunResult RunCli(const test::TempDir& dir, const std::string& endpointsFile, const std::string& args) {
    const std::string outFile = dir.File("out.txt"), errFile = dir.File("err.txt");
    // The arguments go in unquoted so that one string can carry several; the shell splits them.
    const std::string command = "LANYUE_ENDPOINTS='" + endpointsFile + "' '" LANYUE_CLI_PATH "' " + args +
                                " >'" + outFile + "' 2>'" + errFile + "'";
    RunResult r;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadAll(outFile);
    r.err = ReadAll(errFile);
    return r;
}

TEST(ShareCli, PrintsTheResolvedAddress) {
    test::TestServer server;
    server.http.Get("/share/link", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<script>yunData.fsId=\"11\";yunData.share_uk=\"22\";yunData.share_id=\"33\";"
            R"(var d = "{\"dlink\":\"http:\\/\\/127.0.0.1\\/页面\\/b.zip\"}";</script>)",
            "text/html; charset=utf-8");
    });
    server.http.Get("/share/download", [](const httplib::Request& req, httplib::Response& res) {
        // Compares the raw target, so parameter order and the encoded brackets %5B and %5D must
        // match exactly.
        if (req.target == "/share/download?bdstoken=null&uk=22&shareid=33&fid_list=%5B11%5D")
            res.set_content(R"({"errno":0,"dlink":"http:\/\/127.0.0.1\/file\/a.zip"})", "application/json");
        else
            res.set_content(R"({"errno":2})", "application/json");
    });
    server.Start();
    test::TempDir dir;
    const std::string endpoints = dir.File("endpoints.conf");
    std::ofstream(endpoints) << "share_service=" << server.Base() << "\n";
    // Without the single quotes the shell would cut the command at the & of the link.
    const std::string page = "'" + server.Url("/share/link?shareid=33&uk=22") + "'";

    const RunResult resolved = RunCli(dir, endpoints, "share " + page);
    EXPECT_EQ(resolved.exitCode, 0) << resolved.err;
    EXPECT_EQ(resolved.out, "http://127.0.0.1/file/a.zip\n");

    const RunResult pageLink = RunCli(dir, endpoints, "share --page-link " + page);
    EXPECT_EQ(pageLink.exitCode, 0) << pageLink.err;
    EXPECT_EQ(pageLink.out, "http://127.0.0.1/页面/b.zip\n");  // back to UTF-8 on the terminal

    const RunResult nothing = RunCli(dir, endpoints, "share '" + server.Url("/missing") + "'");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(std::count(nothing.err.begin(), nothing.err.end(), '\n'), 1) << nothing.err;
}

}  // namespace
}  // namespace lanyue
