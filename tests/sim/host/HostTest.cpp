// vorpa-host run as a process: its command line, displays, saving, the plug-in protocol,
// raised errors and the messages and exit statuses of everything that can be missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Starts the host program as a child process and judges it by what a caller can see: exit status,
// the two output streams, and the files it saves or logs. The fixture gives each test a fresh
// directory with a small model. Tests write scripts or projects there, run the child through
// host() or withPlugin(), and compare the returned Outcome. The statuses expected are 0 for
// success, 1 for a run in which something failed or was interrupted, 2 for a bad command line and
// 3 for a file or library that can't be used.
extern char** environ;

namespace {

struct Outcome {
    // Stays -1 when the child could not be started. A finished child gives 0 or more, so the two
    // can't be confused.
    int status = -1;
    std::string out;
    std::string err;
};

// A file that can't be opened reads as an empty string, so a missing output file shows up as a
// failed comparison and not as an exception.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class HostTest : public ::testing::Test {
  protected:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array. The
    // directory must exist before write() is called, because write() builds its path from
    // m_Directory.
    void SetUp() override {
        char pattern[] = "/tmp/vorpa-host-test-XXXXXX";
        m_Directory = mkdtemp(pattern);
        // The rows and elements are deliberately not all in sorted order: Distance lists Paris
        // before Amsterdam, and Hubs lists Paris before Berlin. The display test relies on this to
        // tell ordered output from output in file order.
        m_Project = write("model.json", R"({ "identifiers": [
  { "name": "Cities", "kind": "set", "elements": ["Amsterdam", "Berlin", "Paris"] },
  { "name": "Hubs", "kind": "set", "subsetOf": "Cities", "elements": ["Paris", "Berlin"] },
  { "name": "Years", "kind": "set", "subsetOf": "Integers", "elements": [2020, 2022] },
  { "name": "c", "kind": "index", "range": "Cities" },
  { "name": "Distance", "kind": "parameter", "index": ["c", "Cities"],
    "data": [["Paris", "Berlin", 1050], ["Amsterdam", "Berlin", 650.5]] },
  { "name": "Stock", "kind": "parameter", "storage": "int", "index": ["Hubs", "Years"], "data": [["Paris", 2022, 7]] },
  { "name": "Label", "kind": "parameter", "values": "string", "index": ["Cities"], "data": [["Paris", "capital"]] },
  { "name": "Nearest", "kind": "parameter", "values": "element", "range": "Cities", "index": ["Cities"], "data": [["Paris", "Berlin"]] },
  { "name": "Budget", "kind": "parameter", "data": 3.5 },
  { "name": "Arcs", "kind": "set relation" }
] })");
    }
    // rmdir only removes an empty directory, so the files go first. A path can be listed twice or
    // never have been created; std::remove then just fails and the result is ignored.
    void TearDown() override {
        for (const std::string& file : m_Files) std::remove(file.c_str());
        rmdir(m_Directory.c_str());
    }

    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // file, so a child started afterwards reads the full content. Binary mode keeps the bytes
    // exactly as given.
    std::string write(const std::string& name, const std::string& content) {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Registers a path for removal without creating anything, so it also serves for files that the
    // child is to create.
    std::string file(const std::string& name) {
        const std::string path = m_Directory + "/" + name;
        m_Files.push_back(path);
        return path;
    }

    // Runs vorpa-host with the arguments; `environment` entries replace or (with an empty
    // value after "=") remove variables of this process's environment.
    Outcome host(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {}) {
        // Each run uses the same two names and truncates them, so the output of an earlier run
        // survives only in its Outcome.
        const std::string outPath = file("stdout.txt"), errPath = file("stderr.txt");
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            // Compares up to and including the "=", so "R_HOME=/x" replaces R_HOME but not a
            // variable whose name merely starts that way. Each change must contain "=": without
            // it, npos + 1 wraps to 0 and the empty prefix would match every entry.
            for (const std::string& change : environment)
                if (entry.compare(0, change.find('=') + 1, change, 0, change.find('=') + 1) == 0)
                    replaced = true;
            if (!replaced) env.push_back(entry);
        }
        // A change such as "R_HOME=" was already used above to drop the inherited entry; skipping
        // it here leaves the variable unset rather than set to an empty value.
        for (const std::string& change : environment)
            if (change.back() != '=') env.push_back(change);
        // Both arrays hold pointers into the strings of env and all, so neither vector may change
        // between here and the spawn. posix_spawn finds the end of each array by its null pointer.
        std::vector<char*> envp, argv;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> all = {HOST_PATH};
        all.insert(all.end(), arguments.begin(), arguments.end());
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);

        // The child's streams go to files, not pipes, so it can't block on a full pipe while this
        // process sits in waitpid.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t child = 0;
        Outcome outcome;
        // posix_spawn takes the path as it is and does not search PATH, so a test can give the
        // child a useless PATH and still start it. Failure comes back as the return value.
        const int spawned =
            posix_spawn(&child, HOST_PATH, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return outcome;
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal gets 128 plus the signal number, as in a shell: SIGABRT, 6,
        // gives 134. A crash therefore never passes for one of the expected statuses 0 to 3.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = slurp(outPath);
        outcome.err = slurp(errPath);
        return outcome;
    }

    // Puts the project and plug-in options before the caller's arguments, which may then end with
    // script paths. The vector is taken by value, so the caller's copy is unchanged.
    Outcome withPlugin(std::vector<std::string> arguments,
                       const std::vector<std::string>& environment = {}) {
        arguments.insert(arguments.begin(), {"--project", m_Project, "--plugin", FAKE_PLUGIN_PATH});
        return host(arguments, environment);
    }

    std::string m_Directory;
    std::string m_Project;
    std::vector<std::string> m_Files;
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(HostTest, HelpDocumentsTheCommandLine) {
    const Outcome run = host({"--help"});
    EXPECT_EQ(run.status, 0);
    // Streaming the part names the missing piece of help text, which the bare boolean check would
    // not.
    for (const char* part : {"--project FILE", "--engine LIB", "--plugin LIB", "--r-home DIR",
                             "--display NAME", "--save FILE", "SCRIPT.R", "Exit status"})
        EXPECT_TRUE(contains(run.out, part)) << part;
}

// Each message must name the offending option and also point to --help. The last two cases cover a
// value given as a separate argument and one joined with "=".
TEST_F(HostTest, CommandLineErrorsExitWithStatus2) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no --project given"},
        {{"--project", m_Project, "--frobnicate"}, "unknown option --frobnicate"},
        {{"--project", m_Project, "--display"}, "option --display needs a value"},
        {{"--project", m_Project, "--interrupt-after", "soon"},
         "option --interrupt-after needs a number of seconds, not 'soon'"},
        {{"--project", m_Project, "--interrupt-after=-1"},
         "option --interrupt-after needs a number of seconds, not '-1'"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = host(arguments);
        EXPECT_EQ(run.status, 2) << message;
        EXPECT_TRUE(contains(run.err, message)) << run.err;
        EXPECT_TRUE(contains(run.err, "--help")) << run.err;
    }
}

// Compares the whole of stdout, so column widths, alignment, blank lines and the order of the
// tables all count. Both spellings, "--display NAME" and "--display=NAME", are used. Amsterdam
// comes before Paris although the model lists its row second.
TEST_F(HostTest, DisplayPrintsEachIdentifierAsATable) {
    const Outcome run =
        host({"--project", m_Project, "--display", "Distance", "--display=Stock", "--display",
              "Label", "--display", "Nearest", "--display", "Budget", "--display", "Hubs"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, R"(Distance (2 values)
Cities     Cities  Distance
---------  ------  --------
Amsterdam  Berlin     650.5
Paris      Berlin      1050

Stock (1 value)
Hubs   Years  Stock
-----  -----  -----
Paris  2022       7

Label (1 value)
Cities  Label
------  -------
Paris   capital

Nearest (1 value)
Cities  Nearest
------  -------
Paris   Berlin

Budget = 3.5

Hubs (set, 2 elements)
Hubs
------
Berlin
Paris

)");
}

// Nowhere is not declared at all, while Arcs is declared but is a set relation. Budget comes last,
// so its value appears only if the two failures did not end the run.
TEST_F(HostTest, IdentifiersThatCannotBeShownAreReportedAndTheRestStillShown) {
    const Outcome run = host({"--project", m_Project, "--display", "Nowhere", "--display", "Arcs",
                              "--display", "Budget"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "cannot display 'Nowhere'")) << run.err;
    EXPECT_TRUE(contains(run.err, "'Nowhere' is not declared")) << run.err;
    EXPECT_TRUE(contains(run.err, "cannot display 'Arcs'")) << run.err;
    EXPECT_TRUE(contains(run.out, "Budget = 3.5")) << run.out;
}

// Compares what the two files display, not their text, so the saved file may be laid out
// differently from the hand-written one. The first run saves and displays at once, which gives the
// reference output from the same process that wrote the file.
TEST_F(HostTest, SavedProjectShowsTheSameData) {
    const std::string saved = file("saved.json");
    const std::vector<std::string> shown = {"--display", "Distance", "--display", "Stock",
                                            "--display", "Label",    "--display", "Nearest",
                                            "--display", "Budget",   "--display", "Years"};
    std::vector<std::string> first = {"--project", m_Project, "--save", saved};
    first.insert(first.end(), shown.begin(), shown.end());
    const Outcome original = host(first);
    ASSERT_EQ(original.status, 0) << original.err;
    std::vector<std::string> second = {"--project", saved};
    second.insert(second.end(), shown.begin(), shown.end());
    const Outcome reopened = host(second);
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_EQ(reopened.out, original.out);
}

// The parent directory is missing, so the save fails whatever the user's permissions are, even for
// root.
TEST_F(HostTest, SaveToAnUnwritablePlaceFails) {
    const Outcome run = host({"--project", m_Project, "--save", "/tmp/no-such-dir/out.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "/tmp/no-such-dir/out.json")) << run.err;
}

TEST_F(HostTest, ASaveThatFailsPartWayKeepsTheOldFileAndGivesStatus1) {
    std::string rows;
    // Each row takes 17 to 19 characters plus a separator, so 300 rows come to about 6,200 bytes,
    // well over the 4096-byte limit set below. The first row gets no comma.
    for (int i = 0; i < 300; ++i)
        rows += std::string(i ? ", " : "") + "[\"Paris\", " + std::to_string(i) + ", 1.5]";
    const std::string project = write("large.json", R"({ "identifiers": [
  { "name": "Cities", "kind": "set", "elements": ["Paris"] },
  { "name": "Load", "kind": "parameter", "index": ["Cities", "Integers"], "data": [)" +
                                                        rows + "] } ] }");
    const std::string before = slurp(project);
    ASSERT_GT(before.size(), 4096u);
    // As `ulimit -f 4` in a shell: writes past 4096 bytes fail.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Resource limits are inherited by a spawned child, so the limit is set on this process just
    // around the run. Only the soft limit is lowered, since an unprivileged process may raise that
    // again up to its hard limit.
    rlimit limit = old;
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    const Outcome run = host({"--project", project, "--save", project});
    // Restored before any check, so that later tests in this process do not run under the small
    // limit.
    setrlimit(RLIMIT_FSIZE, &old);

    // Passing the size limit raises SIGXFSZ, which kills a process by default. Status 1 with the
    // system's "File too large" text therefore also shows that the host outlived the signal and
    // reported the failed write.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.err, "cannot save the project to '" + project + "'")) << run.err;
    EXPECT_TRUE(contains(run.err, "File too large")) << run.err;
    // The project is saved over itself, so any write straight into the old file would show here as
    // truncated or changed content.
    EXPECT_EQ(slurp(project), before);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_Directory)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 4) << "a temporary file was left behind";  // project, large, out, err
}

TEST_F(HostTest, MissingOrFaultyFilesEndTheRunWithStatus3) {
    const std::string broken =
        write("broken.json", "{ \"identifiers\": [\n  { \"name\": \"S\" \"kind\": \"set\" } ] }");
    const std::string script = write("ok.R", "hello");
    // The byte 0xfc is "ü" in Latin-1 but can't occur in UTF-8. The escape ends before the "r",
    // which is not a hexadecimal digit.
    const std::string latin1 = write("latin1.R", "cat('Z\xfcrich')");
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> mentions;
    };
    // The engine and the plug-in are each passed in the other's place to get a library that loads
    // but lacks the expected functions. The unusable scripts are given without a plug-in and must
    // still be reported. The plug-in cases use a good script, so only the plug-in can be at fault.
    const Case cases[] = {
        {{"--project", "/tmp/no-such-dir/model.json"},
         {"/tmp/no-such-dir/model.json", "No such file"}},
        {{"--project", broken}, {broken, "line 2"}},
        {{"--project", m_Project, "--engine", "/tmp/no-such-dir/libvorpa3.so"},
         {"engine library", "/tmp/no-such-dir/libvorpa3.so"}},
        {{"--project", m_Project, "--engine", FAKE_PLUGIN_PATH},
         {"does not export VorpaServerProjectOpenW"}},
        {{"--project", m_Project, "/tmp/no-such-dir/script.R"},
         {"script", "/tmp/no-such-dir/script.R"}},
        {{"--project", m_Project, latin1}, {latin1, "not UTF-8"}},
        // A directory opens like a file and reads as an empty script.
        {{"--project", m_Project, m_Directory}, {"script", m_Directory, "directory"}},
        {{"--project", m_Project, "--plugin", "/tmp/no-such-dir/libr4vorpa.so", script},
         {"plug-in", "/tmp/no-such-dir/libr4vorpa.so"}},
        {{"--project", m_Project, "--plugin", ENGINE_PATH, script},
         {"does not export R_initialize"}},
    };
    for (const Case& c : cases) {
        const Outcome run = host(c.arguments);
        EXPECT_EQ(run.status, 3) << run.err;
        for (const std::string& mention : c.mentions)
            EXPECT_TRUE(contains(run.err, mention)) << run.err;
        // Nothing may reach stdout, so a caller reading it never takes a failed start for a
        // partial result.
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// The fake plug-in prints a line for each call it gets, so the exact output proves the order of
// the calls. The second script is 14 bytes in UTF-8; a count of 14 instead of 11 would mean the
// bytes were widened without decoding.
TEST_F(HostTest, ScriptsRunInOrderBetweenInitializeAndTerminate) {
    const std::string first = write("first.R", "print(1)");
    const std::string second = write("second.R", "Zürich – ok");
    const Outcome run = withPlugin({"--r-home", "/opt/R", first, second});
    EXPECT_EQ(run.status, 0) << run.err;
    // UTF-8 files arrive as wide text: "Zürich – ok" has 11 characters.
    EXPECT_EQ(run.out,
              "plugin: initialize /opt/R\n"
              "plugin: script of 8 characters: print(1)\n"
              "plugin: script of 11 characters: Zürich – ok\n"
              "plugin: terminate\n");
}

TEST_F(HostTest, RHomeComesFromTheEnvironmentElseFromR) {
    const std::string script = write("s.R", "x");
    const Outcome fromEnvironment = withPlugin({script}, {"R_HOME=/from/env"});
    EXPECT_TRUE(contains(fromEnvironment.out, "plugin: initialize /from/env\n"))
        << fromEnvironment.out;

    // With the variable removed, the host has to learn the directory from an installed R, so this
    // part needs R on the machine. The path differs between machines; it is cut from the plug-in's
    // first line and checked by looking for libR.so beneath it.
    const Outcome fromR = withPlugin({script}, {"R_HOME="});
    ASSERT_EQ(fromR.status, 0) << fromR.err;
    const std::string line = fromR.out.substr(0, fromR.out.find('\n'));
    ASSERT_TRUE(contains(line, "plugin: initialize /")) << fromR.out;
    const std::string home = line.substr(std::string("plugin: initialize ").size());
    EXPECT_EQ(access((home + "/lib/libR.so").c_str(), F_OK), 0) << home;

    // With neither the variable nor a PATH on which R can be found, no source is left, and the
    // message has to name the option that supplies the directory.
    const Outcome noR = withPlugin({script}, {"R_HOME=", "PATH=/nonexistent"});
    EXPECT_EQ(noR.status, 3);
    EXPECT_TRUE(contains(noR.err, "--r-home")) << noR.err;
}

// The second script must still run after the first one raised an error, yet the final status
// remains 1.
TEST_F(HostTest, RaisedErrorsArePrintedWithTheirLocationAndGiveStatus1) {
    const std::string failing = write("failing.R", "raise R_tryEval: object 'x' not found");
    const std::string after = write("after.R", "still running");
    const Outcome run = withPlugin({"--r-home", "/opt/R", failing, after});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(
        run.err, "error raised in R_executeScript (severity 1): R_tryEval: object 'x' not found"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "in script '" + failing + "'")) << run.err;
    EXPECT_TRUE(contains(run.out, "still running")) << run.out;

    // The fake plug-in raises an error from R_initialize when the directory contains "no-r-here".
    // That is an error raised during the run, hence status 1, and not 3 as for a library that
    // can't be loaded.
    const Outcome initFails = withPlugin({"--r-home", "/no-r-here", after});
    EXPECT_EQ(initFails.status, 1);
    EXPECT_TRUE(contains(initFails.err, "error raised in R_initialize")) << initFails.err;
}

TEST_F(HostTest, PassedMessagesAppearOnStdoutAndInTheLog) {
    const std::string log = m_Directory + "/messages.log";
    const Outcome run =
        withPlugin({"--r-home", "/opt/R", "--message-log", log,
                    write("talk.R", "message h\u00e9llo"), write("more.R", "message second")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "h\u00e9llo\n")) << run.out;
    // The log holds just the passed texts, one to a line and in script order, without the
    // plug-in's own output.
    EXPECT_EQ(slurp(log), "h\u00e9llo\nsecond\n");
    const Outcome unwritable =
        withPlugin({"--r-home", "/opt/R", "--message-log", m_Directory + "/no/such/dir/log",
                    write("quiet.R", "x")});
    EXPECT_EQ(unwritable.status, 3);
    EXPECT_TRUE(contains(unwritable.err, "cannot open the message log")) << unwritable.err;
}

TEST_F(HostTest, InterruptAfterMakesAnInterruptPendingDuringEachCallAndGivesStatus1) {
    const std::string waits = write("waits.R", "wait");
    // The fake plug-in polls every 10 ms for at most 30 s, so an interrupt after 0.2 s ends the
    // wait long before it gives up by itself.
    const Outcome run =
        withPlugin({"--r-home", "/opt/R", "--interrupt-after", "0.2", waits, waits});
    EXPECT_EQ(run.status, 1);
    // Each call is interrupted on its own: the first call's interrupt is cleared after it.
    EXPECT_EQ(run.out.find("plugin: not interrupted"), std::string::npos) << run.out;
    size_t interrupted = 0;
    // Adding 1 to the position after a match lets the next search start beyond it; otherwise the
    // same occurrence would be found forever. One match is expected for each of the two calls.
    for (size_t at = 0; (at = run.err.find("vorpa-host: interrupted;", at)) != std::string::npos;
         ++at)
        ++interrupted;
    EXPECT_EQ(interrupted, 2u) << run.err;
}

// The model starts with Budget at 3.5, so 12.75 can only come from the script. It appears in both
// outputs only if the plug-in reached the very engine the host uses. The display and save options
// stand before the script on the command line but must show the state after it.
TEST_F(HostTest, ThePluginReachesTheHostsEngineAndItsChangesAreShownAndSaved) {
    const std::string script = write("budget.R", "budget 12.75");
    const std::string saved = file("after.json");
    const Outcome run =
        withPlugin({"--r-home", "/opt/R", "--display", "Budget", "--save", saved, script});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "Budget = 12.75")) << run.out;
    EXPECT_TRUE(contains(slurp(saved), "\"data\": 12.75")) << slurp(saved);
}

}  // namespace
