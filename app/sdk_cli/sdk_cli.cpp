/*
 * Runs one network or file utility from a shell, on a small engine without a game scene. RunSdkCli
 * parses the arguments into one Options, builds a Host, loads the build settings and calls the
 * function paired with the chosen subcommand. Asynchronous work goes through Host, which runs
 * engine frames until the work is done. Failures travel as exceptions, or as the last error line
 * Host heard in the log, and end as one line on the error stream. The order matters: commands may
 * read the current build settings, and the report of a failed load needs the Host's listener.
 */
#include "app/sdk_cli/sdk_cli.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "crosspromo/json_codec.h"
#include "engine/core/bounded_json.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/storage/build_settings.h"
#include "engine/tasks/task_system.h"
#include "engine/tasks/tasks.h"
#include "internal_sdk/file_tool.h"
#include "internal_sdk/http_helper.h"

namespace app {

namespace {

constexpr const char* kProgram = "doodle-sdk";
// Rest between frames while waiting, so that the loop does not keep a processor core busy.
constexpr auto kPollInterval = std::chrono::milliseconds(1);

/// A command's failure, reported as one line.
class CommandError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One set of fields serves all subcommands, several of which bind the same field, such as url or
// path. That works because exactly one subcommand is accepted per run; fields it does not bind
// keep these defaults.
struct Options {
  std::string settingsFile;
  bool verbose = false;
  std::string url;
  std::string path;
  std::string hash;
  std::string text;
  std::string package;
  std::string input;
  std::string output;
  bool overwrite = false;
  bool encrypt = false;
  bool plain = false;
  std::string key;
  std::string iv;
};

// The engine the utilities' tasks run on, its log turned into the last error seen.
class Host {
 public:
  // The listener keeps a reference to err, which must therefore outlive the Host, and a pointer to
  // this, which is why copying is ruled out below. Only lines of level Error are remembered;
  // verbose decides merely whether lines are also printed.
  explicit Host(bool verbose, std::ostream& err)
      : listener_(engine::Logger::AddListener(
            [this, verbose, &err](engine::LogLevel level, std::string_view line) {
              if (verbose) {
                err << line << '\n';
              }
              if (level == engine::LogLevel::Error) {
                lastError_ = std::string(line);
                ++errorCount_;
              }
            })) {
    engine::Assets(engine_).SetRoot(DG_ASSET_DIR);
    engine_.AddSystem<engine::TaskSystem>();
  }
  // Takes the listener out before the members are destroyed; a later log line would otherwise
  // write into a dead object.
  ~Host() { engine::Logger::RemoveListener(listener_); }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  engine::Engine& engine() { return engine_; }
  const std::string& lastError() const { return lastError_; }
  int errorCount() const { return errorCount_; }

  /// Runs frames until the task ends and returns its value (rethrowing its error).
  template <typename T>
  T Run(engine::Tasks::Awaitable<T> work) {
    // The task moves on only while frames run, so the call blocks here and turns the engine
    // itself. Get hands over the value or throws the task's error, which RunSdkCli reports; a void
    // task has no value but still needs Get for its error.
    engine::Task<T> task = engine::Tasks::Spawn(engine::Tasks::Main(), std::move(work));
    RunUntil([&task] { return task.IsReady(); });
    if constexpr (std::is_void_v<T>) {
      task.Get();
    } else {
      return std::move(task.Get());
    }
  }

  template <typename Pred>
  void RunUntil(Pred done) {
    // The condition is tested before the first frame, so finished work costs none. There is no
    // time limit: done must also turn true on failure, as Image arranges.
    while (!done()) {
      engine_.RunFrame();
      std::this_thread::sleep_for(kPollInterval);
    }
  }

 private:
  engine::Engine engine_;
  int listener_;
  std::string lastError_;
  int errorCount_ = 0;
};

// Opened as binary because table files are read through here too and their bytes must arrive
// unchanged. An empty file gives an empty string, not an error.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw CommandError("cannot open " + path);
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An empty option counts as not given and falls back to the setting, so the build settings have to
// be loaded before this is called.
std::string SettingOr(const std::string& given, const char* key) {
  return given.empty() ? engine::BuildSettings::Current().Get(key) : given;
}

using Command = std::function<void(Host&, const Options&, std::ostream&)>;

void Download(Host& host, const Options& o, std::ostream& out) {
  host.Run(RirozoveSDK::HttpHelper::Instance().ResumeDownload(o.url, o.path, o.overwrite, {}));
  // file_size throws if there is no file at the path, so a download that left nothing behind is
  // reported as a failure.
  out << o.path << ": " << std::filesystem::file_size(o.path) << " bytes\n";
}

void Fetch(Host& host, const Options& o, std::ostream& out) {
  std::vector<std::uint8_t> body;
  // body is filled while Run blocks, so the local vector stays alive for the whole download. A
  // false result carries no reason; the text comes from the log.
  if (!host.Run(RirozoveSDK::HttpHelper::Instance().ResumeDownload(o.url, body, {}))) {
    throw CommandError(host.lastError());
  }
  // Writes the bytes as they came, with no line end added, so the output can be piped into a file.
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

void CheckFile(Host& host, const Options& o, std::ostream& out) {
  // A mismatch is thrown like any other failure, so a script can tell it from a match by the exit
  // code, 1 against 0.
  if (!host.Run(RirozoveSDK::HttpHelper::Instance().CheckFile(o.hash, o.path))) {
    throw CommandError("the hash recorded in " + o.path + ".mate does not match");
  }
  out << "match\n";
}

void Image(Host& host, const Options& o, std::ostream& out) {
  std::shared_ptr<engine::Sprite> sprite;
  // Errors are compared by count, not by text, so a line equal to an earlier one still ends the
  // wait.
  const int errorsBefore = host.errorCount();
  RirozoveSDK::HttpHelper::Instance().LoadImage(
      o.url, {0, 0}, [&sprite](std::shared_ptr<engine::Sprite> made) { sprite = std::move(made); });
  // LoadImage reports only through the log: a new error line ends the wait.
  host.RunUntil([&] { return sprite != nullptr || host.errorCount() != errorsBefore; });
  if (!sprite) {
    throw CommandError(host.lastError());
  }
  out << sprite->texture()->width() << "x" << sprite->texture()->height() << "\n";
}

void StoreUrl(Host& host, const Options& o, std::ostream& out) {
  // Answers at once, without a task; the Host serves only to supply the logged reason when no
  // address comes back.
  const std::optional<std::string> url =
      RirozoveSDK::HttpHelper::Instance().StorePageUrl(o.package);
  if (!url) {
    throw CommandError(host.lastError());
  }
  out << *url << "\n";
}

void Utf16Write(Host& host, const Options& o, std::ostream&) {
  host.Run(RirozoveSDK::FileTool::Instance().WriteTextAsync(o.path, o.text));
}

void Utf16Read(Host& host, const Options& o, std::ostream& out) {
  out << host.Run(RirozoveSDK::FileTool::Instance().ReadTextAsync(o.path)) << "\n";
}

void TableSave(Host&, const Options& o, std::ostream& out) {
  std::string error;
  const std::optional<nlohmann::json> table = engine::ParseJson(ReadFileText(o.input), error);
  // Checked before anything is saved, so invalid JSON leaves an existing output file untouched.
  if (!table) {
    throw CommandError(o.input + " is not valid JSON: " + error);
  }
  // The vector falls back to the same setting TableLoad uses, but the key comes from
  // codec.encryptKey here and from codec.readKey there.
  LarkmoorSDK::JSONCodec::SaveTableObj(*table, o.output, SettingOr(o.iv, "codec.readIv"), o.encrypt,
                                       SettingOr(o.key, "codec.encryptKey"));
  out << o.output << ": " << std::filesystem::file_size(o.output) << " bytes"
      << (o.encrypt ? ", encrypted" : "") << "\n";
}

void TableLoad(Host&, const Options& o, std::ostream& out) {
  const std::string file = ReadFileText(o.input);
  std::vector<std::uint8_t> image(file.begin(), file.end());
  // Decryption replaces the bytes in image, so both kinds of table go through the same
  // ReadTableObj call below.
  if (!o.plain) {
    image = LarkmoorSDK::JSONCodec::AesDecrypt(image, SettingOr(o.key, "codec.readKey"),
                                               SettingOr(o.iv, "codec.readIv"));
  }
  out << LarkmoorSDK::JSONCodec::ReadTableObj(image).dump(2) << "\n";
}

// The first line of a message, so that every failure is one line.
std::string FirstLine(std::string text) {
  // "bad file\nat byte 3" becomes "bad file". A text that is empty or starts with a line break
  // gives "failed", so the report is never blank.
  const std::size_t end = text.find('\n');
  if (end != std::string::npos) {
    text.resize(end);
  }
  return text.empty() ? "failed" : text;
}

}  // namespace

// Returns 0 on success, 1 when the settings or the command fail and 2 for a wrong command line. A
// request for help returns the code that CLI11 gives it.
int RunSdkCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  CLI::App cli{"doodle-sdk: the game's network and file utilities from a shell."};
  cli.name(kProgram);
  // Exactly one subcommand must be given; none at all is a parse error and ends with code 2.
  cli.require_subcommand(1);
  cli.add_option("--settings", o.settingsFile,
                 "Build settings file (default: the game's config/build_settings.json)");
  cli.add_flag("--verbose", o.verbose, "Print the engine log to standard error");

  // Pairs each subcommand with its function, so the loop at the end can find the one that was
  // parsed. The App pointers belong to cli, which lives until the function returns.
  std::vector<std::pair<CLI::App*, Command>> commands;
  // Registers name and function in one step, so a subcommand cannot be declared without its
  // handler. It returns the new App so that the caller can attach options.
  const auto add = [&](const char* name, const char* help, Command run) {
    CLI::App* sub = cli.add_subcommand(name, help);
    commands.emplace_back(sub, std::move(run));
    return sub;
  };
  CLI::App* download = add("download", "Download URL into PATH, resuming a partial file", Download);
  download->add_option("URL", o.url)->required();
  download->add_option("PATH", o.path)->required();
  download->add_flag("--overwrite", o.overwrite, "Replace the file instead of resuming it");
  add("fetch", "Download URL into memory and write the body to standard output", Fetch)
      ->add_option("URL", o.url)
      ->required();
  CLI::App* check = add("check-file", "Compare HASH with the one recorded in PATH.mate", CheckFile);
  check->add_option("HASH", o.hash)->required();
  check->add_option("PATH", o.path)->required();
  add("image", "Download and decode an image; print its size", Image)
      ->add_option("URL", o.url)
      ->required();
  add("store-url", "Print the store page address JumpShop opens for PACKAGE", StoreUrl)
      ->add_option("PACKAGE", o.package)
      ->required();
  CLI::App* write = add("utf16-write", "Write TEXT to PATH as UTF-16LE", Utf16Write);
  write->add_option("PATH", o.path)->required();
  write->add_option("TEXT", o.text)->required();
  add("utf16-read", "Print the UTF-16LE text of PATH", Utf16Read)
      ->add_option("PATH", o.path)
      ->required();
  CLI::App* save = add("table-save", "Write the JSON of IN as a table file OUT", TableSave);
  save->add_flag("--encrypt", o.encrypt, "Encrypt the table");
  save->add_option("--key", o.key, "Key text (default: the configured encryption key)");
  save->add_option("--iv", o.iv, "Vector text, the class name (default: the reading vector)");
  save->add_option("IN", o.input, "JSON file")->required();
  save->add_option("OUT", o.output, "Table file")->required();
  CLI::App* load = add("table-load", "Decrypt the table file IN and print its JSON", TableLoad);
  load->add_flag("--plain", o.plain, "The table is not encrypted");
  load->add_option("--key", o.key, "Key text (default: the configured reading key)");
  load->add_option("--iv", o.iv, "Vector text (default: the configured reading vector)");
  load->add_option("IN", o.input, "Table file")->required();

  try {
    // args holds no program name, because main leaves out argv[0].
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them backwards
    cli.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << kProgram << ": error: " << FirstLine(e.what()) << " (see --help)\n";
    return 2;
  }

  // Built only after parsing, so help and usage errors start no engine. It comes before the
  // settings are loaded because the default path is resolved through its asset root.
  Host host(o.verbose, err);
  const std::filesystem::path settings =
      o.settingsFile.empty()
          ? engine::Assets(host.engine()).Resolve(engine::BuildSettings::kAssetPath)
          : std::filesystem::path(o.settingsFile);
  // On failure the reason is in the log alone, so the message is taken from the Host's last error
  // line.
  if (!engine::BuildSettings::LoadCurrent(settings)) {
    err << kProgram << ": error: " << FirstLine(host.lastError()) << "\n";
    return 1;
  }
  try {
    // Only one entry can be marked as parsed, so a single command runs.
    for (const auto& [sub, run] : commands) {
      if (sub->parsed()) {
        run(host, o, out);
      }
    }
  } catch (const std::exception& e) {
    // Covers a CommandError, a file system error and an error rethrown from a task alike, each cut
    // to its first line.
    err << kProgram << ": error: " << FirstLine(e.what()) << "\n";
    return 1;
  }
  // Reached only on success; pushes buffered output through before the exit code is returned.
  out.flush();
  return 0;
}

}  // namespace app
