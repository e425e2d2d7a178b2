// The exit-statistics upload over the real HTTP client and a server on
// 127.0.0.1 that the test starts: the POST it sends, and what becomes of
// "metrics.txt" after each kind of answer.
#include "services/HostHttp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "common/LocalHttpServer.h"
#include "core/FileTestSupport.h"
#include "core/Folders.h"
#include "core/Settings.h"
#include "host/ExitStats.h"
#include "host/HostServices.h"
#include "services/SimpleHttp.h"

using testhttp::LocalHttpServer;
using testhttp::Request;
using testhttp::Response;

namespace
{

// Each test gets its own temporary tree whose "user" folder becomes the user data folder, so
// "metrics.txt" lands there; TearDown clears the HTTP factory, the clock hooks and the folder so
// that nothing carries into the next test.
class ExitUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(tree_ / "user");
        SetUserDataFolder((tree_ / "user").c_str());
        auto& services = GetFrameworkServices();
        // SaveExitStats makes its client through this hook, so the real HTTP client is the one
        // under test.
        services.makeHttp = &MakeHostHttp;
        // Cleared here as well as in TearDown, so every test starts without the fake clock that
        // SilentServerIsLeftAfterTheLimit installs.
        services.tickSource = nullptr;
        services.sleep = nullptr;
        // These three settings become the game, game_version and guid fields of the POST body.
        SetSetting("qvgamehandle", "orv");
        SetSetting("version", "1.2.3.4");
        SetSetting("computerid", "ABCDEFGHIJKLMNOP");
    }
    void TearDown() override
    {
        auto& services = GetFrameworkServices();
        services.makeHttp = nullptr;
        services.tickSource = nullptr;
        services.sleep = nullptr;
        SetUserDataFolder("");
    }
    std::string MetricsPath() const { return (tree_ / "user" / "metrics.txt").string(); }
    void WriteMetrics(const std::string& text) { filetest::WriteAll(MetricsPath(), text); }
    bool MetricsExist() const { return std::filesystem::exists(MetricsPath()); }
    std::string Metrics() const { return filetest::ReadAll(MetricsPath()); }

    filetest::TempTree tree_;
};

// The default Response counts as accepted: after it the first test expects the file to be gone.
Response Accept(const Request&)
{
    return Response{};
}

}  // namespace

TEST_F(ExitUploadTest, PostsTheFieldsAndDeletesTheFile)
{
    LocalHttpServer server(&Accept, 4, std::chrono::seconds(20));
    // Pointing "site" at the local server's host and port sends the upload there.
    SetSetting("site", server.HostPort().c_str());
    WriteMetrics("level=3 score=100\n");
    SaveExitStats();
    std::vector<Request> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ("POST", seen[0].method);
    EXPECT_EQ("/servlet/exitStats", seen[0].target);
    EXPECT_EQ("application/x-www-form-urlencoded", seen[0].headers["content-type"]);
    // The file's text is form-encoded into game_data: '=' becomes %3D, the space %20 and the
    // newline %0A.
    EXPECT_EQ(
        "game=orv&game_version=1.2.3.4&game_variant=windows&guid=ABCDEFGHIJKLMNOP"
        "&game_data=level%3D3%20score%3D100%0A",
        seen[0].body);
    EXPECT_FALSE(MetricsExist());
}

TEST_F(ExitUploadTest, RefusingServerKeepsTheFile)
{
    LocalHttpServer server(
        [](const Request&) {
            return Response{.status = 500, .body = "no", .headers = {}};
        },
        4, std::chrono::seconds(20));
    SetSetting("site", server.HostPort().c_str());
    WriteMetrics("data\n");
    SaveExitStats();
    EXPECT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ("data\n", Metrics());
}

// Two lines of 40001 bytes each make 80002 bytes, more than 65536, so only the first line fits in
// one upload and the second stays in the file.
TEST_F(ExitUploadTest, OverSixtyFourKiBTheUnsentLinesStay)
{
    LocalHttpServer server(&Accept, 4, std::chrono::seconds(20));
    SetSetting("site", server.HostPort().c_str());
    std::string first(40000, 'a');
    first += '\n';
    std::string second(40000, 'b');
    second += '\n';
    WriteMetrics(first + second);
    SaveExitStats();
    std::vector<Request> seen = server.Requests();
    ASSERT_EQ(1u, seen.size());
    EXPECT_NE(std::string::npos,
              seen[0].body.find("&game_data=" + std::string(40000, 'a') + "%0A"));
    // None of the other fields holds a lowercase 'b', so any 'b' here would have come from the
    // second line.
    EXPECT_EQ(std::string::npos, seen[0].body.find('b'));
    EXPECT_EQ(second, Metrics());

    // The next run sends the rest and the file goes.
    SaveExitStats();
    ASSERT_EQ(2u, server.Requests().size());
    EXPECT_FALSE(MetricsExist());
}

TEST_F(ExitUploadTest, SilentServerIsLeftAfterTheLimit)
{
    // Time runs 1 s per poll, so the limit passes at once.
    static uint32_t now;
    // now is static so that the capture-less lambdas below can reach it; each sleep adds 1000 ms,
    // so the limit passes after a few polls with no real waiting.
    now = 0;
    auto& services = GetFrameworkServices();
    services.tickSource = [] { return now; };
    services.sleep = [](uint32_t) { now += 1000; };
    {
        LocalHttpServer server(
            [](const Request&) {
                return Response{200, "", "", Response::Mode::kSilent};
            },
            4, std::chrono::seconds(20));
        SetSetting("site", server.HostPort().c_str());
        WriteMetrics("data\n");
        SaveExitStats();
        // The clock passed the limit and the upload was given up, so the file is kept whole.
        EXPECT_GE(now, kExitStatsTimeoutMs);
        EXPECT_EQ("data\n", Metrics());
    }
    // The abandoned worker ends once the server closes its connection.
    for (int i = 0; i < 2000 && TSimpleHttp::GetRunningWorkers() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop waits up to 2000 × 5 ms = 10 s for the abandoned worker to end.
    EXPECT_EQ(0, TSimpleHttp::GetRunningWorkers());
}
