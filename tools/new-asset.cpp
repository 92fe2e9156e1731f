// new-asset: lists the data-asset creation entries, or writes a new asset file holding a type's
// defaults (never over an existing file).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "Scripts/Utils/AssetTool.h"

// Parses the command line into one request, then either lists the creation entries or passes the
// request to AssetTool::Create. Listings and the written path go to stdout, help and errors to
// stderr.
int main(int argc, char** argv) {
    using Tarrowind::Utils::AssetTool;
    CLI::App app{"Creates Quorrel data assets"};
    bool list = false;
    AssetTool::NewAsset request;
    // Starts from the request's own default, so leaving out --dir keeps that folder and the help
    // text shows it.
    std::string directory = request.directory.string();
    app.add_flag("--list", list, "List the creation entries: menu path, default file name, order, type");
    app.add_option("type", request.typeName, "Asset type to create (as listed)");
    app.add_option("--name", request.name, "File name without .asset.json (default: the type's default file name)");
    app.add_option("--id", request.id, "Asset id (default: the file name)");
    app.add_option("--dir", directory, "Folder to write into")->capture_default_str();
    // Returns from main on --help or a parse error, so nothing below runs.
    CLI11_PARSE(app, argc, argv);

    if (list) {
        std::fputs(AssetTool::FormatEntries(AssetTool::CreationEntries()).c_str(), stdout);
        return 0;
    }
    // The type isn't marked required, since --list works without one, so its absence is caught
    // here.
    if (request.typeName.empty()) {
        std::fputs(app.help().c_str(), stderr);
        return 1;
    }
    request.directory = directory;
    std::string error;
    const auto written = AssetTool::Create(request, &error);
    if (!written) {
        std::fprintf(stderr, "new-asset: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", written->string().c_str());
    return 0;
}
