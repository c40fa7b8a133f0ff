// Figures that are the same on every machine, however busy: the instructions that an action
// executes and the bytes that it reads and writes, counted by valgrind.
//
// The benchmark runs itself again under valgrind, once for each action with QYX_COUNTED naming it.
// That run builds the same scene and then does the named action alone. Callgrind counts only
// between the action's toggles; DHAT counts the heap's bytes of the whole run, so a run that does
// no action is taken from them.
#pragma once

#include <valgrind/callgrind.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace qyx::test {

struct CountedAction {
  std::string name;
  std::function<void()> action;
};

struct Counts {
  double instructions = 0;
  double bytesMoved = 0;
};

namespace counted {

inline constexpr const char* Variable = "QYX_COUNTED";
inline constexpr const char* NoAction = "(none)";

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream file{path};
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The number in the first match of `pattern`'s group, with its thousands separators.
inline std::optional<double> NumberIn(const std::string& text, const char* pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex{pattern}))
    return std::nullopt;
  std::string digits;
  for (char c : match[1].str()) {
    if (c != ',')
      digits += c;
  }
  return std::stod(digits);
}

// Runs this program's `benchmark` under a valgrind tool for `action`, and answers what it printed
// and wrote.
inline std::optional<std::string> RunUnder(const std::string& tool, const std::string& benchmark,
                                           const std::string& action,
                                           const std::filesystem::path& folder) {
  const std::filesystem::path output = folder / (tool + ".out");
  const std::filesystem::path log = folder / (tool + ".log");
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  std::string command = std::string{Variable} + "='" + action + "' valgrind --tool=" + tool;
  command +=
      tool == "callgrind" ? " --collect-atstart=no --callgrind-out-file=" : " --dhat-out-file=";
  command += output.string() + " '" + self + "' --benchmark_filter='^" + benchmark + "(/|$)' >" +
             log.string() + " 2>&1";
  if (std::system(command.c_str()) != 0)
    return std::nullopt;
  return ReadAll(tool == "callgrind" ? output : log);
}

}  // namespace counted

// In the run that valgrind counts, does the action that it names and answers nothing. In the
// benchmark's own run, answers the counts of each action by name, or nothing where valgrind is
// missing or fails. `benchmark` is the name that the action's benchmark is registered under.
inline std::optional<std::map<std::string, Counts>> CountActions(
    const std::string& benchmark, const std::vector<CountedAction>& actions) {
  if (const char* counting = std::getenv(counted::Variable)) {
    for (const CountedAction& counted : actions) {
      if (counted.name == counting) {
        CALLGRIND_TOGGLE_COLLECT;
        counted.action();
        CALLGRIND_TOGGLE_COLLECT;
      }
    }
    return std::nullopt;
  }
  if (std::system("command -v valgrind >/dev/null") != 0)
    return std::nullopt;

  const auto folder =
      std::filesystem::temp_directory_path() / ("qyx-counted-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto bytesOf = [&](const std::string& action) -> std::optional<double> {
    const auto log = counted::RunUnder("dhat", benchmark, action, folder);
    if (!log)
      return std::nullopt;
    const auto reads = counted::NumberIn(*log, R"(Reads:\s+([\d,]+) bytes)");
    const auto writes = counted::NumberIn(*log, R"(Writes:\s+([\d,]+) bytes)");
    if (!reads || !writes)
      return std::nullopt;
    return *reads + *writes;
  };

  std::optional<std::map<std::string, Counts>> counts{std::in_place};
  const auto scene = bytesOf(counted::NoAction);
  for (const CountedAction& counted : actions) {
    const auto profile = counted::RunUnder("callgrind", benchmark, counted.name, folder);
    const auto instructions =
        profile ? counted::NumberIn(*profile, R"(\ntotals:\s+(\d+))") : std::nullopt;
    const auto bytes = bytesOf(counted.name);
    if (!scene || !instructions || !bytes) {
      std::fprintf(stderr, "Counting '%s' under valgrind failed; see %s\n", counted.name.c_str(),
                   folder.c_str());
      return std::nullopt;
    }
    (*counts)[counted.name] = {*instructions, *bytes - *scene};
  }
  std::filesystem::remove_all(folder);
  return counts;
}

}  // namespace qyx::test
