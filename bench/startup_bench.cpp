// Start-up as a player meets it, timed from outside the process: `squadrun screenshot --frames 1` is
// spawned as a whole new process (exec, the dynamic loader, the GL driver, the first frame, the
// read-back and the PNG), and two moments are read on this process's monotonic clock: when the
// child's "screenshot:" line arrives (it is written once the PNG is on disk and closed) and when the
// child has gone (its exit, the kernel's teardown of its memory included). One run fills the start-up
// cache in a fresh data folder first, uncounted, as the first start after an install does; the
// figures are the medians of the runs after it. The child's standard error is dropped.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kRuns = 9;

struct StartupTimes {
  double pixelsWritten = 0.0;  // seconds from spawn to the "screenshot:" line
  double processGone = 0.0;    // seconds from spawn to the child reaped
  bool ok = false;
};

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

StartupTimes RunOnce(const std::string& dataDir, const std::string& png) {
  StartupTimes t;
  int out[2];
  if (pipe(out) != 0) return t;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string exe = SQUADRUN_EXE;
  std::vector<std::string> args = {exe, "--data-dir", dataDir, "screenshot", "--frames", "1", "--out", png};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return t;
  }
  std::string seen;
  bool lineSeen = false;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (!lineSeen && seen.find("screenshot:") != std::string::npos) {
      t.pixelsWritten = Seconds(start);
      lineSeen = true;
    }
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  t.processGone = Seconds(start);
  t.ok = lineSeen && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return t;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_StartupToFirstFrame(benchmark::State& state) {
  namespace fs = std::filesystem;
  std::string dirTemplate = (fs::temp_directory_path() / "squadrun-startup-XXXXXX").string();
  if (!mkdtemp(dirTemplate.data())) {
    state.SkipWithError("cannot make a data folder");
    return;
  }
  const std::string dataDir = dirTemplate;
  const std::string png = (fs::path(dataDir) / "first-frame.png").string();
  std::vector<double> written, gone;
  for (auto _ : state) {
    if (!RunOnce(dataDir, png).ok) {  // fills the start-up cache
      state.SkipWithError("the screenshot run failed (run it by hand to see why)");
      break;
    }
    for (int i = 0; i < kRuns; ++i) {
      const StartupTimes t = RunOnce(dataDir, png);
      if (!t.ok) {
        state.SkipWithError("the screenshot run failed (run it by hand to see why)");
        break;
      }
      written.push_back(t.pixelsWritten);
      gone.push_back(t.processGone);
    }
  }
  std::error_code ignored;
  fs::remove_all(dataDir, ignored);
  if (written.size() != static_cast<std::size_t>(kRuns)) return;
  state.counters["first_frame_written_s"] = Median(written);
  state.counters["process_gone_s"] = Median(gone);
  state.counters["first_frame_written_min_s"] = *std::min_element(written.begin(), written.end());
  state.counters["first_frame_written_max_s"] = *std::max_element(written.begin(), written.end());
}
BENCHMARK(BM_StartupToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
