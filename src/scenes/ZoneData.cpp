/*
 * Loads the world's JSON content files into records. Both loaders go through Read, which returns
 * either the filled record or a Failure naming the path.
 */
#include "scenes/ZoneData.h"

#include <fstream>
#include <iterator>

#ifndef EXPO_DATA_DIR
#define EXPO_DATA_DIR "data"
#endif

namespace Expo::Scenes::Zones {

using Platform::Failure;
using Platform::Result;

namespace {

template <class R>
Result<R> Read(const std::string& path) {
    // Binary mode hands the parser the bytes exactly as stored.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return Failure{"cannot open the zone file " + path};
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    R record;
    if (Result<void> parsed = Platform::Json::FromJson(text, record); !parsed) {
        return Failure{"the zone file " + path + " is not valid: " + parsed.Error()};
    }
    return record;
}

}  // namespace

std::string Folder() {
    return std::string(EXPO_DATA_DIR) + "/zones";
}

Result<WorldFile> LoadWorld() {
    return Read<WorldFile>(Folder() + "/world.json");
}

Result<ZoneFile> LoadZone(const std::string& file) {
    // Refuses "", "halls/a.json" and any name with two dots in a row, even "a..b.json", before a
    // file is opened.
    if (file.empty() || file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
        return Failure{"a zone file is named without folders: \"" + file + "\""};
    }
    return Read<ZoneFile>(Folder() + "/" + file);
}

}  // namespace Expo::Scenes::Zones
