/*
 * Calls the command line entry point inside the test process, with string streams as its output
 * and error channels, and checks the status and both texts. Files live in a temporary folder owned
 * by the fixture, and the network commands talk to a loopback server started by the test. Expected
 * failures go through one helper, so the subcommands are held to the same error format.
 */
#include "app/sdk_cli/sdk_cli.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/storage/build_settings.h"
#include "engine/testing/loopback_server.h"
#include "engine/testing/temp_data_folder.h"

namespace app {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct CliRun {
  int status;
  std::string out;
  std::string err;
};

class SdkCliTest : public ::testing::Test {
 protected:
  // The build settings are process-wide, so whatever a run loaded is dropped before the next test.
  ~SdkCliTest() override { engine::BuildSettings::Current().Clear(); }

  static CliRun Cli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunSdkCli(args, out, err);
    return {status, out.str(), err.str()};
  }
  std::string Path(const std::string& name) const { return (folder / name).string(); }

  engine::testing::TempDataFolder folderOwner{"sdk-cli"};
  std::filesystem::path folder = folderOwner.path();
};

// A failure is exactly one line on standard error, and a non-zero status.
void ExpectOneLineError(const CliRun& run, const std::string& text) {
  EXPECT_NE(run.status, 0);
  EXPECT_THAT(run.err, StartsWith("doodle-sdk: error: "));
  EXPECT_THAT(run.err, HasSubstr(text));
  // One newline means the line is ended and nothing, such as a usage text, follows it.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST_F(SdkCliTest, StoreUrlPrintsTheConfiguredStorePage) {
  const CliRun run = Cli({"store-url", "com.example.game"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "https://play.google.com/store/apps/details?id=com.example.game\n");
  // Pasted into the store address as it stands, "&x=1" would become a second query parameter, so
  // the id has to be refused.
  ExpectOneLineError(Cli({"store-url", "com.example&x=1"}), "not a package id");
}

TEST_F(SdkCliTest, Utf16WriteAndReadRoundTrip) {
  const std::string path = Path("t.txt");
  ASSERT_EQ(Cli({"utf16-write", path, "h\xC3\xA9llo \xF0\x9F\x90\xB6"}).status, 0);
  // Six characters take one UTF-16 unit each and the dog emoji takes a surrogate pair: 8 units, 16
  // bytes. A byte order mark would make it 18.
  EXPECT_EQ(std::filesystem::file_size(path), 16u);
  const CliRun run = Cli({"utf16-read", path});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "h\xC3\xA9llo \xF0\x9F\x90\xB6\n");
  ExpectOneLineError(Cli({"utf16-read", Path("missing.txt")}), "missing.txt");
}

TEST_F(SdkCliTest, TablesSaveAndLoadWithTheGivenTexts) {
  // The temporary stream is destroyed at the end of the statement, so the text is flushed and
  // closed before the command reads it.
  std::ofstream(Path("in.json")) << R"({"games": [{"id": "com.example.one"}]})";
  const CliRun save = Cli({"table-save", "--encrypt", "--key", "SOME_KEY", "--iv", "PromoTable",
                           Path("in.json"), Path("t.bytes")});
  ASSERT_EQ(save.status, 0) << save.err;
  const CliRun load =
      Cli({"table-load", "--key", "SOME_KEY", "--iv", "PromoTable", Path("t.bytes")});
  EXPECT_EQ(load.status, 0) << load.err;
  EXPECT_THAT(load.out, HasSubstr("\"com.example.one\""));
  // A wrong key shows up as padding that does not check out after decryption, and it must end as
  // an ordinary error.
  ExpectOneLineError(
      Cli({"table-load", "--key", "OTHER_KEY", "--iv", "PromoTable", Path("t.bytes")}),
      "bad padding");
}

TEST_F(SdkCliTest, DownloadAndFetchAgainstALoopbackServer) {
  engine::testing::LoopbackServer server;
  server.Serve("/doc.json", "{\"ok\": true}");
  server.ServeStatus("/gone", 404, "<html>gone</html>");
  const CliRun fetch = Cli({"fetch", server.Url("/doc.json")});
  EXPECT_EQ(fetch.status, 0) << fetch.err;
  // The body is printed exactly as received, without the newline that utf16-read adds.
  EXPECT_EQ(fetch.out, "{\"ok\": true}");
  const CliRun download = Cli({"download", server.Url("/doc.json"), Path("doc.json")});
  EXPECT_EQ(download.status, 0) << download.err;
  // {"ok": true} is 12 characters long.
  EXPECT_THAT(download.out, HasSubstr("12 bytes"));
  ExpectOneLineError(Cli({"fetch", server.Url("/gone")}), "HTTP status 404");
  ExpectOneLineError(Cli({"download", server.Url("/gone"), Path("gone")}), "HTTP status 404");
}

TEST_F(SdkCliTest, UsageErrorsAreOneLineToo) {
  ExpectOneLineError(Cli({}), "subcommand");
  // The missing PATH argument has to be what is reported, not a failed connection to the address.
  ExpectOneLineError(Cli({"download", "http://127.0.0.1:1/x"}), "PATH");
  // The error must name the settings file, although the subcommand after it is complete.
  ExpectOneLineError(Cli({"--settings", Path("none.json"), "store-url", "a.b"}), "none.json");
}

}  // namespace
}  // namespace app
