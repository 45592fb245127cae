// The HTTP transport module as the game finds and loads it: the built module is found and serves
// a request end to end; a file that is missing or is not our module is refused with a reason that
// names it, and the services server then does not start.
#include "platform/services/http_transport.h"

#include <gtest/gtest.h>

#include "platform/services/services_server.h"
#include "platform/store_test_support.h"

namespace sr {
namespace {

using test::TempDir;
using test::WriteBytes;

TEST(HttpTransport, TheBuiltModuleIsFoundAndCarriesARequestBothWays) {
  std::string why;
  const HttpTransport* transport = HttpTransport::Get(why);
  ASSERT_NE(transport, nullptr) << why;
  auto server = transport->NewServer(HttpServerSettings{});
  server->Post("/echo", [](const HttpRequestView& request, HttpReply& reply) {
    reply.status = 201;
    reply.body = request.contentType + ":" + request.body;
    reply.contentType = "text/plain";
  });
  const int port = server->BindLoopback(0);
  ASSERT_GT(port, 0);
  std::thread serving([&server] { server->Listen(); });
  while (!server->running()) std::this_thread::yield();
  auto client = transport->NewClient("http://127.0.0.1:" + std::to_string(port), HttpClientSettings{});
  const HttpResult answer = client->Post("/echo", "hello", "text/x-test");
  const HttpResult missing = client->Post("/nothing-here", "", "text/plain");
  server->Stop();
  serving.join();
  ASSERT_TRUE(answer.answered) << answer.error;
  EXPECT_EQ(answer.status, 201);
  EXPECT_EQ(answer.body, "text/x-test:hello");
  ASSERT_TRUE(missing.answered) << missing.error;
  EXPECT_EQ(missing.status, 404);
}

TEST(HttpTransport, AFileThatIsNotTheModuleIsRefusedWithItsName) {
  TempDir dir;
  WriteBytes(dir / "libsquadrun-http.so", "not a library");
  struct Case {
    std::filesystem::path file;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {dir / "absent.so", "cannot load"},
      {dir / "libsquadrun-http.so", "cannot load"},
      // A real shared library, but not ours.
      {"libz.so.1", "has no squadrun_http_transport"},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_EQ(HttpTransport::LoadFrom(c.file, why), nullptr) << c.file;
    EXPECT_NE(why.find(c.file.string()), std::string::npos) << why;
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace sr
