/*
 * Turns the command line into a HostOptions in one pass from left to right, and holds the help
 * text. An argument is tried first as a script, then as a switch without a value, and last as an
 * option whose value follows '=' or is the next argument. Whatever cannot be used leaves through
 * usageError, so the caller gets a complete result or an exception.
 */
#include "HostOptions.h"

#include "HostError.h"

namespace vorpahost {

std::string hostUsage() {
    return R"(Usage: vorpa-host --project FILE [--engine LIB] [--plugin LIB] [--r-home DIR]
                  [--display NAME]... [--save FILE] [--interrupt-after SECONDS]
                  [--message-log FILE] [SCRIPT.R | --restart]...

Plays the host running a model: loads the engine library, opens the project, and, when
scripts are given, loads the plug-in, calls R_initialize with the R home, R_executeScript
with the text of each script in order (read as UTF-8), and R_terminate. Then it prints each
--display identifier as a table and writes the project's data to the --save file.

Options:
  --project FILE   the project file (JSON) to open; required
  --engine LIB     the engine library (default: libvorpa3.so beside vorpa-host)
  --plugin LIB     the plug-in library (default: libr4vorpa.so beside vorpa-host)
  --r-home DIR     the R home given to R_initialize (default: $R_HOME, else `R RHOME`)
  --display NAME   print identifier NAME as a table after the scripts; repeatable
  --save FILE      write the project's current data to FILE in the project format
  --interrupt-after SECONDS
                   make an interrupt pending that long into each R_executeScript call, as a
                   modeller's stop button would (Ctrl-C does the same at any time; a second
                   Ctrl-C while one is pending ends the host)
  --message-log FILE
                   also append each message passed to the message window to FILE (UTF-8, one
                   message per line); messages always appear on stdout as they arrive
  --restart        between two scripts: call R_terminate and then R_initialize again, as a
                   model does that stops R and starts it anew
  --help           show this text

Errors raised in the model are printed on stderr with their location.

Exit status:
  0  everything ran and no error was raised
  1  at least one error was raised or a script was interrupted, or an identifier could not be displayed or saved
  2  the command line is wrong
  3  the engine, plug-in, project, a script or the R home could not be loaded or found
)";
}

namespace {
[[noreturn]] void usageError(const std::string& message) {
    throw HostError(kExitUsage, message + " (see vorpa-host --help)");
}

// Accepts 0 to 1000000, both included. The option name is passed in only for the error text.
double seconds(const std::string& option, const std::string& text) {
    std::size_t used = 0;
    double value = -1;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // No number at all and one out of double's range both end in the usage error below.
        used = 0;
    }
    // The whole text must be used: "5s" stops after 1 of 2 characters and is refused. Writing
    // !(value >= 0) rather than value < 0 also refuses "nan", for which every comparison is false;
    // the upper limit refuses "inf".
    if (used == 0 || used != text.size() || !(value >= 0) || value > 1e6)
        usageError("option " + option + " needs a number of seconds, not '" + text + "'");
    return value;
}
}  // namespace

HostOptions parseHostOptions(int argc, const char* const* argv) {
    HostOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // A lone "-" and an empty argument count as scripts, as does everything after "--", so a
        // script whose name starts with a dash can still be given.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.scripts.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--restart") {
            // The number of scripts so far is the index of the next one: "a.R --restart b.R"
            // records 1, a restart before scripts[1]. After the last script it records
            // scripts.size(), which is no script's index.
            options.restartsBefore.push_back(options.scripts.size());
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Split at the first '=' only, so "--save=a=b" gives the value "a=b". hasValue is kept
        // apart from the text so that "--save=" means an empty value and does not take the next
        // argument.
        if (auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
            hasValue = true;
        }
        const auto takeValue = [&]() -> std::string {
            if (hasValue) return value;
            if (i + 1 >= argc) usageError("option " + argument + " needs a value");
            // Moves the loop past the value, which is taken whatever it looks like: "--save
            // --help" names a file "--help" and shows no help.
            return argv[++i];
        };
        if (argument == "--project") {
            options.project = takeValue();
        } else if (argument == "--engine") {
            options.engine = takeValue();
        } else if (argument == "--plugin") {
            options.plugin = takeValue();
        } else if (argument == "--r-home") {
            options.rHome = takeValue();
        } else if (argument == "--display") {
            options.displays.push_back(takeValue());
        } else if (argument == "--save") {
            options.save = takeValue();
        } else if (argument == "--interrupt-after") {
            options.interruptAfter = seconds(argument, takeValue());
        } else if (argument == "--message-log") {
            options.messageLog = takeValue();
        } else {
            usageError("unknown option " + argument);
        }
    }
    // Checked after the loop, since --help may stand anywhere and lifts the need for a project; a
    // wrong option beside --help is still an error. An empty value, as in "--project=", counts as
    // none given.
    if (!options.help && options.project.empty()) usageError("no --project given");
    return options;
}

}  // namespace vorpahost
