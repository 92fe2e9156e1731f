/*
 * Lists the asset types that have a menu entry and writes new asset files with a type's default
 * values, all read from the reflection table. Create settles type, name and content before it
 * touches the disk, so a wrong type or name leaves no folder behind. Failures return an empty
 * result, with the message in `error` unless that is null.
 */
#include "Scripts/Utils/AssetTool.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Tarrowind::Utils {

namespace {

const engine::TypeInfo* FindAssetType(std::string_view typeName, std::string* error) {
    const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(typeName);
    if (!t) {
        if (error) *error = fmt::format("unknown type '{}'", typeName);
        return nullptr;
    }
    // A type without a create function is refused too, as Defaults needs an instance to read from.
    if (t->kind != engine::TypeKind::Asset || !t->create) {
        if (error) *error = fmt::format("'{}' is not a data asset type", typeName);
        return nullptr;
    }
    return t;
}

bool IsSafeName(std::string_view name) {
    // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    // A NUL would end the path early when it reaches fopen as a C string.
    return std::none_of(name.begin(), name.end(), [](char c) { return c == '/' || c == '\\' || c == '\0'; });
}

// Field values are floats; written as doubles they would read 0.14499999582767487.
void ShortenFloats(nlohmann::ordered_json& j) {
    if (j.is_number_float()) {
        // fmt prints the shortest digits that give the same float back, here "0.145"; read as a
        // double, that is written as 0.145. Integers are not touched.
        j = std::stod(fmt::format("{}", static_cast<float>(j.get<double>())));
    } else if (j.is_structured()) {
        for (auto& child : j) ShortenFloats(child);
    }
}

}  // namespace

std::vector<AssetTool::CreationEntry> AssetTool::CreationEntries() {
    std::vector<CreationEntry> out;
    for (const engine::TypeInfo* t : engine::TypeRegistry::Instance().All())
        if (t->kind == engine::TypeKind::Asset && !t->menuPath.empty())
            out.push_back({t->name, t->menuPath, t->menuFileName, t->menuOrder});
    std::sort(out.begin(), out.end(), [](const CreationEntry& a, const CreationEntry& b) {
        // The type name settles equal paths, so the listing does not depend on the table's order.
        return a.menuPath != b.menuPath ? a.menuPath < b.menuPath : a.typeName < b.typeName;
    });
    return out;
}

std::string AssetTool::FormatEntries(const std::vector<CreationEntry>& entries) {
    std::size_t pathWidth = 0, fileWidth = 0;
    for (const auto& e : entries) {
        pathWidth = std::max(pathWidth, e.menuPath.size());
        fileWidth = std::max(fileWidth, e.fileName.size());
    }
    std::string out;
    for (const auto& e : entries) {
        // Each inner {} takes its width from the next argument: with paths of 5 and 9 characters,
        // both are padded to 9.
        out += fmt::format("{:<{}}  {:<{}}  {:>2}  {}\n", e.menuPath, pathWidth, e.fileName, fileWidth,
                           e.order ? std::to_string(*e.order) : "-", e.typeName);
    }
    return out;
}

std::optional<nlohmann::ordered_json> AssetTool::Defaults(std::string_view typeName, const std::string& id, std::string* error) {
    const engine::TypeInfo* t = FindAssetType(typeName, error);
    if (!t) return std::nullopt;
    // The defaults are whatever a freshly created object holds; it is freed on return, after its
    // values have been copied into the JSON.
    const std::unique_ptr<engine::Object> instance = t->create();
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["type"] = t->name;
    j["id"] = id;
    for (const engine::FieldInfo& f : t->fields) j[f.name] = f.write(*instance);
    ShortenFloats(j);
    return j;
}

std::optional<std::filesystem::path> AssetTool::Create(const NewAsset& request, std::string* error) {
    const engine::TypeInfo* t = FindAssetType(request.typeName, error);
    if (!t) return std::nullopt;
    const std::string name = !request.name.empty() ? request.name : !t->menuFileName.empty() ? t->menuFileName : t->name;
    if (!IsSafeName(name)) {
        if (error) *error = fmt::format("invalid asset name '{}': no path separators or \"..\"", name);
        return std::nullopt;
    }
    const std::string id = request.id.empty() ? name : request.id;
    auto content = Defaults(t->name, id, error);
    if (!content) return std::nullopt;

    std::error_code ec;
    // The result is not looked at here: if the folder cannot be made, the fopen below fails and
    // reports it.
    std::filesystem::create_directories(request.directory, ec);
    const std::filesystem::path file = request.directory / (name + ".asset.json");
    // "x": fails when the file exists, so nothing is ever overwritten.
    std::FILE* out = std::fopen(file.c_str(), "wx");
    if (!out) {
        if (error)
            *error = std::filesystem::exists(file, ec) ? fmt::format("{}: already exists; not overwritten", file.string())
                                                        : fmt::format("{}: cannot be written", file.string());
        return std::nullopt;
    }
    const std::string text = content->dump(2) + "\n";
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // fclose runs first, so the file is closed even after a short write, and it can itself fail
    // while flushing the last data. The partial file is removed, or a second try would be refused
    // as already existing.
    if (std::fclose(out) != 0 || !ok) {
        std::filesystem::remove(file, ec);
        if (error) *error = fmt::format("{}: cannot be written", file.string());
        return std::nullopt;
    }
    return file;
}

}  // namespace Tarrowind::Utils
