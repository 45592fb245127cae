// squadrun check-content: checks the shipped levels and tables (or another asset folder) and prints
// one line per problem (faults, then design limits broken); exits 1 when there is any, 0 when the
// content is sound.
#include <cstdio>

#include "app/commands.h"
#include "content/content_check.h"
#include "engine/core/log.h"

namespace sr::app {

int RunCheckContent(const GlobalOptions& global, const CheckContentOptions&) {
  // The loaders' own error lines become problems below; printing them twice helps nobody.
  Log::SetConsoleEnabled(false);
  const content::ContentReport report = content::CheckContent(global.assetDir);
  Log::SetConsoleEnabled(true);
  for (const std::string& line : report.problems) std::printf("%s\n", line.c_str());
  for (const std::string& line : report.designLimits) std::printf("%s\n", line.c_str());
  const std::size_t count = report.problems.size() + report.designLimits.size();
  std::printf("check-content: %zu problem%s in %s (%d level files, %d templates in the order of play, %d tables)\n",
              count, count == 1 ? "" : "s", global.assetDir.c_str(), report.levelFiles, report.templates,
              report.tables);
  return count == 0 ? 0 : 1;
}

}  // namespace sr::app
