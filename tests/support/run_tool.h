// Runs a program of build/bin with arguments through the shell, keeping its standard
// output and exit code (standard error is dropped).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace vantrel::testing {

struct ToolResult {
  int code = -1;
  std::string out;
};

inline ToolResult runTool(const std::string& program, const std::string& args) {
  const std::string cmd = std::string(VANTREL_BINARY_DIR) + "/bin/" + program + " " + args + " 2>/dev/null";
  ToolResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  while (fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace vantrel::testing
