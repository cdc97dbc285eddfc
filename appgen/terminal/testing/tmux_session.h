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

#include "appgen/console/testing/scratch_directory.h"

namespace appgen::testing {

// Runs a shell command and returns what it printed on stdout.
inline std::string command_output(const std::string& command) {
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
inline std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char ch : text) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

inline bool tmux_available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

class TmuxSession {
 public:
  // Starts `shell_script` (run by sh) in a pane of `columns` x `rows` with
  // the given TERM. The script's working directory is `directory()`, a
  // scratch directory removed with the session.
  TmuxSession(const std::string& shell_script, int columns, int rows,
              const std::string& term = "tmux-256color") {
    socket_ = "qvn-test-" + std::to_string(getpid()) + "-" + directory_.path().filename().string();
    std::ofstream config(directory_ / "tmux.conf");
    config << "set -g default-terminal " << term << "\n"
           << "set -g status off\n"
           << "set -g history-limit 1000\n";
    config.close();
    const std::string script =
        "cd " + shell_quote(directory_.path().string()) + " && " + shell_script;
    tmux("new-session -d -s test -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " " + shell_quote("sh -c " + shell_quote(script)));
    socket_path_ = display("#{socket_path}");
  }
  ~TmuxSession() {
    tmux("kill-server");
    std::error_code ignored;
    // The server leaves its socket behind when killed.
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::filesystem::path& directory() const { return directory_.path(); }

  // Keys by tmux name ("Up", "F1", "Enter", "C-c", "x").
  void send_keys(const std::vector<std::string>& keys) {
    std::string command = "send-keys -t test";
    // g++ 12 at -O3 sees an overlapping copy in std::string's operator+ that
    // cannot happen (a known false positive of its -Wrestrict); off here only.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    for (const std::string& key : keys) command += " " + shell_quote(key);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif
    tmux(command);
  }
  // Text typed as it stands.
  void type(const std::string& text) { tmux("send-keys -t test -l " + shell_quote(text)); }

  // The pane's text, history included, one line per row.
  std::string capture(bool with_attributes = false) {
    return tmux(std::string("capture-pane -p -J -S - -t test") + (with_attributes ? " -e" : ""));
  }
  // A tmux format of the pane, e.g. "#{cursor_flag}".
  std::string display(const std::string& format) {
    std::string value = tmux("display-message -p -t test " + shell_quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }
  // The pid of the program the pane's shell runs (its only child), or -1.
  int program_pid() {
    const std::string shell = display("#{pane_pid}");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      // /proc/<pid>/stat: pid (name) state ppid ...; the name may hold spaces.
      const std::string stat = read_file(entry.path() / "stat");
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
  bool wait_for_text(const std::string& text, int timeout_ms = 10000) {
    return wait_until([&] { return capture().find(text) != std::string::npos; }, timeout_ms);
  }
  // A script that runs `command` between two snapshots of the tty's settings
  // (files tty_before and tty_after), prints its exit status as "[exit N]"
  // and keeps the pane open, so that the terminal can be looked at as the
  // program left it.
  static std::string run_and_report(const std::string& command) {
    return "stty -g > tty_before; " + command +
           "; code=$?; stty -g > tty_after; echo \"[exit $code]\"; exec sleep 3600";
  }
  // Waits for the "[exit N]" line of run_and_report; N, or -1 if none comes.
  int wait_for_exit(int timeout_ms = 10000) {
    std::string pane;
    const bool ended = wait_until(
        [&] {
          pane = capture();
          return pane.find("[exit ") != std::string::npos;
        },
        timeout_ms);
    if (!ended) return -1;
    return std::stoi(pane.substr(pane.find("[exit ") + 6));
  }
  // The tty settings before and after the command of run_and_report.
  std::string tty_before() const { return read_file(directory_ / "tty_before"); }
  std::string tty_after() const { return read_file(directory_ / "tty_after"); }

  // Polls `condition` (up to `timeout_ms` of wall-clock time) until it
  // holds; false if it never does.
  template <typename Condition>
  static bool wait_until(Condition condition, int timeout_ms = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

 private:
  static std::string read_file(const std::filesystem::path& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string tmux(const std::string& arguments) {
    return command_output("LANG=C.UTF-8 tmux -u -L " + socket_ + " -f " +
                          shell_quote((directory_ / "tmux.conf").string()) + " " + arguments +
                          " 2>/dev/null");
  }

  ScratchDirectory directory_{"tmux"};
  std::string socket_;
  std::string socket_path_;
};

}  // namespace appgen::testing
