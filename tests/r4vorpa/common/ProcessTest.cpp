/*
 * Launches a probe program through ProcessFactory::createProcess and checks the environment and
 * descriptors it received, and also how launches that cannot work are reported. A test fills a
 * StartInfo; spawnProbe adds the program and a report path, starts it, polls for the report and
 * parses that into a ChildReport to compare. Tests of refused or failed launches call
 * createProcess directly, as no report will come. The SIGCHLD disposition is shared by the whole
 * process, so one launch can affect a later test.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/Process.h"
#include "support/FailureOf.h"
#include "support/ScopedEnv.h"

using Common::ProcessFactory;
using testsupport::failureOf;
using testsupport::ScopedEnv;

namespace {

struct EnvEntry {
    std::string name;
    std::string value;
    int mode;
};

// The pointers handed out point into the vectors' strings, so they hold only while the vectors
// stay unchanged.
class StartInfo : public Common::IProcessStartInfo {
  public:
    std::vector<std::string> arguments;
    std::vector<EnvEntry> environment;
    bool inherit = true;

    size_t argumentCount() override { return arguments.size(); }
    const char* argument(size_t i) override { return arguments.at(i).c_str(); }
    bool inheritEnvironment() override { return inherit; }
    size_t environmentCount() override { return environment.size(); }
    const char* environmentName(size_t j) override { return environment.at(j).name.c_str(); }
    const char* environmentValue(size_t j) override { return environment.at(j).value.c_str(); }
    int environmentMode(size_t j) override { return environment.at(j).mode; }
};

// What the probe child reports: its environment in order, and its open descriptors.
struct ChildReport {
    std::vector<std::string> environment;
    std::string descriptors;

    // The "=" is part of the comparison, so PATH matches "PATH=/a" but not "PATHEXT=x". A variable
    // set to nothing gives an empty string, which stays distinct from "<unset>".
    std::string value(const std::string& name) const {
        for (const std::string& entry : environment)
            if (entry.compare(0, name.size() + 1, name + "=") == 0)
                return entry.substr(name.size() + 1);
        return "<unset>";
    }
};

// The process id keeps test processes running side by side apart; the counter does so for calls
// within one process.
std::string reportPath() {
    static int counter = 0;
    return ::testing::TempDir() + "vorpa_env_probe_" + std::to_string(getpid()) + "_" +
           std::to_string(++counter);
}

// The child is detached and cannot be waited for; its report file appears when it is done.
ChildReport spawnProbe(StartInfo& info) {
    const std::string path = reportPath();
    // A leftover file would be taken for the new child's report, since its presence is the only
    // sign waited for.
    std::remove(path.c_str());
    // This changes the caller's object: a second call with the same info would leave the old pair
    // behind the new one.
    info.arguments.insert(info.arguments.begin(), {ENV_PROBE_PATH, path});
    ProcessFactory::createProcess(&info);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::ifstream in;
    while (!(in.open(path), in.is_open())) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the spawned probe wrote no report to " << path;
            // ADD_FAILURE does not end the test, so the caller goes on with an empty report.
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ChildReport report;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 4, "fds:") == 0)
            report.descriptors = line.substr(4);
        else
            report.environment.push_back(line);
    }
    std::remove(path.c_str());
    return report;
}

bool sigchldIgnored() {
    struct sigaction current;
    sigaction(SIGCHLD, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

}  // namespace

TEST(CreateProcess, ChildSeesTheEditedEnvironment) {
    ScopedEnv path("PATH");
    path.set("/usr/bin");
    // Values are joined exactly as given, so the entries carry their own colon: "/usr/bin" with
    // ":/opt/bin" appended gives "/usr/bin:/opt/bin". A later entry works on the result of the
    // earlier one.
    const struct {
        const char* name;
        std::vector<EnvEntry> entries;
        const char* expectedPath;
    } cases[] = {
        {"append", {{"PATH", ":/opt/bin", ProcessFactory::Append}}, "/usr/bin:/opt/bin"},
        {"prepend", {{"PATH", "/opt/bin:", ProcessFactory::Prepend}}, "/opt/bin:/usr/bin"},
        {"set then append", {{"PATH", "/a", 1}, {"PATH", ":/b", ProcessFactory::Append}}, "/a:/b"},
        {"any other mode sets", {{"PATH", "/c", 7}}, "/c"},
    };
    for (const auto& c : cases) {
        StartInfo info;
        info.environment = c.entries;
        const ChildReport child = spawnProbe(info);
        EXPECT_EQ(child.value("PATH"), c.expectedPath) << c.name;
    }
}

TEST(CreateProcess, ChildEnvironmentIsInheritedAndSortedByName) {
    ScopedEnv inherited("VORPA_PROCESS_TEST");
    inherited.set("from-parent");
    StartInfo info;
    // Listed Z before A, so a sorted result cannot come from the order of the entries.
    info.environment = {{"ZZ_LAST", "z", 1}, {"AA_FIRST", "a", 1}};
    const ChildReport child = spawnProbe(info);
    EXPECT_EQ(child.value("VORPA_PROCESS_TEST"), "from-parent");
    EXPECT_EQ(child.value("AA_FIRST"), "a");
    EXPECT_EQ(child.value("ZZ_LAST"), "z");
    EXPECT_TRUE(std::is_sorted(child.environment.begin(), child.environment.end()));
}

TEST(CreateProcess, WithoutInheritanceTheChildGetsOnlyTheEntries) {
    StartInfo empty;
    empty.inherit = false;
    EXPECT_TRUE(spawnProbe(empty).environment.empty());

    StartInfo some;
    some.inherit = false;
    // Appending to a variable that does not exist yields just the value, hence A=1.
    some.environment = {{"B", "2", 1}, {"A", "1", ProcessFactory::Append}};
    EXPECT_EQ(spawnProbe(some).environment, (std::vector<std::string>{"A=1", "B=2"}));
}

TEST(CreateProcess, ChildInheritsOnlyStandardDescriptors) {
    // Without close-on-exec, so only the spawn's own file actions keep it from the child.
    const int leaked = fcntl(STDERR_FILENO, F_DUPFD, 10);
    // F_DUPFD gives the lowest free number from 10 up; on -1 there would be no descriptor to leak
    // and nothing to test.
    ASSERT_GE(leaked, 10);
    // A harness may start the tests with standard input closed; what is open passes on.
    std::string standard;
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) != -1) standard += " " + std::to_string(fd);
    StartInfo info;
    const ChildReport child = spawnProbe(info);
    close(leaked);
    EXPECT_EQ(child.descriptors, standard);
}

TEST(CreateProcess, FailedSpawnReportsTheSystemText) {
    StartInfo info;
    info.arguments = {"/nonexistent/vorpa-no-such-program"};
    EXPECT_EQ(failureOf([&] { ProcessFactory::createProcess(&info); }),
              std::string("posix_spawn: ") + std::strerror(ENOENT));
    EXPECT_TRUE(sigchldIgnored());
}

TEST(CreateProcess, LeavesSigchldIgnored) {
    // An earlier launch may have left the signal ignored already, and the check below would then
    // pass by itself.
    signal(SIGCHLD, SIG_DFL);
    StartInfo info;
    spawnProbe(info);
    EXPECT_TRUE(sigchldIgnored());
}

TEST(CreateProcess, UnusableDescriptionsAreRefusedBeforeSpawning) {
    StartInfo noArguments;
    EXPECT_THROW(ProcessFactory::createProcess(&noArguments), std::runtime_error);
    EXPECT_THROW(ProcessFactory::createProcess(nullptr), std::runtime_error);

    StartInfo badName;
    // Program and path are usable, so only the name can cause the refusal: "A=B" with value "c"
    // would read back as A holding "B=c".
    badName.arguments = {ENV_PROBE_PATH, reportPath()};
    badName.environment = {{"A=B", "c", 1}};
    EXPECT_THROW(ProcessFactory::createProcess(&badName), std::runtime_error);

    struct NullArgument : StartInfo {
        const char* argument(size_t) override { return nullptr; }
    } nullArgument;
    nullArgument.arguments = {"x"};
    EXPECT_THROW(ProcessFactory::createProcess(&nullArgument), std::runtime_error);
}
