// A program run in a real terminal for tests: a detached tmux session on a
// private server, keys sent by name, the pane read back as text.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace appgen::testing {

// Runs a shell command and returns what it printed on stdout.
inline std::string CommandOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run: " + command);
  char buffer[4096];
  size_t count = 0;
  while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
  pclose(pipe);
  return output;
}

// Quotes a string for the shell.
inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

inline bool TmuxAvailable() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // Starts `shell_script` (run by sh) in a pane of `columns` x `rows` with
  // the given TERM. The script's working directory is `directory()`, a fresh
  // temporary directory removed with the session.
  TmuxSession(const std::string& shell_script, int columns, int rows,
              const std::string& term = "tmux-256color") {
    char pattern[] = "/tmp/qvn-tmux-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    socket_ = "qvn-test-" + std::to_string(getpid()) + "-" + directory_.filename().string();
    std::ofstream config(directory_ / "tmux.conf");
    config << "set -g default-terminal " << term << "\n"
           << "set -g status off\n"
           << "set -g history-limit 1000\n";
    config.close();
    const std::string script = "cd " + ShellQuote(directory_.string()) + " && " + shell_script;
    Tmux("new-session -d -s test -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " " + ShellQuote("sh -c " + ShellQuote(script)));
    socket_path_ = Display("#{socket_path}");
  }
  ~TmuxSession() {
    Tmux("kill-server");
    std::error_code ignored;
    // The server leaves its socket behind when killed.
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
    std::filesystem::remove_all(directory_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

  // Keys by tmux name ("Up", "F1", "Enter", "C-c", "x").
  void SendKeys(const std::vector<std::string>& keys) {
    std::string command = "send-keys -t test";
    // g++ 12 at -O3 sees an overlapping copy in std::string's operator+ that
    // cannot happen (a known false positive of its -Wrestrict); off here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    for (const std::string& key : keys) command += " " + ShellQuote(key);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
    Tmux(command);
  }
  // Text typed as it stands.
  void Type(const std::string& text) { Tmux("send-keys -t test -l " + ShellQuote(text)); }

  // The pane's text, history included, one line per row.
  std::string Capture(bool with_attributes = false) {
    return Tmux(std::string("capture-pane -p -J -S - -t test") + (with_attributes ? " -e" : ""));
  }
  // A tmux format of the pane, e.g. "#{cursor_flag}".
  std::string Display(const std::string& format) {
    std::string value = Tmux("display-message -p -t test " + ShellQuote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // The pid of the program the pane's shell runs (its only child), or -1.
  int ProgramPid() {
    const std::string shell = Display("#{pane_pid}");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold spaces.
      const std::string stat = ReadFile(entry.path() / "stat");
      const size_t name_end = stat.rfind(')');
      if (name_end == std::string::npos) continue;
      std::istringstream fields(stat.substr(name_end + 1));
      std::string state;
      std::string parent;
      fields >> state >> parent;
      if (parent == shell) return std::stoi(pid);
    }
    return -1;
  }

  // Waits (up to `timeout_ms` of wall-clock time) until the pane shows
  // `text`; false if it never does.
  bool WaitForText(const std::string& text, int timeout_ms = 10000) {
    return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout_ms);
  }
  // A script that runs `command` between two snapshots of the tty's settings
  // (files tty_before and tty_after), prints its exit status as "[exit N]"
  // and keeps the pane open, so that the terminal can be looked at as the
  // program left it.
  static std::string RunAndReport(const std::string& command) {
    return "stty -g > tty_before; " + command +
           "; code=$?; stty -g > tty_after; echo \"[exit $code]\"; exec sleep 3600";
  }
  // Waits for the "[exit N]" line of RunAndReport; N, or -1 if none comes.
  int WaitForExit(int timeout_ms = 10000) {
    std::string pane;
    const bool ended = WaitUntil(
        [&] {
          pane = Capture();
          return pane.find("[exit ") != std::string::npos;
        },
        timeout_ms);
    if (!ended) return -1;
    return std::stoi(pane.substr(pane.find("[exit ") + 6));
  }
  // The tty settings before and after the command of RunAndReport.
  std::string TtyBefore() const { return ReadFile(directory_ / "tty_before"); }
  std::string TtyAfter() const { return ReadFile(directory_ / "tty_after"); }

  // Polls `condition` (up to `timeout_ms` of wall-clock time) until it
  // holds; false if it never does.
  template <typename Condition>
  static bool WaitUntil(Condition condition, int timeout_ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  static std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string Tmux(const std::string& arguments) {
    return CommandOutput("LANG=C.UTF-8 tmux -u -L " + socket_ + " -f " +
                         ShellQuote((directory_ / "tmux.conf").string()) + " " + arguments +
                         " 2>/dev/null");
  }

  std::filesystem::path directory_;
  std::string socket_;
  std::string socket_path_;
};

}  // namespace appgen::testing
