// Cost of the settings store over a user key of many values: a settings object reads the key
// and saves it when it goes, and writing a whole tree replaces every value. Both must grow in
// step with the number of values (the complexity line of each benchmark), never with its square.
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"
#include "foundation/XMLObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const char kUserKey[] = "HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std";

// A registry folder of its own holding a user key of n values.
class Store {
public:
    explicit Store(int64_t n) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tintora-bench-XXXXXX");
        // Without a folder of its own the store would be the user's real one.
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        folder_ = pattern;
        ::setenv("TINTORA_REGISTRY_DIR", folder_.c_str(), 1);
        cRegistryKey::createPath(kUserKey);
        auto key = cRegistryKey::openPath(kUserKey, true);
        for (int64_t i = 0; i < n; ++i) key->setValue("value" + std::to_string(i), "text");
    }
    ~Store() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        ::unsetenv("TINTORA_REGISTRY_DIR");
    }

private:
    std::string folder_;
};

// A settings object that changes one value, as the settings dialog's does.
void BM_SettingsObjectOverManyValues(benchmark::State& state) {
    Store store(state.range(0));
    int32_t preview = 0;
    for (auto _ : state) {
        cFilterSettings settings;
        settings.setDefaultPreview(++preview % 3);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsObjectOverManyValues)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// Every value cleared and written again.
void BM_WriteTreeOfManyValues(benchmark::State& state) {
    Store store(state.range(0));
    cXMLObject tree(cRegistryKey::openPath(kUserKey, false)->toXmlText());
    for (auto _ : state) {
        auto key = cRegistryKey::openPath(kUserKey, true);
        key->writeTree(tree);
        key->flush();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteTreeOfManyValues)
    ->RangeMultiplier(4)
    ->Range(1250, 20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
