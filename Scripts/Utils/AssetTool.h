#pragma once
// The logic of the new-asset tool: the creation entries of the type table, and new asset files
// holding a type's defaults.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace Tarrowind::Utils {

class AssetTool {
public:
    struct CreationEntry {
        std::string typeName;
        std::string menuPath;
        std::string fileName;
        std::optional<int> order;
    };

    // Every asset type with a creation entry, by menu path.
    static std::vector<CreationEntry> CreationEntries();
    // One line per entry: menu path, default file name, order ("-" when none), type.
    static std::string FormatEntries(const std::vector<CreationEntry>& entries);

    // The file content of a new asset of `typeName` with id `id`: type, id, then every field at
    // its default in declaration order. Null, with `error` set, for a name that is not an asset type.
    static std::optional<nlohmann::ordered_json> Defaults(std::string_view typeName, const std::string& id, std::string* error);

    struct NewAsset {
        std::string typeName;
        std::string name;  // file name without ".asset.json"; empty: the type's default file name
        std::string id;    // empty: the file name
        std::filesystem::path directory = "Assets/Data";
    };
    // Writes <directory>/<name>.asset.json. Refuses a name holding a path separator or "..", and
    // a file that already exists. Returns the path written, or null with `error` set.
    static std::optional<std::filesystem::path> Create(const NewAsset& request, std::string* error);
};

}  // namespace Tarrowind::Utils
