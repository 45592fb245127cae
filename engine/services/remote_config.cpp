// Names of the fetch states, as the remote-value reader logs them.
#include "engine/services/remote_config.h"

namespace sr {

std::string_view LastFetchStatusName(LastFetchStatus s) {
  switch (s) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
  }
  return "Failure";
}

}  // namespace sr
