// The showtool commands. Each addXCommand() registers its subcommand and options on the
// application; when that subcommand is parsed it stores its runner in `chosen`, which main()
// calls after parsing. A runner returns the exit status or throws ToolError.
//
//   CLI::App app;
//   showtool::CommandRunner chosen;
//   showtool::addInspectCommand(app, chosen);
//   app.parse(argc, argv);
//   return chosen();
#pragma once

#include <CLI/CLI.hpp>
#include <functional>

namespace showtool {

using CommandRunner = std::function<int()>;

void addInspectCommand(CLI::App& app, CommandRunner& chosen);
void addStillCommand(CLI::App& app, CommandRunner& chosen);
void addTexturesCommand(CLI::App& app, CommandRunner& chosen);
void addCaptureCommand(CLI::App& app, CommandRunner& chosen);
void addJoinCommand(CLI::App& app, CommandRunner& chosen);
void addSheetCommand(CLI::App& app, CommandRunner& chosen);
void addPreviewCommand(CLI::App& app, CommandRunner& chosen);
void addCompareCommand(CLI::App& app, CommandRunner& chosen);

}  // namespace showtool
