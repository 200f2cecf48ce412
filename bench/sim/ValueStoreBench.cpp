// The simulated engine's share of a bulk transfer, apart from any caller: its value store
// driven through the engine's C functions the way the R package drives it (array calls of
// the package's batch size), over 10^6 tuples of two sets of 1,000 labels.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "vorpa3.h"

namespace {

constexpr int kLabels = 1000;       // per set, so 10^6 tuples
constexpr int kBatch = 8192;        // values per array call, as the R package sends numbers
constexpr int kTextCapacity = 256;  // characters per text record, as the R package reads
constexpr size_t kPointWrites = 1000;

void check(int ok, const char* what) {
    if (ok) return;
    int code = 0;
    wchar_t message[512] = L"";
    VorpaAPILastErrorW(&code, message);
    std::fprintf(stderr, "%s failed: %ls\n", what, message);
    throw std::runtime_error(what);
}

// Rows to write: tuples (dimension 2) and value records pointing into texts they own.
class Rows {
  public:
    Rows() = default;
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;
    Rows(Rows&&) = default;
    Rows& operator=(Rows&&) = default;

    void add(int first, int second, double number, bool text) {
        m_Tuples.push_back(first);
        m_Tuples.push_back(second);
        VorpaValueW value{};
        if (text) {
            wchar_t buffer[16];
            std::swprintf(buffer, 16, L"t%09ld", static_cast<long>(number) % 1000000000L);
            m_Texts.emplace_back(buffer);
        } else {
            value.Double = number;
        }
        m_Values.push_back(value);
        m_IsText = text;
    }
    // A record that removes the tuple's value: zero, and an empty text alike.
    void addDefault(int first, int second) {
        m_Tuples.push_back(first);
        m_Tuples.push_back(second);
        m_Values.push_back(VorpaValueW{});
    }
    size_t size() const { return m_Values.size(); }

    // Through the array function, a batch at a time.
    void assignTo(int handle) {
        if (m_IsText)
            for (size_t i = 0; i < m_Values.size(); ++i) {
                m_Values[i].String = m_Texts[i].data();
                m_Values[i].Length = static_cast<int>(m_Texts[i].size());
            }
        for (size_t first = 0; first < size(); first += kBatch) {
            const int count = static_cast<int>(std::min<size_t>(kBatch, size() - first));
            check(VorpaValueAssignMultiW(handle, count, &m_Tuples[2 * first], &m_Values[first]),
                  "VorpaValueAssignMultiW");
        }
    }

    // The same rows in the order of a fixed random permutation.
    Rows shuffled(unsigned seed) const {
        std::vector<size_t> order(size());
        std::iota(order.begin(), order.end(), size_t{0});
        std::shuffle(order.begin(), order.end(), std::mt19937(seed));
        Rows result;
        result.m_IsText = m_IsText;
        for (size_t i : order) {
            result.m_Tuples.push_back(m_Tuples[2 * i]);
            result.m_Tuples.push_back(m_Tuples[2 * i + 1]);
            result.m_Values.push_back(m_Values[i]);
            if (m_IsText) result.m_Texts.push_back(m_Texts[i]);
        }
        return result;
    }

  private:
    std::vector<int> m_Tuples;
    std::vector<VorpaValueW> m_Values;
    std::vector<std::wstring> m_Texts;
    bool m_IsText = false;
};

// The 10^6 tuples in ascending order, each with a value of its own.
Rows allRows(bool text, double offset = 1) {
    Rows rows;
    for (int first = 1; first <= kLabels; ++first)
        for (int second = 1; second <= kLabels; ++second)
            rows.add(first, second, offset + (first - 1) * kLabels + second, text);
    return rows;
}

// One project for the whole run: a double and a string parameter over the two sets.
class Project {
  public:
    Project() {
        char pattern[] = "/tmp/vorpa-sim-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
        m_Directory = pattern;
        m_Path = m_Directory + "/bench.json";
        std::ofstream file(m_Path);
        file << "{ \"identifiers\": [\n";
        for (const char* set : {"A", "B"}) {
            file << "{ \"name\": \"" << set << "\", \"kind\": \"set\", \"elements\": [";
            for (int i = 0; i < kLabels; ++i) file << (i ? ", " : "") << "\"" << set << i << "\"";
            file << "] },\n";
        }
        file << "{ \"name\": \"Number\", \"kind\": \"parameter\", \"index\": [\"A\", \"B\"] },\n"
                "{ \"name\": \"Text\", \"kind\": \"parameter\", \"values\": \"string\", "
                "\"index\": [\"A\", \"B\"] }\n] }\n";
        file.close();
        const std::wstring widePath(m_Path.begin(), m_Path.end());
        check(VorpaServerProjectOpenW(widePath.c_str(), &m_Handle), "VorpaServerProjectOpenW");
    }
    ~Project() {
        VorpaProjectClose(m_Handle, 0);
        std::remove(m_Path.c_str());
        rmdir(m_Directory.c_str());
    }
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;

  private:
    std::string m_Directory;
    std::string m_Path;
    int m_Handle = 0;
};

int identifier(bool text) {
    int handle = 0;
    check(VorpaIdentifierHandleCreateW(text ? L"Text" : L"Number", nullptr, nullptr, 0, &handle),
          "VorpaIdentifierHandleCreateW");
    return handle;
}

// A read settles writes that are still waiting to be merged.
int settledCount(int handle) {
    int count = 0;
    check(VorpaValueCard(handle, &count), "VorpaValueCard");
    return count;
}

void empty(int handle) { check(VorpaIdentifierEmpty(handle), "VorpaIdentifierEmpty"); }

void assignAll(benchmark::State& state, bool text, bool randomOrder) {
    const int handle = identifier(text);
    Rows rows = allRows(text);
    if (randomOrder) rows = rows.shuffled(42);
    for (auto _ : state) {
        state.PauseTiming();
        empty(handle);
        state.ResumeTiming();
        rows.assignTo(handle);
        benchmark::DoNotOptimize(settledCount(handle));
    }
    empty(handle);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rows.size()));
}

void BM_AssignInOrder(benchmark::State& state, bool text) { assignAll(state, text, false); }
void BM_AssignRandomOrder(benchmark::State& state, bool text) { assignAll(state, text, true); }

void BM_IterateArrays(benchmark::State& state, bool text) {
    const int handle = identifier(text);
    allRows(text).assignTo(handle);
    std::vector<int> tuples(2 * kBatch);
    std::vector<VorpaValueW> values(kBatch);
    std::vector<wchar_t> buffers(text ? static_cast<size_t>(kBatch) * kTextCapacity : 0);
    int64_t delivered = 0;
    for (auto _ : state) {
        check(VorpaValueResetHandle(handle), "VorpaValueResetHandle");
        for (;;) {
            if (text)
                for (int i = 0; i < kBatch; ++i) {
                    values[i].Length = kTextCapacity;
                    values[i].String = &buffers[static_cast<size_t>(i) * kTextCapacity];
                }
            int count = kBatch;
            check(VorpaValueNextMultiW(handle, &count, tuples.data(), values.data()),
                  "VorpaValueNextMultiW");
            if (count == 0) break;
            delivered += count;
        }
    }
    empty(handle);
    state.SetItemsProcessed(delivered);
}

void BM_Empty(benchmark::State& state, bool text) {
    const int handle = identifier(text);
    Rows rows = allRows(text);
    for (auto _ : state) {
        state.PauseTiming();
        rows.assignTo(handle);
        settledCount(handle);
        state.ResumeTiming();
        empty(handle);
    }
}

// kPointWrites distinct random tuples.
std::vector<std::pair<int, int>> pointTuples(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> label(1, kLabels);
    std::vector<std::pair<int, int>> tuples;
    while (tuples.size() < kPointWrites) {
        const std::pair<int, int> tuple{label(random), label(random)};
        if (std::find(tuples.begin(), tuples.end(), tuple) == tuples.end()) tuples.push_back(tuple);
    }
    return tuples;
}

// Values at the point tuples that differ from those allRows stores.
Rows pointRows(unsigned seed, bool text, double offset) {
    Rows rows;
    for (const auto& [first, second] : pointTuples(seed))
        rows.add(first, second, offset + first, text);
    return rows;
}

// Writes to tuples that hold values already: the store keeps its size.
void BM_PointUpdateExisting(benchmark::State& state, bool text) {
    const int handle = identifier(text);
    allRows(text).assignTo(handle);
    settledCount(handle);
    Rows updates[2] = {pointRows(7, text, 2e6), pointRows(7, text, 3e6)};
    size_t round = 0;
    for (auto _ : state) {
        updates[round++ % 2].assignTo(handle);
        benchmark::DoNotOptimize(settledCount(handle));
    }
    empty(handle);
}

// Writes to tuples that hold no value: each is an insertion. The tuples are emptied again,
// untimed, before the next round.
void BM_PointInsertNew(benchmark::State& state, bool text) {
    const int handle = identifier(text);
    allRows(text).assignTo(handle);
    Rows inserts = pointRows(11, text, 2e6);
    Rows removals;
    for (const auto& [first, second] : pointTuples(11)) removals.addDefault(first, second);
    removals.assignTo(handle);
    settledCount(handle);
    for (auto _ : state) {
        inserts.assignTo(handle);
        benchmark::DoNotOptimize(settledCount(handle));
        state.PauseTiming();
        removals.assignTo(handle);
        settledCount(handle);
        state.ResumeTiming();
    }
    empty(handle);
}

}  // namespace

// Where an untimed fill dominates each round, a fixed number of rounds keeps the run short.
#define VORPA_STORE_BENCHMARK(name, unit, until)                          \
    BENCHMARK_CAPTURE(name, doubles, false)->Unit(benchmark::unit) until; \
    BENCHMARK_CAPTURE(name, texts, true)->Unit(benchmark::unit) until

constexpr double kSeconds = 0.5;
VORPA_STORE_BENCHMARK(BM_AssignInOrder, kMillisecond, ->MinTime(kSeconds));
VORPA_STORE_BENCHMARK(BM_AssignRandomOrder, kMillisecond, ->MinTime(kSeconds));
VORPA_STORE_BENCHMARK(BM_IterateArrays, kMillisecond, ->MinTime(kSeconds));
VORPA_STORE_BENCHMARK(BM_Empty, kMillisecond, ->Iterations(20));
VORPA_STORE_BENCHMARK(BM_PointUpdateExisting, kMicrosecond, ->MinTime(kSeconds));
VORPA_STORE_BENCHMARK(BM_PointInsertNew, kMicrosecond, ->MinTime(kSeconds));

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    try {
        Project project;
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception&) {
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
