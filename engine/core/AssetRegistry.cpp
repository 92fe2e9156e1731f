/*
 * Turns folders of JSON files into data assets and owns them by id. A load runs in stages: parse
 * every file and make its bare instance, fill the fields through reflection, then move all
 * instances into the registry and enable them. A bad file is found before the move, so assets_ and
 * order_ are still untouched then. assets_ holds the ownership, while order_ keeps bare pointers
 * in order of arrival, and the two have to change together.
 */
#include "engine/core/AssetRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "engine/core/JsonFile.h"
#include "engine/core/Reflection.h"

namespace engine {

AssetRegistry::AssetRegistry() = default;

AssetRegistry::~AssetRegistry() {
    // Latest arrivals are disabled first. The instances are freed after this body, so an OnDisable
    // can still reach the other assets.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) (*it)->OnDisable();
}

ScriptableObject* AssetRegistry::Find(std::string_view id) const {
    auto it = assets_.find(id);
    if (it != assets_.end()) return it->second.get();
    // During a load this also finds instances whose fields may not be filled yet, so a field
    // reader can keep the pointer but should not count on the contents.
    if (loading_) {
        auto p = loading_->find(id);
        if (p != loading_->end()) return p->second;
    }
    return nullptr;
}

void AssetRegistry::Add(std::unique_ptr<ScriptableObject> asset, std::string id) {
    if (auto old = assets_.find(id); old != assets_.end()) {
        // Replacing an asset made in code: the old instance leaves the run first.
        old->second->OnDisable();
        // order_ does not own its assets, so the pointer has to leave it before the erase below
        // frees the instance.
        order_.erase(std::remove(order_.begin(), order_.end(), old->second.get()), order_.end());
        assets_.erase(old);
    }
    asset->SetName(id);
    ScriptableObject* raw = asset.get();
    assets_[id] = std::move(asset);
    order_.push_back(raw);
    // Enabled last, so that OnEnable can already find the asset by its id.
    raw->OnEnable();
}

namespace {
struct Pending {
    std::string file;
    Json json;
    std::string id;
    const TypeInfo* type = nullptr;
    std::unique_ptr<ScriptableObject> asset;
};

// Path for error messages: relative when the file lies under the working directory, else in full.
// From /a, the file /a/b/x.json becomes b/x.json, while /c/x.json would start with ".." and stays
// as given.
std::string Rel(const std::filesystem::path& p) {
    std::error_code ec;
    auto rel = std::filesystem::relative(p, std::filesystem::current_path(), ec);
    return ec || rel.empty() || rel.native().rfind("..", 0) == 0 ? p.string() : rel.string();
}
}  // namespace

bool AssetRegistry::LoadDirectory(const std::filesystem::path& dir, std::string* error) {
    auto fail = [&](const std::string& msg) {
        if (error) *error = msg;
        return false;
    };
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return fail(fmt::format("{}: asset folder not found", dir.string()));
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec); !ec && it != std::filesystem::end(it);
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        std::error_code fileEc;
        // The suffix is 11 characters long, so a file named just ".asset.json" is passed over. The
        // separate error code keeps one unreadable entry from ending the walk.
        if (it->is_regular_file(fileEc) && n.size() > 11 && n.ends_with(".asset.json")) files.push_back(it->path());
    }
    // A listing cut short would load some assets and not others.
    if (ec) return fail(fmt::format("{}: asset folder cannot be listed: {}", dir.string(), ec.message()));
    // Directory order is unspecified; sorting fixes the order of loading and enabling, and which
    // of several bad files is reported.
    std::sort(files.begin(), files.end());

    std::vector<Pending> pending;
    std::map<std::string, ScriptableObject*, std::less<>> byId;
    for (const auto& path : files) {
        Pending p;
        p.file = Rel(path);
        std::string readError;
        if (!ReadJsonFile(path, p.file, "asset", &p.json, &readError)) return fail(readError);
        if (!p.json.is_object()) return fail(fmt::format("{}: an asset file holds one JSON object", p.file));
        if (!p.json.contains("id") || !p.json["id"].is_string() || p.json["id"].get<std::string>().empty())
            return fail(fmt::format("{}: field 'id': missing or not a string", p.file));
        p.id = p.json["id"].get<std::string>();
        if (!p.json.contains("type") || !p.json["type"].is_string())
            return fail(fmt::format("{}: asset '{}', field 'type': missing or not a string", p.file, p.id));
        const std::string typeName = p.json["type"].get<std::string>();
        p.type = TypeRegistry::Instance().Find(typeName);
        if (!p.type || p.type->kind != TypeKind::Asset || !p.type->create)
            return fail(fmt::format("{}: asset '{}', field 'type': unknown asset type \"{}\"", p.file, p.id, typeName));
        // byId catches a repeat within this folder, Find one from an earlier load. Loading the
        // same assets twice is therefore an error, not a replacement as in Add.
        if (byId.count(p.id) || Find(p.id))
            return fail(fmt::format("{}: asset '{}', field 'id': the id is used by another asset", p.file, p.id));
        std::unique_ptr<Object> obj = p.type->create();
        // The cast relies on the TypeKind::Asset check above.
        p.asset.reset(static_cast<ScriptableObject*>(obj.release()));
        p.asset->SetName(p.id);
        byId[p.id] = p.asset.get();
        pending.push_back(std::move(p));
    }

    // Assets may name each other: lookups see the new ones and those already loaded.
    loading_ = &byId;
    // Resets loading_ on every way out, the early failures included, since it points at the local
    // byId.
    struct Done {
        const std::map<std::string, ScriptableObject*, std::less<>>** slot;
        ~Done() { *slot = nullptr; }
    } done{&loading_};
    for (Pending& p : pending) {
        LoadContext ctx;
        ctx.file = p.file;
        ctx.assets = this;
        for (auto it = p.json.begin(); it != p.json.end(); ++it) {
            if (it.key() == "type" || it.key() == "id") continue;
            const FieldInfo* f = p.type->FindField(it.key());
            if (!f) return fail(fmt::format("{}: asset '{}', field '{}': unknown field of {}", p.file, p.id, it.key(), p.type->name));
            try {
                f->read(*p.asset, it.value(), ctx);
            } catch (const FieldError& e) {
                return fail(fmt::format("{}: asset '{}', field '{}': {}", p.file, p.id, it.key(), e.what()));
            } catch (const std::exception& e) {
                // The JSON library's own type and range errors, and anything else a reader lets through.
                return fail(fmt::format("{}: asset '{}', field '{}': {}", p.file, p.id, it.key(), e.what()));
            }
        }
        // Checked after all the fields are read, because a required field that the file leaves out
        // never comes up in the loop above. A field without an isSet function is not checked.
        for (const FieldInfo& f : p.type->fields) {
            if (f.options.required && f.isSet && !f.isSet(*p.asset))
                return fail(fmt::format("{}: asset '{}', field '{}': missing required {}", p.file, p.id, f.name, f.isReference ? "reference" : "value"));
        }
    }
    for (Pending& p : pending) {
        ScriptableObject* raw = p.asset.get();
        assets_[p.id] = std::move(p.asset);
        order_.push_back(raw);
    }
    // A second loop, so every asset of the batch is filled and registered before the first
    // OnEnable runs. p.asset was moved from, hence the lookup by id.
    for (Pending& p : pending) assets_[p.id]->OnEnable();
    return true;
}

}  // namespace engine
