/*
 * Checks that text goes to disk as UTF-16 little-endian without a byte order mark and comes back
 * as the same UTF-8. Write and Read wait for the FileTool tasks, while raw byte helpers look at or
 * prepare the file behind its back. Failure tests separate the plain calls, whose tasks fail, from
 * ProcessReadAsync, whose task succeeds and tells the outcome by its optional value and the log.
 * The last part feeds Utf16Decoder directly, in pieces of several sizes, to show that its result
 * doesn't depend on where the input is cut.
 */
#include "internal_sdk/file_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/testing/headless_engine.h"
#include "internal_sdk/task_fixture.h"

namespace RirozoveSDK {
namespace {

using testing::TaskFixture;

class FileToolTest : public TaskFixture {
 protected:
  FileTool& files = FileTool::Instance();

  // ASSERT_FALSE needs a function returning void, and it leaves only this helper: the calling test
  // goes on after a failed write.
  void Write(const std::string& path, const std::string& text) {
    auto task = Await(files.WriteTextAsync(path, text));
    ASSERT_FALSE(task.Failed());
  }
  // A failed read is recorded as a test failure before the empty text is returned, so a test that
  // expects "" cannot pass by accident.
  std::string Read(const std::string& path) {
    auto task = Await(files.ReadTextAsync(path));
    if (task.Failed()) {
      ADD_FAILURE() << "the read failed";
      return {};
    }
    return task.Get();
  }
};

TEST_F(FileToolTest, AbcIsSixBytesOfUtf16LittleEndianAndReadsBack) {
  const std::string path = Path("abc.txt");
  Write(path, "abc");
  // The length is given because the text contains zero bytes; without it the string would stop
  // after "a".
  EXPECT_EQ(ReadBytes(path), std::string("a\0b\0c\0", 6));
  EXPECT_EQ(Read(path), "abc");
}

// The first write makes 10000 bytes and the second 4, so any tail left from the first would show.
TEST_F(FileToolTest, AShortWriteOverALongFileLeavesOnlyTheShortText) {
  const std::string path = Path("note.txt");
  Write(path, std::string(5000, 'L'));
  Write(path, "hi");
  EXPECT_EQ(ReadBytes(path), std::string("h\0i\0", 4));
  EXPECT_EQ(Read(path), "hi");
}

TEST_F(FileToolTest, WritesLeaveNoTemporaryFileBehind) {
  Write(Path("one.txt"), "first");
  Write(Path("one.txt"), "second");
  // The count hides the fixture's FileTool member of the same name. It covers the whole scratch
  // folder, so nothing else may be put there in this test.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(FileToolTest, EmptyFileReadsAsEmptyText) {
  WriteBytes(Path("empty.txt"), "");
  EXPECT_EQ(Read(Path("empty.txt")), "");
}

TEST_F(FileToolTest, AByteOrderMarkIsAnOrdinaryCharacter) {
  // The literal is split because "a" is a hex digit and would be read as part of the \xFE escape.
  WriteBytes(Path("bom.txt"), std::string("\xFF\xFE"
                                          "a\0",
                                          4));
  EXPECT_EQ(Read(Path("bom.txt")),
            "\xEF\xBB\xBF"
            "a");
}

// Surrogate pairs whose halves land on both sides of the 4096-byte read boundary, and
// characters outside ASCII beside it.
class FileToolBoundaryTest : public FileToolTest, public ::testing::WithParamInterface<int> {};

TEST_P(FileToolBoundaryTest, TextAcrossTheReadBoundaryReadsBackUnchanged) {
  const std::string tail =
      "\xF0\x9F\x98\x80\xF0\x9F\x90\xB6\xE7\x8B\x97\xF0\x9D\x84\x9E"
      "end";
  // Each "a" takes two bytes, so 2048 of them fill 4096 bytes and the tail starts right at the
  // boundary. With 2045, the first emoji takes units 2045 and 2046, and the second has its halves
  // at bytes 4094 and 4096.
  const std::string text = std::string(static_cast<std::size_t>(GetParam()), 'a') + tail;
  const std::string path = Path("boundary.txt");
  Write(path, text);
  EXPECT_EQ(Read(path), text);
}

// 2047 units put the first emoji's halves at bytes 4094 and 4096; 2046 and 2045 put the
// second and third pair across it.
INSTANTIATE_TEST_SUITE_P(Prefixes, FileToolBoundaryTest, ::testing::Values(2045, 2046, 2047, 2048),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Prefix" + std::to_string(info.param);
                         });

TEST_F(FileToolTest, WritingIntoAMissingFolderFails) {
  auto task = Await(files.WriteTextAsync(Path("no/such/folder/x.txt"), "x"));
  EXPECT_TRUE(task.Failed());
}

// The old text must survive, so a write may not touch the target before the new text has proved
// valid.
TEST_F(FileToolTest, TextThatIsNotUtf8FailsAndLeavesTheFileAsItWas) {
  const std::string path = Path("kept.txt");
  Write(path, "kept");
  auto task = Await(files.WriteTextAsync(path, "bad \xFF\xFE byte"));
  EXPECT_TRUE(task.Failed());
  EXPECT_EQ(Read(path), "kept");
}

TEST_F(FileToolTest, ReadingAMissingFileFails) {
  auto task = Await(files.ReadTextAsync(Path("missing.txt")));
  EXPECT_TRUE(task.Failed());
}

// A missing file gives a present but empty text, unlike the unreadable path below, which gives no
// value; callers can tell the two apart without a failed task.
TEST_F(FileToolTest, ProcessReadOfAMissingFileIsEmptyTextWithTheNotFoundLine) {
  engine::testing::LogCapture log;
  const std::string path = Path("missing.txt");
  auto task = Await(files.ProcessReadAsync(path));
  ASSERT_FALSE(task.Failed());
  ASSERT_TRUE(task.Get().has_value());
  EXPECT_EQ(*task.Get(), "");
  EXPECT_TRUE(log.ContainsError("file not found: " + path));
}

TEST_F(FileToolTest, ProcessReadOfAnUnreadablePathIsNoTextWithAnErrorLine) {
  engine::testing::LogCapture log;
  // A folder at the path exists, so this takes the unreadable case and not the one for a missing
  // file.
  std::filesystem::create_directories(Path("a-folder"));
  auto task = Await(files.ProcessReadAsync(Path("a-folder")));
  ASSERT_FALSE(task.Failed());
  EXPECT_FALSE(task.Get().has_value());
  EXPECT_TRUE(log.ContainsError("cannot read"));
}

TEST_F(FileToolTest, AwaitingFromTheMainThreadResumesOnTheMainThread) {
  std::thread::id resumedOn;
  // Everything the coroutine needs comes in as parameters, which are kept in its frame across each
  // co_await; captures would live in the lambda object instead. A default thread id belongs to no
  // running thread, so the check fails if the last line isn't reached.
  auto work = [](FileTool& files, std::string path,
                 std::thread::id* resumedOn) -> engine::Tasks::Awaitable<void> {
    co_await files.WriteTextAsync(path, "x");
    co_await files.ReadTextAsync(path);
    *resumedOn = std::this_thread::get_id();
  };
  auto task = Await(work(files, Path("where.txt"), &resumedOn));
  ASSERT_FALSE(task.Failed());
  EXPECT_EQ(resumedOn, mainThread);
}

struct DecoderCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class Utf16DecoderTest : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(Utf16DecoderTest, DecodesWhateverThePieceSize) {
  const DecoderCase& c = GetParam();
  // Pieces of 1 cut every unit in half, and pieces of 3 cut a surrogate pair inside its second
  // unit, so the decoder must carry both a byte and a high surrogate from one Feed to the next.
  for (std::size_t piece = 1; piece <= 5; ++piece) {
    Utf16Decoder decoder;
    std::string out;
    for (std::size_t i = 0; i < c.bytes.size(); i += piece) {
      const std::string part = c.bytes.substr(i, piece);
      decoder.Feed(std::span(reinterpret_cast<const std::uint8_t*>(part.data()), part.size()), out);
    }
    // Only Finish can know that no more input follows, so it turns a waiting byte or high
    // surrogate into U+FFFD.
    decoder.Finish(out);
    EXPECT_EQ(out, c.text) << "pieces of " << piece;
  }
}

// The pair 3D D8 00 DE is the units D83D and DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A
// broken unit becomes one U+FFFD, and the letter after a lone high surrogate is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16DecoderTest,
    ::testing::Values(
        DecoderCase{"Ascii", std::string("o\0k\0", 4), "ok"},
        DecoderCase{"Cjk", std::string("\xD7\x72", 2), "\xE7\x8B\x97"},
        DecoderCase{"SurrogatePair", std::string("\x3D\xD8\x00\xDE", 4), "\xF0\x9F\x98\x80"},
        DecoderCase{"LoneHighSurrogateThenLetter",
                    std::string("\x3D\xD8"
                                "a\0",
                                4),
                    "\xEF\xBF\xBD"
                    "a"},
        DecoderCase{"LoneLowSurrogate", std::string("\x00\xDE", 2), "\xEF\xBF\xBD"},
        DecoderCase{"HighSurrogateAtTheEnd", std::string("a\0\x3D\xD8", 4), "a\xEF\xBF\xBD"},
        DecoderCase{"StrayLastByte", std::string("a\0b", 3), "a\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<DecoderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace RirozoveSDK
