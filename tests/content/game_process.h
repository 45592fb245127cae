// Runs the real game binary from a test: started with its arguments and its output in a file, then
// waited for within a limit (killed when it overstays), so a test can look at what it left on disk.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

extern char** environ;

namespace sr::test {

// Starts the game with `args` after the program name, its output into `log`; -1 when it could not
// be started.
inline pid_t StartGame(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<char*> argv;
  std::string program = SQUADRUN_GAME_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  return rc == 0 ? pid : -1;
}

// Waits for `pid` to end, at most `limit`; kills it when it overstays. Its exit status, or -1.
inline int WaitForGame(pid_t pid, std::chrono::seconds limit) {
  auto ended = std::async(std::launch::async, [pid] {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  });
  if (ended.wait_for(limit) != std::future_status::ready) kill(pid, SIGKILL);
  const int status = ended.get();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sr::test
