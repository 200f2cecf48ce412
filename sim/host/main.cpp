// vorpa-host: plays the host running a model that calls the R plug-in.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineApi.h"
#include "HostError.h"
#include "HostInterrupt.h"
#include "HostOptions.h"
#include "IdentifierTable.h"
#include "MessageWindow.h"
#include "Plugin.h"
#include "RHome.h"
#include "Utf8.h"

using namespace vorpahost;

namespace {

std::string hostDirectory() {
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    std::string self(path.data(), static_cast<size_t>(length));
    const auto slash = self.rfind('/');
    return slash == std::string::npos ? "." : self.substr(0, slash);
}

struct Script {
    std::string path;
    std::wstring text;
};

// All scripts are read before anything starts, so a missing one stops the run early.
std::vector<Script> readScripts(const std::vector<std::string>& paths) {
    std::vector<Script> scripts;
    for (const std::string& path : paths) {
        // A directory opens as a stream that reads nothing, which would run as an empty script.
        std::error_code error;
        if (std::filesystem::is_directory(path, error))
            throw HostError(kExitSetupFailed,
                            "cannot read the script '" + path + "': it is a directory");
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw HostError(kExitSetupFailed,
                            "cannot read the script '" + path + "': no such readable file");
        std::ostringstream content;
        content << in.rdbuf();
        const std::string bytes = content.str();
        // The plug-in takes a NUL-terminated text: it would run the part before a NUL alone.
        if (const auto nul = bytes.find('\0'); nul != std::string::npos)
            throw HostError(
                kExitSetupFailed,
                "the script '" + path + "' holds a NUL character on line " +
                    std::to_string(1 + std::count(bytes.begin(), bytes.begin() + nul, '\n')));
        try {
            scripts.push_back({path, fromUtf8(bytes)});
        } catch (const NotUtf8&) {
            throw HostError(kExitSetupFailed, "the script '" + path + "' is not UTF-8 text");
        }
    }
    return scripts;
}

// Prints the errors raised since the last call and forgets them; returns how many there were.
int reportRaisedErrors(const EngineApi& api) {
    const int count = api.VorpaSimRaisedErrorCount();
    for (int i = 0; i < count; ++i) {
        int severity = 0;
        const std::wstring message = fetchText([&](VorpaStringW* text) {
            return api.VorpaSimRaisedError(i, &severity, text, nullptr);
        });
        const std::wstring location = fetchText(
            [&](VorpaStringW* text) { return api.VorpaSimRaisedError(i, nullptr, nullptr, text); });
        std::cerr << "vorpa-host: error raised in " << toUtf8(location) << " (severity " << severity
                  << "): " << toUtf8(message) << std::endl;
    }
    api.VorpaSimClearRaisedErrors();
    return count;
}

int runScripts(const EngineApi& api, const HostOptions& options,
               const std::vector<Script>& scripts) {
    SharedLibrary library(options.plugin.value_or(hostDirectory() + "/libr4vorpa.so"), RTLD_NOW,
                          "plug-in");
    // R, once started inside the process, stays; so does the plug-in that started it.
    library.keepLoaded();
    const Plugin plugin = Plugin::resolve(library);
    const std::wstring rHome = fromUtf8(findRHome(options.rHome));
    const MessageWindow messages(api, options.messageLog);
    const InterruptOnCtrlC ctrlC(api);
    int raised = 0;
    plugin.R_initialize(rHome.c_str());
    raised += reportRaisedErrors(api);
    for (size_t i = 0; i < scripts.size(); ++i) {
        const Script& script = scripts[i];
        if (std::count(options.restartsBefore.begin(), options.restartsBefore.end(), i) > 0) {
            plugin.R_terminate();
            raised += reportRaisedErrors(api);
            plugin.R_initialize(rHome.c_str());
            raised += reportRaisedErrors(api);
        }
        std::cout.flush();
        InterruptibleCall call(api, options.interruptAfter);
        plugin.R_executeScript(script.text.c_str());
        const std::optional<double> stopped = call.finish();
        std::cout.flush();
        int errors = reportRaisedErrors(api);
        if (stopped) {
            std::cerr << "vorpa-host: interrupted; R_executeScript returned " << std::fixed
                      << std::setprecision(3) << *stopped << " s after the interrupt" << std::endl;
            errors = std::max(errors, 1);
        }
        if (errors > 0) std::cerr << "vorpa-host: in script '" << script.path << "'" << std::endl;
        raised += errors;
    }
    plugin.R_terminate();
    raised += reportRaisedErrors(api);
    return raised;
}

int run(const HostOptions& options) {
    const std::vector<Script> scripts = readScripts(options.scripts);
    SharedLibrary engine(options.engine.value_or(hostDirectory() + "/libvorpa3.so"),
                         RTLD_NOW | RTLD_GLOBAL, "engine library");
    // The plug-in and R may still hold addresses in the engine when the process ends.
    engine.keepLoaded();
    const EngineApi api = EngineApi::resolve(engine);
    api.VorpaSimClearRaisedErrors();

    int project = 0;
    api.check(api.VorpaServerProjectOpenW(fromUtf8(options.project).c_str(), &project),
              "cannot open the project '" + options.project + "'");

    ExitStatus status = kExitOk;
    if (!scripts.empty() && runScripts(api, options, scripts) > 0) status = kExitErrorsRaised;

    for (const std::string& name : options.displays) {
        try {
            printIdentifier(api, name, std::cout);
            std::cout << '\n';
        } catch (const HostError& e) {
            std::cerr << "vorpa-host: " << e.what() << std::endl;
            status = kExitErrorsRaised;
        }
    }
    if (options.save && !api.VorpaSimProjectSaveW(fromUtf8(*options.save).c_str())) {
        std::cerr << "vorpa-host: cannot save the project to '" << *options.save
                  << "': " << api.lastError() << std::endl;
        status = kExitErrorsRaised;
    }
    api.VorpaProjectClose(project, 0);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The plug-in converts texts with the process locale, as it does inside the real host.
    std::setlocale(LC_ALL, "");
    // Past a file size limit a write then fails and the save reports it, instead of the
    // signal ending the host with the project half written.
    std::signal(SIGXFSZ, SIG_IGN);
    // As a GUI host does: output to a closed pipe fails, it does not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        const HostOptions options = parseHostOptions(argc, argv);
        if (options.help) {
            std::cout << hostUsage();
            return kExitOk;
        }
        return run(options);
    } catch (const HostError& e) {
        std::cerr << "vorpa-host: " << e.what() << std::endl;
        return e.status();
    } catch (const NotUtf8& e) {
        // Only the command line's texts reach the engine's calls unchecked.
        std::cerr << "vorpa-host: " << e.what() << std::endl;
        return kExitUsage;
    } catch (const std::exception& e) {
        std::cerr << "vorpa-host: " << e.what() << std::endl;
        return kExitSetupFailed;
    }
}
