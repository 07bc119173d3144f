// libFuzzer target for reading Hitmapper.ini: any content must be read without a fault, and the
// settings read from it, written and read again, must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LoadedSettings loaded = ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    if (loaded.texts.size() > 5 || (!loaded.options && !loaded.texts.empty())) std::abort();
    if (!loaded.options) return 0;
    std::array<std::string, 5> texts;
    for (std::size_t i = 0; i < loaded.texts.size(); ++i) texts[i] = loaded.texts[i];
    LoadedSettings again = ParseSettings(FormatSettings(*loaded.options, texts, loaded.more));
    if (!again.options || *again.options != *loaded.options || !(again.more == loaded.more)) std::abort();
    for (std::size_t i = 0; i < 5; ++i) {
        if (again.texts.at(i) != texts[i]) std::abort();
    }
    return 0;
}
