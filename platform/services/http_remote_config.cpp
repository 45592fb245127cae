// HttpRemoteConfig: the fetch result is taken under the lock on the client's thread, then the task
// is completed outside it, so a continuation that reads Info() cannot deadlock.
#include "platform/services/http_remote_config.h"

namespace sr {

HttpRemoteConfig::HttpRemoteConfig(RemoteConfigClient::Options options, const WallClock& clock)
    : clock_(clock), client_(std::make_unique<RemoteConfigClient>(std::move(options))) {}

HttpRemoteConfig::~HttpRemoteConfig() { client_.reset(); }

Task HttpRemoteConfig::FetchAsync(std::chrono::seconds) {
  Task task = Task::Pending();
  {
    std::lock_guard lock(mutex_);
    info_.lastFetchStatus = LastFetchStatus::Pending;
  }
  client_->Fetch([this, task](RemoteConfigClient::Result result) {
    {
      std::lock_guard lock(mutex_);
      if (result.status == RemoteConfigClient::Status::Success) {
        info_.lastFetchStatus = LastFetchStatus::Success;
        info_.fetchTime = clock_.Now();
        fetched_ = std::move(result.values);
      } else {
        info_.lastFetchStatus = LastFetchStatus::Failure;
      }
    }
    task.SetCompleted();
  });
  return task;
}

ConfigInfo HttpRemoteConfig::Info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

Task HttpRemoteConfig::ActivateAsync() {
  {
    std::lock_guard lock(mutex_);
    active_ = fetched_;
  }
  return Task::Completed();
}

std::int64_t HttpRemoteConfig::GetLong(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = active_.find(key);
  return it == active_.end() ? 0 : it->second;
}

}  // namespace sr
