#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ScriptableObject.h"

namespace engine {

// Every data asset of the run, loaded once before any scene; the same instances live until the end.
class AssetRegistry {
public:
    AssetRegistry();
    ~AssetRegistry();

    // Reads every *.asset.json under `dir`. All or nothing: a bad file leaves the registry as it was
    // and `error` holds one line naming the file, the asset and the field. New assets get OnEnable.
    bool LoadDirectory(const std::filesystem::path& dir, std::string* error);

    ScriptableObject* Find(std::string_view id) const;
    template <class T>
    T* Get(std::string_view id) const {
        return dynamic_cast<T*>(Find(id));
    }
    template <class T>
    std::vector<T*> AllOfType() const {
        std::vector<T*> out;
        for (const auto& a : order_)
            if (auto* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }
    std::vector<ScriptableObject*> All() const { return order_; }

    // An asset made in code (tests, tools); it is enabled at once.
    template <class T>
    T* Create(std::string id) {
        auto a = std::make_unique<T>();
        T* raw = a.get();
        Add(std::move(a), std::move(id));
        return raw;
    }
    void Add(std::unique_ptr<ScriptableObject> asset, std::string id);

private:
    std::map<std::string, std::unique_ptr<ScriptableObject>, std::less<>> assets_;
    std::vector<ScriptableObject*> order_;
    const std::map<std::string, ScriptableObject*, std::less<>>* loading_ = nullptr;
};

}  // namespace engine
