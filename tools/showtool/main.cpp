// showtool: the developer's companion to the players. It renders the show through the
// player's own start-up and frame renderer: inspect a moment of the timeline, render stills,
// dump the generated textures, capture video (whole, or in shards for several machines and
// joined afterwards), draw a contact sheet, compare a frame with its reference, and preview
// the show in a window with live shader edits.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <regex>
#include <string>

#include "tools/showtool/commands/commands.h"
#include "tools/showtool/core/build_identity.h"
#include "tools/showtool/core/error.h"
#include "tools/showtool/system/signal_cleanup.h"

namespace showtool {

// CLI11 reports a mistyped command as "A subcommand is required"; name it and the choices.
bool isUnknownCommand(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return false;
  const std::string asked = argv[1];
  std::string known;
  for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    if (command->get_name() == asked) return false;
    known += (known.empty() ? "" : ", ") + command->get_name();
  }
  std::fprintf(stderr, "showtool: unknown command \"%s\"; the commands are %s (see showtool --help)\n",
               asked.c_str(), known.c_str());
  return true;
}

// An empty value ("--audio ''", a variable that was never set) is a mistake, never the
// same as leaving the option out. Returns the first option given one, or "".
std::string optionGivenEmpty(CLI::App& app) {
  for (CLI::App* command : app.get_subcommands()) {
    for (const CLI::Option* option : command->get_options()) {
      if (option->get_expected_min() == 0 || option->count() == 0) continue;
      for (const std::string& value : option->results()) {
        if (value.empty()) return option->get_name();
      }
    }
  }
  return "";
}

// CLI11's own wording ("--out: At Most 1 required but received 2", "Could not convert: ...")
// as showtool says things; a message it has no better words for passes as it is.
std::string parserMessage(const CLI::ParseError& error) {
  std::string text = error.what();
  std::smatch m;
  if (std::regex_match(text, m, std::regex(R"((\S+): At Most 1 required but received (\d+))"))) {
    return m[1].str() + " given " + m[2].str() + " times: give it once";
  }
  if (std::regex_match(text, m, std::regex(R"((\S+): At least (\d+) required but received 0)")) ||
      std::regex_match(text, m,
                       std::regex(R"(Expected (?:exactly|at least) \d+ arguments? to (\S+), got 0)"))) {
    return m[1].str() + " needs a value";
  }
  if (std::regex_match(text, m, std::regex(R"(Could not convert: (\S+) = (.*))"))) {
    return m[1].str() + " \"" + m[2].str() + "\": not a value it takes";
  }
  if (std::regex_match(text, m, std::regex(R"((\S+): too many inputs for a flag)"))) {
    return m[1].str() + " takes no value";
  }
  if (std::regex_match(text, m, std::regex(R"(The following arguments? (?:was|were) not expected: (.*))"))) {
    return "unexpected argument" + std::string(text.find("arguments") != std::string::npos ? "s" : "") +
           ": " + m[1].str();
  }
  if (text == "A subcommand is required") return "give a command";
  return text;
}

}  // namespace showtool

// Whatever fails, even while the commands are being set up, ends with a message: status 2
// for a command line that cannot be run, 1 for everything else.
int main(int argc, char** argv) try {
  CLI::App app("Renders, inspects, captures, compares and previews the show.", "showtool");
  // `showtool --version`: the release and this executable's build identity, which the
  // cluster script compares with the segments it finds.
  app.set_version_flag("--version", [] {
    return std::string("showtool " SHOW_VERSION " (build ") + showtool::buildIdentity() + ")";
  });
  app.require_subcommand(1);
  showtool::CommandRunner chosen;
  showtool::addInspectCommand(app, chosen);
  showtool::addStillCommand(app, chosen);
  showtool::addTexturesCommand(app, chosen);
  showtool::addCaptureCommand(app, chosen);
  showtool::addJoinCommand(app, chosen);
  showtool::addSheetCommand(app, chosen);
  showtool::addPreviewCommand(app, chosen);
  showtool::addCompareCommand(app, chosen);
  if (showtool::isUnknownCommand(app, argc, argv)) return 2;
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::string message = showtool::parserMessage(e);
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    std::fprintf(stderr, "showtool: %s (see showtool --help)\n", message.c_str());
    return 2;
  }
  const std::string empty = showtool::optionGivenEmpty(app);
  if (!empty.empty()) {
    std::fprintf(stderr, "showtool: %s: empty value (leave the option out instead)\n", empty.c_str());
    return 2;
  }
  showtool::installCleanupOnSignals();
  return chosen();
} catch (const showtool::UsageError& e) {
  std::fprintf(stderr, "showtool: %s\n", e.what());
  return 2;
} catch (const showtool::ToolError& e) {
  std::fprintf(stderr, "showtool: %s\n", e.what());
  return 1;
} catch (const std::exception& e) {
  std::fprintf(stderr, "showtool: unexpected failure: %s\n", e.what());
  return 1;
}
