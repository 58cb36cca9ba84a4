// Hash<int, int> against std::map<int, int> in the same run: insert, lookup (operator[] and
// Contains against find and count), remove (against erase) and a walk by position (against
// iteration), at 10^3, 10^5 and 10^6 keys inserted in one shuffled order and looked up in
// another.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "model/Hash.h"

namespace workcal {

namespace {

// The permutation of 0..n-1 depends on n and the seed alone, so with one standard library each run
// of the program measures the same key order.
std::vector<int> Shuffled(int n, unsigned seed) {
    std::vector<int> keys(static_cast<size_t>(n));
    std::iota(keys.begin(), keys.end(), 0);
    std::mt19937 rng(seed);
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

// Both orders hold the same keys, 0..n-1, shuffled with different seeds. A key taken from
// lookupOrder is therefore present in a map filled from insertOrder, but not in the order it went
// in.
struct Keys {
    explicit Keys(int n) : insertOrder(Shuffled(n, 1)), lookupOrder(Shuffled(n, 2)) {}
    std::vector<int> insertOrder;
    std::vector<int> lookupOrder;
};

// Shuffling happens once per size. The returned reference stays valid when further sizes are
// added, because std::map does not move its nodes on insertion.
const Keys& KeysFor(int n) {
    static std::map<int, Keys> cache;
    auto it = cache.find(n);
    if (it == cache.end()) {
        it = cache.emplace(n, Keys(n)).first;
    }
    return it->second;
}

// Needs an operator[] that creates a missing key and returns an assignable reference. Each key is
// its own value, so lookups that sum values and walks that sum keys reach the same total, 499500
// for 1000 keys.
template <typename Map>
void Fill(Map& map, const std::vector<int>& keys) {
    for (int k : keys) {
        map[k] = k;
    }
}

template <typename Map>
void BM_Insert(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Map map;
        Fill(map, keys.insertOrder);
        benchmark::DoNotOptimize(map);
        // The nodes pass to `gone`, which frees them while the clock is stopped. Without this,
        // `map` would be destroyed at the end of the loop body, after timing has resumed, and
        // freeing n nodes would count as insertion.
        state.PauseTiming();
        { Map gone(std::move(map)); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Hash has no move constructor; its destruction is simply left out of the timing.
template <>
void BM_Insert<Hash<int, int>>(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Held by pointer so that the delete can stand between PauseTiming and ResumeTiming. A
        // local object would be destroyed after timing has resumed.
        auto* map = new Hash<int, int>;
        Fill(*map, keys.insertOrder);
        benchmark::DoNotOptimize(map);
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    // One iteration handles n keys, so the reported rate is per key and can be compared across the
    // three sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HashLookupBracket(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    Hash<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long sum = 0;
        for (int k : keys.lookupOrder) {
            sum += map[k];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapLookupFind(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    std::map<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long sum = 0;
        for (int k : keys.lookupOrder) {
            // The iterator is used without a test against end(), which holds because each lookup
            // key was inserted by Fill.
            sum += map.find(k)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HashContains(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    Hash<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long found = 0;
        for (int k : keys.lookupOrder) {
            found += map.Contains(k);
        }
        // Keeps the total observable. Otherwise the compiler could drop lookups whose result
        // nobody uses.
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapCount(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    std::map<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long found = 0;
        for (int k : keys.lookupOrder) {
            found += static_cast<long>(map.count(k));
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HashRemove(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Removal uses the map up, so each iteration needs a full one. Building and freeing it
        // stay outside the timing, and just the n removals are measured.
        state.PauseTiming();
        auto* map = new Hash<int, int>;
        Fill(*map, keys.insertOrder);
        state.ResumeTiming();
        for (int k : keys.lookupOrder) {
            map->Remove(k);
        }
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapErase(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto* map = new std::map<int, int>;
        Fill(*map, keys.insertOrder);
        state.ResumeTiming();
        for (int k : keys.lookupOrder) {
            map->erase(k);
        }
        state.PauseTiming();
        delete map;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_HashKeyAtWalk(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    Hash<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long sum = 0;
        // The count is read once, before the walk, so the loop measures KeyAt for positions 0..n-1
        // and not repeated calls of GetCount.
        for (int i = 0, n = map.GetCount(); i < n; ++i) {
            sum += map.KeyAt(i);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MapIterate(benchmark::State& state) {
    const Keys& keys = KeysFor(static_cast<int>(state.range(0)));
    std::map<int, int> map;
    Fill(map, keys.insertOrder);
    for (auto _ : state) {
        long sum = 0;
        for (const auto& [k, v] : map) {
            sum += k;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The argument arrives in the benchmarks as state.range(0). One shared list keeps the Hash and
// std::map rows at equal sizes.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

// Picks the explicit specialization above, while the std::map registration below uses the general
// template.
BENCHMARK(BM_Insert<Hash<int, int>>)->Name("Insert/Hash")->Apply(Sizes);
BENCHMARK(BM_Insert<std::map<int, int>>)->Name("Insert/std::map")->Apply(Sizes);
BENCHMARK(BM_HashLookupBracket)->Name("Lookup/Hash::operator[]")->Apply(Sizes);
BENCHMARK(BM_MapLookupFind)->Name("Lookup/std::map::find")->Apply(Sizes);
BENCHMARK(BM_HashContains)->Name("Contains/Hash::Contains")->Apply(Sizes);
BENCHMARK(BM_MapCount)->Name("Contains/std::map::count")->Apply(Sizes);
BENCHMARK(BM_HashRemove)->Name("Remove/Hash::Remove")->Apply(Sizes);
BENCHMARK(BM_MapErase)->Name("Remove/std::map::erase")->Apply(Sizes);
BENCHMARK(BM_HashKeyAtWalk)->Name("Walk/Hash::KeyAt")->Apply(Sizes);
BENCHMARK(BM_MapIterate)->Name("Walk/std::map iteration")->Apply(Sizes);

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();
