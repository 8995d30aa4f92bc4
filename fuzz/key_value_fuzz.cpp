// Fuzzes the key-value store's parser on its own: any bytes parse; every
// section the file holds can be looked up by its name; a value read is valid
// UTF-8 cut to the store's limit, and its raw form is there too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/key_value_store.h"
#include "fuzz/fields.h"

using radexo::KeyValueStore;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const KeyValueStore store = KeyValueStore::Parse(bytes);
    static const std::string_view kKeys[] = {"Title", "Intro", "RowCount", "1", "2", "3", ""};
    const std::size_t sections = std::min<std::size_t>(store.FileSectionCount(), 16);
    for (std::size_t i = 0; i < sections; ++i) {
        const std::string name(store.FileSectionName(i));
        if (!store.HasSection(name) || !store.FindSection(name))
            std::abort();
        for (std::string_view key : kKeys) {
            const std::optional<std::string> value = store.ReadString(name, key);
            if (!value)
                continue;
            if (!IsValidUtf8(*value) || value->size() > 3 * KeyValueStore::kMaxValueBytes)
                std::abort();
            (void)store.ReadInteger(name, key, -1);
            const std::optional<std::string_view> raw =
                store.ReadRawTrimmed(store.FindSection(name), key);
            if (!raw)
                std::abort();
        }
    }
    return 0;
}
